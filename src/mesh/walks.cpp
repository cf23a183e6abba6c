/*
 * Collects the elements around a node or an edge by following neighbour links. A ball is a flood
 * across the faces that hold the node; a shell first searches the ball of one end for an element
 * with the edge, then turns around the edge from there. The tetrahedral turn steps by node, the
 * mixed one by exit face, as its links may not be mutual. Most walks share the stamps and the
 * stack of the store, so one must end before the next begins on the same mesh.
 */
#include "mesh/walks.hpp"

#include <algorithm>
#include <concepts>

#include "core/id_lists.hpp"
#include "mesh/shell_step.hpp"

namespace quor::brickwork {
namespace {

// Any two distinct nodes of a tetrahedron form an edge. A pair of equal nodes would pass too, so
// search_edge turns it down beforehand.
bool has_edge(const tet& t, const edge& e) { return has_node(t, e[0]) && has_node(t, e[1]); }
bool has_edge(const element& record, const edge& e) { return element_edge_index(record, e[0], e[1]).has_value(); }

// The result can still be no_id, which the callers test.
element_id start_at(const auto& mesh, node_id node, element_id start) {
  return start != no_id ? start : mesh.node_element(node);
}

element_id pop(id_list& stack) {
  const element_id top = stack.back();
  stack.pop_back();
  return top;
}

/// `first_visit(id)` notes the element as visited and tells whether it was not.
bool walk_ball(const auto& mesh, node_id node, element_id start, id_list& ball, id_list& stack, auto first_visit) {
  ball.clear();
  if (start == no_id) return false;
  bool closed = true;
  // Elements are noted when they are pushed, not when they are popped, so none enters the stack
  // twice however many faces lead to it.
  first_visit(start);
  stack.assign(1, start);
  while (!stack.empty()) {
    const element_id e = pop(stack);
    const auto& record = mesh.element(e);
    const auto corner = node_index(record, node);
    if (!corner) {  // Beyond the half of a split quadrangle that lacks the node.
      closed = false;
      continue;
    }
    ball.push_back(e);
    const auto step_across = [&](unsigned f) {
      const element_id next = mesh.neighbour(e, f);
      if (next == no_id)
        closed = false;
      else if (first_visit(next))
        stack.push_back(next);
    };
    if constexpr (std::same_as<decltype(record), const tet&>) {
      // Every face but the one opposite the node holds it, so the shape table has nothing to add.
      for (unsigned k = tet_mesh::max_faces; k-- > 0;)
        if (k != *corner) step_across(k);
    } else {
      const local_list& faces = node_faces(record, *corner);
      // Pushed in descending order, so that the lowest face is popped and followed first.
      for (unsigned k = faces.size(); k-- > 0;) step_across(faces[k]);
    }
  }
  return closed;
}

// Appends to the shell, which shell_of has cleared. If the turn meets the border, the tetrahedra
// behind the first one come last, nearest first.
bool walk_shell(const tet_mesh& mesh, const edge& e, element_id first, id_list& shell) {
  const auto collect = [&](const shell_step& step) { shell.push_back(step.id); };
  return turn_around_edge(mesh, first_step(mesh, e, first), collect, collect);
}

enum class turn_end { first_element, border, lost_edge };

/// Appends the elements after `first`, clockwise seen from `e[0]`.
turn_end turn_from(const mixed_mesh& mesh, const edge& e, element_id first, id_list& shell) {
  // The first element must have the edge, as its exit face is used unchecked.
  element_id current = first;
  auto exit_face = face_against_edge(mesh.element(first), e);
  // Where quadrangles are split, links need not be mutual, and a turn need not come back to where it began.
  while (shell.size() <= mesh.element_count()) {
    current = mesh.neighbour(current, *exit_face);
    if (current == first) return turn_end::first_element;
    if (current == no_id) return turn_end::border;
    exit_face = face_against_edge(mesh.element(current), e);
    // An element reached across a split quadrangle may lack the edge; it is left out and the turn
    // is given up.
    if (!exit_face) break;
    shell.push_back(current);
  }
  return turn_end::lost_edge;
}

bool walk_shell(const mixed_mesh& mesh, const edge& e, element_id first, id_list& shell) {
  shell.push_back(first);
  const turn_end end = turn_from(mesh, e, first, shell);
  // Reversing the edge reverses the turn, which then covers the other side of the first element.
  // After a lost edge no second turn is made, and the shell counts as open.
  if (end == turn_end::border) turn_from(mesh, reversed(e), first, shell);
  return end == turn_end::first_element;
}

template <class Mesh>
bool stamped_ball(const Mesh& mesh, node_id node, id_list& ball, element_id start) {
  stamp_array::dense_walk visited = mesh.stamps().new_dense_walk(mesh.element_count());
  return walk_ball(mesh, node, start_at(mesh, node, start), ball, mesh.walk_stack(),
                   [&](element_id e) { return visited.visit(e); });
}

template <class Mesh>
std::optional<element_id> search_edge(const Mesh& mesh, const edge& e, element_id start) {
  start = start_at(mesh, e[0], start);
  if (start == no_id || e[0] == e[1]) return std::nullopt;
  // Answered before a stamp is taken, so a caller that passes an element with the edge keeps its
  // marks.
  if (has_edge(mesh.element(start), e)) return start;

  stamp_array& stamps = mesh.stamps();
  stamps.new_stamp();
  stamps.mark(start);
  id_list& stack = mesh.walk_stack();
  stack.assign(1, start);
  while (!stack.empty()) {
    const element_id current = pop(stack);
    const auto& record = mesh.element(current);
    // Holding both nodes is not enough in a mixed mesh, where they may be the ends of a face
    // diagonal; the search then goes on from this element.
    if (has_node(record, e[1]) && has_edge(record, e)) return current;
    const auto corner = node_index(record, e[0]);
    // An element without the first node lies outside its ball, so the search does not spread from
    // it.
    if (!corner) continue;
    for (local_index f : node_faces(record, *corner))
      if (const element_id next = mesh.neighbour(current, f); next != no_id && stamps.visit(next))
        stack.push_back(next);
  }
  return std::nullopt;
}

template <class Mesh>
bool shell_of(const Mesh& mesh, const edge& e, id_list& shell, element_id start) {
  shell.clear();
  const auto first = search_edge(mesh, e, start);
  return first && walk_shell(mesh, e, *first, shell);
}

}  // namespace

bool element_ball(const tet_mesh& mesh, node_id node, id_list& ball, element_id start) {
  return stamped_ball(mesh, node, ball, start);
}
bool element_ball(const mixed_mesh& mesh, node_id node, id_list& ball, element_id start) {
  return stamped_ball(mesh, node, ball, start);
}

std::optional<element_id> find_element_with_edge(const tet_mesh& mesh, const edge& e, element_id start) {
  return search_edge(mesh, e, start);
}
std::optional<element_id> find_element_with_edge(const mixed_mesh& mesh, const edge& e, element_id start) {
  return search_edge(mesh, e, start);
}

bool edge_shell(const tet_mesh& mesh, const edge& e, id_list& shell, element_id start) {
  return shell_of(mesh, e, shell, start);
}
bool edge_shell(const mixed_mesh& mesh, const edge& e, id_list& shell, element_id start) {
  return shell_of(mesh, e, shell, start);
}

bool tet_ball_hashed(const tet_mesh& mesh, node_id node, id_list& ball, private_walk& scratch) {
  scratch.visited.clear();
  // Both the visited set and the stack come from the caller, so the stamps and the stack of the
  // store stay as they are.
  return walk_ball(mesh, node, mesh.node_element(node), ball, scratch.stack,
                   [&](element_id e) { return scratch.visited.insert(e).inserted; });
}

bool edge_shell_ring(const tet_mesh& mesh, const edge& e, id_list& shell, id_list& ring, element_id start) {
  shell.clear();
  ring.clear();
  const auto first = find_element_with_edge(mesh, e, start);
  if (!first) return false;

  node_id last_ahead = no_id;
  // Each tetrahedron adds the node behind it; the one ahead is added by the next. After four
  // tetrahedra that close, the ring has four nodes, and the last tetrahedron holds nodes 3 and 0.
  const auto forward = [&](const shell_step& step) {
    shell.push_back(step.id);
    ring.push_back(step.behind);
    last_ahead = step.ahead;
  };
  // These nodes go to the front of the ring, but their tetrahedra to the end of the shell, so the
  // two lists no longer run in step once this is called.
  const auto backward = [&](const shell_step& step) {
    shell.push_back(step.id);
    ring.insert(ring.begin(), step.ahead);
  };
  if (turn_around_edge(mesh, first_step(mesh, e, *first), forward, backward)) return true;
  // At the border no next tetrahedron adds the last node ahead. Two tetrahedra forward and one
  // backward thus give 2 + 1 + 1 = 4 ring nodes.
  ring.push_back(last_ahead);
  return false;
}

void split_shell_by_bitset(const tet_mesh& mesh, const edge& e, const bit_vector& bits, id_list& kept,
                           id_list& others) {
  edge_shell(mesh, e, kept);
  // The subtraction needs sorted lists. From 3, 5, 8 with only the bit of 5 set, the others become
  // 3, 8 and 5 is kept.
  std::ranges::sort(kept);
  others.clear();
  copy_unflagged(kept, bits, others);
  subtract_sorted(kept, others);
}

}  // namespace quor::brickwork
