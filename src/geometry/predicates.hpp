// Where a point lies in a triangle or a tetrahedron, and where a segment meets a triangle or its plane.
#pragma once

#include <cstdint>
#include <optional>

#include "geometry/angles.hpp"
#include "geometry/local_coords.hpp"
#include "geometry/segments.hpp"

namespace quor::brickwork {

/// A point outside lies beyond the side that it is farthest from; side k is opposite node k.
/// A positive tolerance widens what counts as inside, and a negative one asks for a margin.
enum class location : std::int8_t { undefined = -3, inside = -1, beyond_0, beyond_1, beyond_2, beyond_3 };

/// From the weights of nodes 0 and 1. The tolerance is a distance in the plane of the weights.
location locate_in_unit_triangle(double u, double v, double tolerance);

/// Side k lies opposite node k, and the tolerance is a true distance. Undefined in a degenerate triangle.
location locate_in_triangle_scaled(const triangle_coords& coords, const std::array<double, 3>& side_lengths,
                                   double tolerance);

/// From `tet_local_coords`. Undefined when a weight is `no_parameter`.
location locate_in_unit_tet(const vec3& weights, double tolerance);

enum class measured_in { distances, weights };

/// Locates the projection of `p`. Undefined in a degenerate triangle.
location locate_in_triangle(point_span points, const triangle& t, const vec3& p, double tolerance,
                            measured_in unit = measured_in::distances);

/// The squared distance to the triangle's plane; 0 if it has none.
double point_plane_dist2(point_span points, const triangle& t, const vec3& p);

struct plane_approach {
  double t;      ///< Where the line crosses the plane; `no_parameter` if it is parallel or there is no plane.
  double dist2;  ///< From the plane to the nearer end of a parallel segment, else 0.
};

plane_approach segment_plane_param(point_span points, const triangle& t, const vec3& a, const vec3& b);

struct plane_crossing {
  double t;  ///< Not limited to [0, 1].
  vec3 point;
};

/// Where the line ab crosses the triangle's plane, unless they are parallel.
std::optional<plane_crossing> segment_plane_point(point_span points, const triangle& t, const vec3& a, const vec3& b);
inline std::optional<plane_crossing> edge_plane_point(point_span points, const triangle& t, const edge& e) {
  return segment_plane_point(points, t, points[e[0]], points[e[1]]);
}

struct triangle_hit {
  bool hit = false;         ///< The segment meets the triangle, within the tolerance.
  bool within = false;      ///< It does so at a parameter in ]0, 1[ widened by the tolerance, or on a side.
  bool coplanar = false;    ///< It shares a stretch with the triangle, not just a point.
  bool parallel = false;    ///< To the plane, whether in it or not.
  double t = no_parameter;  ///< Of `point`, in [0, 1]; `no_parameter` when parallel and off the plane, or of no length.
  vec3 point;               ///< The first point of the segment that meets the triangle.
  double u = 0, v = 0;      ///< The weights of nodes 0 and 1 there.
  double dist2 = 0;         ///< By how much the segment misses.
};

triangle_hit segment_triangle_hit(point_span points, const triangle& t, const vec3& a, const vec3& b,
                                  length_tolerance tolerance);

}  // namespace quor::brickwork
