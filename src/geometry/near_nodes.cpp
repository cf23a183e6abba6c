/*
 * Decides which nodes lie too close to a given one, with distance measured against the sizes at
 * both ends. A query first collects candidates from an octree or a k-d tree, in a box scaled by
 * the node's own size, and then `distance_within` tests them. The lists are members that later
 * queries reuse, so one object serves one query at a time.
 */
#include "geometry/near_nodes.hpp"

#include <algorithm>
#include <optional>
#include <tuple>

namespace quor::brickwork {
namespace {

/// The metric distance between the two, when it is at most `radius`.
std::optional<double> distance_within(const sized_point& centre, const sized_point& other, double radius) {
  if (!(other.size > 0)) return std::nullopt;
  // The mean size is at most the larger one, which settles most cases without a logarithm.
  constexpr double rounding_allowance = 1.000001;
  // With radius 0.7 and sizes 1 and 2 the reach is about 1.4: a length of 1.5 stops here, while
  // 1.2 goes on and fails below, at 1.2 / 1.443 = 0.83.
  const double reach = rounding_allowance * radius * std::max(centre.size, other.size);
  // A centre without a size skips this test: its metric distance comes out as 0, which is within
  // any radius from 0 up.
  if (centre.size > 0 && squared_distance(centre.position, other.position) > reach * reach) return std::nullopt;

  const double metric_distance = metric_length_ratio(centre.position, other.position, centre.size, other.size);
  if (metric_distance <= radius) return metric_distance;
  return std::nullopt;
}

}  // namespace

bool no_listed_node_in_metric_ball(const sized_point& centre, double radius, point_span points, size_span sizes,
                                   id_span nodes) {
  return std::ranges::none_of(nodes, [&](node_id node) {
    return distance_within(centre, {points[node], sizes[node]}, radius).has_value();
  });
}

std::span<const near_node> near_nodes::nodes_in_metric_ball(node_id node, size_span sizes, const node_octree& tree,
                                                            id_span live) {
  const vec3 centre = tree.points()[node], reach = box_reach(sizes[node]);
  in_box_.clear();
  tree.live_nodes_in_box(centre - reach, centre + reach, live, in_box_);
  return keep_near(node, tree.points(), sizes);
}

std::span<const near_node> near_nodes::nodes_in_metric_ball(node_id node, size_span sizes, const node_kd_tree& tree) {
  const vec3 centre = tree.points()[node], reach = box_reach(sizes[node]);
  // The tree appends to the list, so the candidates of the last query have to go first.
  in_box_.clear();
  tree.nodes_in_box(centre - reach, centre + reach, in_box_);
  return keep_near(node, tree.points(), sizes);
}

bool near_nodes::no_node_in_metric_ball(node_id node, size_span sizes, const node_octree& tree) {
  if (tree.empty()) return true;
  const vec3 centre = tree.points()[node], reach = box_reach(sizes[node]);
  in_box_.clear();
  tree.nodes_in_box(centre - reach, centre + reach, in_box_);
  return no_listed_node_in_metric_ball({centre, sizes[node]}, ball.radius, tree.points(), sizes, in_box_);
}

// Depends on this node's size alone: a larger size at the other end widens the ball but not the
// box.
vec3 near_nodes::box_reach(double size) const {
  const double reach = size * ball.box_factor;
  return {reach, reach, reach};
}

std::span<const near_node> near_nodes::keep_near(node_id node, point_span points, size_span sizes) {
  near_.clear();
  for (node_id other : in_box_) {
    if (other == node) continue;
    if (const auto found = distance_within({points[node], sizes[node]}, {points[other], sizes[other]}, ball.radius))
      near_.push_back({*found, other});
  }
  // The id breaks ties, so the order does not depend on how the tree was walked.
  std::ranges::sort(near_, {}, [](const near_node& near) { return std::tuple(near.distance, near.node); });
  return near_;
}

}  // namespace quor::brickwork
