/*
 * Removes a node by merging it into a neighbour and rebuilding the tetrahedra around it. Removal
 * and detaching both gather the node's ball in `ball_` and hand over to `collapse_node_th4`, which
 * relies on it. They differ in the nodes they accept, the quality they ask for and whether the
 * node leaves the store.
 */
#include "delaunay/recovery/node_collapser.hpp"

#include <algorithm>

#include "geometry/quality.hpp"
#include "mesh/element_sets.hpp"
#include "optim/collapsed_elements.hpp"
#include "optim/edge_collapse.hpp"

namespace quor::brickwork {
namespace {

constexpr id_type targets_of_one_round = 4, targets_when_repeating = 12;

/// A single round keeps this share of a ball's worst quality, which counts up to `fair_quality`.
constexpr double kept_share = 0.25, fair_quality = 0.1;

/// A round pays when it removes more than one node in so many.
constexpr std::size_t paying_round = 20;

}  // namespace

id_type node_collapser::remove_nodes_by_collapse(id_list& nodes, const collapse_options& options) {
  if (nodes.empty() || site_.context.check_interruption()) return 0;
  const id_type given = count_of(nodes);
  std::size_t before = 0;
  do {
    before = nodes.size();
    std::size_t kept = 0;
    // Nodes that are already detached drop out too, and so count as gone in the result. The others
    // close up in place and keep their order.
    for (node_id node : nodes)
      if (mesh_.is_attached(node) && !remove_node(node, options)) nodes[kept++] = node;
    nodes.resize(kept);
  } while (options.repeat && paying_round * (before - nodes.size()) > before);
  // When repeating, 100 nodes need 6 removals for another round: 5 give 20 * 5 = 100, which is not
  // above 100.
  return given - count_of(nodes);
}

bool node_collapser::remove_node(node_id node, const collapse_options& options) {
  if (site_.is_held(node) || !element_ball(mesh_, node, ball_)) return false;
  // A worst quality of 0.04 gives a floor of 0.01; one of 0.5 counts as 0.1 and gives 0.025.
  const double floor = options.repeat ? 0 : kept_share * std::min(fair_quality, mesh_.min_stored_quality(ball_));
  const id_type most_targets = options.repeat ? targets_when_repeating : targets_of_one_round;
  if (!collapse_node_th4(node, most_targets, std::max(negligible_quality, floor))) return false;
  mesh_.remove_node(node);
  return true;
}

bool node_collapser::detach_node(node_id node) {
  return element_ball(mesh_, node, ball_) && collapse_node_th4(node, no_id, negligible_quality);
}

bool node_collapser::collapse_node_th4(node_id node, id_type most_targets, double threshold) {
  old_tets_.clear();
  for (element_id t : ball_) old_tets_.push_back(mesh_.element(t));
  nodes_of_elements(old_tets_, neighbours_);
  // The old tetrahedra all hold the node itself, which must not become its own target.
  std::erase(neighbours_, node);
  rank_collapse_targets<tet_mesh>(mesh_, {}, node, neighbours_, most_targets, ranking_);

  for (const auto& [length, target] : ranking_) {
    const node_merge merge{.from = node, .to = target, .survivor = target};
    // The first target that passes the threshold decides: if the mesh then refuses the exchange,
    // no farther one is tried.
    if (collapsed_tets_above(mesh_.points(), merge, old_tets_, threshold, new_tets_, qualities_))
      return mesh_.replace_elements(ball_, new_tets_, qualities_, new_ids_);
  }
  return false;
}

}  // namespace quor::brickwork
