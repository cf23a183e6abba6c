// The ends of the edges that cross a triangle, by their side of it, and the moves that make those edges easier to
// remove: away from the triangle, and then to one height on each side.
#pragma once

#include <span>
#include <vector>

#include "delaunay/recovery/recovery_site.hpp"

namespace quor::brickwork {

/// Heights above a triangle, in units of its area vector: `at(height(p))` is as high as `p`.
struct height_scale {
  height_scale(point_span points, const triangle& t)
      : centre(triangle_centroid(points, t)), up(triangle_normal(points, t)), inverse_norm2(1 / squared_norm(up)) {}

  double height(const vec3& p) const { return inverse_norm2 * dot(p - centre, up); }
  vec3 at(double h) const { return centre + h * up; }

  vec3 centre, up;
  double inverse_norm2;
};

struct node_level {
  id_list free_nodes, protected_nodes;  ///< Ascending.
  double nearest = 0;                   ///< The height of the node that is nearest to the plane.

  std::size_t count() const { return free_nodes.size() + protected_nodes.size(); }
};

class face_levels {
public:
  explicit face_levels(recovery_site& site) : site_(site), mesh_(site.mesh) {}

  /// Fills the three levels. A node within the distance `tolerance` of the plane is on it.
  void classify_crossing_nodes(std::span<const edge> crossing, const height_scale& scale, double tolerance);

  /// Moves each free node away from the plane, half of the way that its star allows. Those on the plane go down.
  void move_nodes_off_face(const height_scale& scale);

  /// Moves the free nodes on each side towards the height of the nearest node there.
  void level_nodes(const height_scale& scale);

  node_level upper, lower, on_plane;

private:
  double ray_distance_to_ball(node_id node, const vec3& direction);
  void move_if_valid(node_id node, const vec3& shift);

  recovery_site& site_;
  delaunay_mgr& mesh_;
  id_list nodes_, ball_;
  std::vector<double> qualities_;
};

}  // namespace quor::brickwork
