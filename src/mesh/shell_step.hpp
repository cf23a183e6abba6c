// Turning around an edge of a tetrahedral mesh, one tetrahedron at a time.
#pragma once

#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

/// The slot of a node that the tetrahedron is known to hold, without a branch.
constexpr unsigned slot_of(const tet& t, node_id node) {
  assert(has_node(t, node));
  return unsigned{t[1] == node} + 2 * unsigned{t[2] == node} + 3 * unsigned{t[3] == node};
}

/// A tetrahedron with its two nodes off the edge. The next one lies across the face opposite `behind`.
struct shell_step {
  element_id id;  ///< `no_id` beyond the border, where only `behind` has a meaning.
  node_id behind, ahead;

  shell_step turned_back() const { return {id, ahead, behind}; }
};

/// Sets out from a tetrahedron that has the edge, clockwise seen from `e[0]`.
inline shell_step first_step(const tet_mesh& mesh, const edge& e, element_id start) {
  const tet& t = mesh.element(start);
  const auto [ahead, behind] = tet_edge_positions(slot_of(t, e[0]), slot_of(t, e[1]));
  return {start, t[behind], t[ahead]};
}

inline shell_step next_step(const tet_mesh& mesh, const shell_step& step) {
  const tet& t = mesh.element(step.id);
  const element_id next = mesh.neighbour(step.id, slot_of(t, step.behind));
  if (next == no_id) return {no_id, step.ahead, no_id};
  // The three nodes of the common face cancel out.
  const tet& u = mesh.element(next);
  return {next, step.ahead, t[0] ^ t[1] ^ t[2] ^ t[3] ^ u[0] ^ u[1] ^ u[2] ^ u[3] ^ step.behind};
}

/// Calls `forward(step)` from `first` on until the turn is complete or meets the border, and in that case
/// `backward(step)` for the tetrahedra on the other side of `first`. Tells whether the shell is closed.
bool turn_around_edge(const tet_mesh& mesh, const shell_step& first, auto&& forward, auto&& backward) {
  shell_step step = first;
  do {
    forward(step);
    step = next_step(mesh, step);
    if (step.id == first.id) return true;
  } while (step.id != no_id);
  for (step = next_step(mesh, first.turned_back()); step.id != no_id; step = next_step(mesh, step)) backward(step);
  return false;
}

}  // namespace quor::brickwork
