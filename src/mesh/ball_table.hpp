#pragma once

#include "mesh/mixed_mesh.hpp"

namespace quor::brickwork {

/// The balls of a set of nodes, found by a scan of the elements and so without regard to their links.
/// They hold as long as the connectivity does not change.
class ball_table {
public:
  /// Replaces the content by the balls of `nodes` (repeats allowed) among the elements from `first_element` on.
  void build(const mixed_mesh& mesh, id_span nodes, element_id first_element = 0);
  void clear();

  /// The nodes in the order in which they were first listed.
  id_span nodes() const { return nodes_; }
  bool contains(node_id node) const { return node < rows_.size() && rows_[node] != no_id; }

  /// Ascending; empty for a node that is not in the table.
  id_span ball(node_id node) const {
    if (!contains(node)) return {};
    return {elements_.data() + offsets_[rows_[node]], elements_.data() + offsets_[rows_[node] + 1]};
  }

  /// Whether an element has this edge, or this face in either orientation. Its first node must be in the table.
  bool has_edge(const mixed_mesh& mesh, const edge& e) const;
  bool has_face(const mixed_mesh& mesh, const face& f) const;

private:
  id_list nodes_;
  id_list rows_;  ///< For each node id, its position in `nodes_` or `no_id`.
  id_list offsets_;
  id_list elements_;
};

/// The ball that the table holds. Without a table the ball is walked into `scratch`, and an open one counts as empty.
id_span element_ball_cached(const mixed_mesh& mesh, const ball_table* table, node_id node, id_list& scratch);

}  // namespace quor::brickwork
