#pragma once

#include <vector>

#include "core/ids.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

/// A light index for box queries over nodes that stay where they are. It is never rebalanced: insert in random order.
class node_kd_tree {
public:
  /// `points` may grow, and must outlive the tree.
  explicit node_kd_tree(const std::vector<vec3>& points) : points_(&points) {}
  explicit node_kd_tree(std::vector<vec3>&&) = delete;

  point_span points() const { return *points_; }
  bool empty() const { return cells_.empty(); }
  void clear() { cells_.clear(); }

  /// Skips the ids that have no point, and returns the number inserted.
  id_type insert(id_span nodes);

  /// Appends the nodes inside the closed box.
  void nodes_in_box(const vec3& low, const vec3& high, id_list& found) const;

private:
  /// Splits along x at the root, then y, z, x, ... A coordinate equal to the node's goes to the left.
  struct cell {
    node_id node;
    id_type left = no_id, right = no_id;
  };

  void link(id_type added);
  void search(id_type start, unsigned axis, const vec3& low, const vec3& high, id_list& found) const;

  const std::vector<vec3>* points_;
  std::vector<cell> cells_;
};

}  // namespace quor::brickwork
