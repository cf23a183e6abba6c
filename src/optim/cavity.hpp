// Node smoothing: a node moves towards the positions that would make its elements regular, the worst elements pulling
// hardest, and only as far as that improves them.
#pragma once

#include <concepts>
#include <vector>

#include "core/bit_vector.hpp"
#include "mesh/ball_table.hpp"
#include "optim/line_search.hpp"

namespace quor::brickwork {

/// Smooths the nodes of one mesh, and keeps its stored qualities up to date. Each move returns the ratio of the new
/// value of the elements round it to the old: exactly 1 when nothing has changed. The exponent `p` weighs the worst
/// shape (1) against the worst fit of an edge to the sizes (0); it counts only where sizes are used.
template <class Mesh>
class cavity {
public:
  explicit cavity(Mesh& mesh, const size_following& sizes = {}) : mesh_(mesh), search_(mesh, sizes) {}

  /// Balls are walked along the neighbour links, which is the default. A node whose ball is open does not move.
  void walk_balls() { balls_tabled_ = false; }

  /// Balls come from a scan of the elements from `first_element` on, whatever their links. Only these nodes can move,
  /// and they can whether their balls are closed or not. The elements must not change while this holds.
  template <std::same_as<mixed_mesh> Mixed = Mesh>
  void collect_node_balls(id_span nodes, element_id first_element = 0) {
    table_.build(static_cast<const Mixed&>(mesh_), nodes, first_element);
    balls_tabled_ = true;
  }

  double relocate_node(node_id node, double p);

  /// Moves the nodes one after the other, and returns the largest ratio.
  double relocate_nodes(id_span nodes, double p);

  /// The same, pass after pass, but it passes over a node that its last try here left idle while no element round it
  /// has changed since: a new try would change nothing either. The mesh must change only through these calls meanwhile.
  double relocate_unsettled_nodes(id_span nodes, double p);

  /// Moves all the corners of an element at once, except those that are `fixed`.
  double relocate_element_nodes(element_id e, double p, const bit_vector& fixed);

private:
  id_span ball_of(node_id node);
  vec3 pull_on(node_id node, id_span ball, double p) const;
  void append_edges_at(node_id node, id_span ball);
  double exponent(double p) const { return search_.uses_sizes() ? p : 1; }

  Mesh& mesh_;
  line_search<Mesh> search_;
  ball_table table_;
  bool balls_tabled_ = false;
  bit_vector settled_;  ///< Nodes whose last try was idle, and whose elements have not changed since.
  id_list ball_, elements_;
  std::vector<edge> edges_;
};

}  // namespace quor::brickwork
