/*
 * Sorts the ends of crossing edges into levels by their height over a triangle, then shifts the
 * free ones within the room their stars leave. The levels are a snapshot: once nodes have moved or
 * the crossing edges have changed, they must be filled again before they are relied on. Each move
 * first measures the star, which leaves the node's ball in `ball_`, and then tests the shift on
 * that ball.
 */
#include "delaunay/recovery/face_levels.hpp"

#include <algorithm>
#include <limits>

#include "core/guards.hpp"
#include "kernel/node_moves.hpp"
#include "mesh/element_sets.hpp"

namespace quor::brickwork {

void face_levels::classify_crossing_nodes(std::span<const edge> crossing, const height_scale& scale, double tolerance) {
  for (node_level* level : {&upper, &lower, &on_plane}) {
    level->free_nodes.clear();
    level->protected_nodes.clear();
    level->nearest = 0;
  }
  // Heights count in lengths of `up`, so the distance is divided by that length: with an `up` of
  // length 4, a tolerance of 0.01 gives a margin of 0.0025.
  const double margin = tolerance * std::sqrt(scale.inverse_norm2);
  nodes_of_elements(crossing, nodes_);
  for (node_id node : nodes_) {
    const double height = scale.height(mesh_.point(node));
    node_level& level = height > margin ? upper : height < -margin ? lower : on_plane;
    // The first node of a level sets `nearest` whatever its height, since nothing is closer to the
    // plane than the initial 0.
    if (level.count() == 0 || std::abs(height) < std::abs(level.nearest)) level.nearest = height;
    (site_.is_protected(node) ? level.protected_nodes : level.free_nodes).push_back(node);
  }
}

void face_levels::move_nodes_off_face(const height_scale& scale) {
  for (const node_level* level : {&upper, &lower, &on_plane}) {
    const vec3 away = level == &upper ? scale.up : -scale.up;
    for (node_id node : level->free_nodes) move_if_valid(node, (0.5 * ray_distance_to_ball(node, away)) * away);
  }
}

void face_levels::level_nodes(const height_scale& scale) {
  for (const node_level* level : {&upper, &lower}) {
    if (level->count() < 2) continue;
    for (node_id node : level->free_nodes) {
      const double rise = level->nearest - scale.height(mesh_.point(node));
      if (rise == 0) continue;
      const vec3 direction = rise > 0 ? scale.up : -scale.up;
      // With the nearest node at height 0.2 and this one at 0.5, the move is down by at most 0.3,
      // so it cannot pass the plane.
      move_if_valid(node, std::min(0.5 * ray_distance_to_ball(node, direction), std::abs(rise)) * direction);
    }
  }
}

/// How many times `direction` fits between the node and the nearest plane of its star. Leaves the ball in `ball_`.
double face_levels::ray_distance_to_ball(node_id node, const vec3& direction) {
  element_ball(mesh_, node, ball_);
  double nearest = std::numeric_limits<double>::max();
  for (element_id t : ball_) {
    const triangle far = element_face(mesh_.element(t), *node_index(mesh_.element(t), node));
    const vec3 normal = triangle_normal(mesh_.points(), far);
    const double approach = dot(normal, direction);
    if (approach == 0) continue;
    // A node that reaches the plane of its far face flattens that tetrahedron. Planes behind the
    // node give a negative reach and set no limit.
    const double reach = dot(mesh_.point(far[0]) - mesh_.point(node), normal) / approach;
    if (reach > 0) nearest = std::min(nearest, reach);
  }
  return nearest;
}

/// Needs the node's ball in `ball_`.
void face_levels::move_if_valid(node_id node, const vec3& shift) {
  // Puts the node back if the check below fails. The stored qualities change only once the move is
  // kept.
  undo_guard moved([this, node, start = mesh_.point(node)] { mesh_.set_node_position(node, start); });
  mesh_.set_node_position(node, mesh_.point(node) + shift);
  if (!listed_tets_above_quality(mesh_, ball_, negligible_quality, qualities_)) return;
  moved.keep();
  mesh_.set_element_qualities(ball_, qualities_);
}

}  // namespace quor::brickwork
