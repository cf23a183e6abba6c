#pragma once

#include <optional>
#include <vector>

#include "geometry/node_octree.hpp"
#include "gridkit/types.hpp"

namespace quor::gridkit {

/// Finds the nearest of a fixed set of nodes. `points` must outlive it.
class node_detector {
public:
  node_detector(const std::vector<vec3>& points, id_span nodes) : tree_(points) { reinit(points, nodes); }

  void reinit(const std::vector<vec3>& points, id_span nodes);

  /// The node of the set that is nearest to the point of `node`; none when the set is empty.
  std::optional<node_id> find_closest(node_id node) const { return tree_.exact_nearest_node(tree_.points()[node]); }

private:
  node_octree tree_;
};

}  // namespace quor::gridkit
