#pragma once

#include <span>
#include <vector>

#include "geometry/metric_length.hpp"
#include "geometry/node_kd_tree.hpp"
#include "geometry/node_octree.hpp"

namespace quor::brickwork {

/// The neighbourhood of a point that has a size.
struct metric_ball {
  /// The largest metric distance that counts as near.
  double radius = 0.7071067811865476;
  /// An index is searched within this many times the size of the point, along each axis.
  double box_factor = 1.0;
};

struct near_node {
  double distance;  ///< In the metric.
  node_id node;
};

/// True when no listed node is near the point. A node without a size is never near.
bool no_listed_node_in_metric_ball(const sized_point& centre, double radius, point_span points, size_span sizes,
                                   id_span nodes);

/// Finds the indexed nodes that are too close to a node. A list that it returns is valid until the next query.
class near_nodes {
public:
  explicit near_nodes(metric_ball initial = {}) : ball(initial) {}

  /// The other nodes near `node`, nearest first and then by id. Of an octree, only those that `live` holds.
  std::span<const near_node> nodes_in_metric_ball(node_id node, size_span sizes, const node_octree& tree, id_span live);
  std::span<const near_node> nodes_in_metric_ball(node_id node, size_span sizes, const node_kd_tree& tree);

  /// False when `node` is itself indexed.
  bool no_node_in_metric_ball(node_id node, size_span sizes, const node_octree& tree);

  metric_ball ball;

private:
  vec3 box_reach(double size) const;
  std::span<const near_node> keep_near(node_id node, point_span points, size_span sizes);

  id_list in_box_;
  std::vector<near_node> near_;
};

}  // namespace quor::brickwork
