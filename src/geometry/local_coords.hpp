// Small linear solves, and the coordinates of a point in the frame of a triangle or a tetrahedron.
#pragma once

#include <array>
#include <limits>

#include "geometry/primitives.hpp"

namespace quor::brickwork {

/// A singular system has the solution zero.
template <class Vector>
struct linear_solution {
  Vector x;
  double determinant;
};

/// Solves `x.x * u + x.y * v + x.z * w = rhs`, with at most `refinements` damped corrections.
linear_solution<vec3> solve_3x3(const vec3& u, const vec3& v, const vec3& w, const vec3& rhs, unsigned refinements);

/// The matrix [[a, b], [b, c]].
struct symmetric_2x2 {
  double a, b, c;
};

linear_solution<std::array<double, 2>> solve_2x2_sym(const symmetric_2x2& matrix, const std::array<double, 2>& rhs,
                                                     unsigned refinements);

struct circumcircle {
  vec3 centre;
  double squared_radius = std::numeric_limits<double>::max();

  /// The corners are collinear: the radius is the largest double, and the centre means nothing.
  constexpr bool degenerate() const { return squared_radius == std::numeric_limits<double>::max(); }
};

circumcircle triangle_circumcentre(const vec3& p0, const vec3& p1, const vec3& p2);
inline circumcircle triangle_circumcentre(point_span points, const triangle& t) {
  return triangle_circumcentre(points[t[0]], points[t[1]], points[t[2]]);
}

/// The squared distance of `p` from the circumcentre of `t` over the squared circumradius. It is 0 for a flat or
/// inverted tetrahedron, and for one whose face opposite node 0 is degenerate.
double circumsphere_ratio(point_span points, const tet& t, const vec3& p);

struct triangle_coords {
  double u = 0, v = 0;
  double scale = 0;  ///< Twice the triangle's area; 0 when it is degenerate.
};

/// The least-squares coordinates with p = u a + v b. They are exact where `p` is `a` or `b`.
triangle_coords triangle_frame_coords(const vec3& a, const vec3& b, const vec3& p);

/// The weights u and v of nodes 0 and 1 in the projection of `p`; node 2 has 1 - u - v.
inline triangle_coords triangle_local_coords(point_span points, const triangle& t, const vec3& p) {
  const vec3& origin = points[t[2]];
  return triangle_frame_coords(points[t[0]] - origin, points[t[1]] - origin, p - origin);
}

/// The weights of nodes 0, 1 and 2 in `p`; node 3 has what is left of 1. All three are zero in a flat tetrahedron.
vec3 tet_local_coords(point_span points, const tet& t, const vec3& p);

/// A triangle as the base of a tetrahedron.
struct triangle_frame {
  triangle_frame(point_span points, const triangle& t)
      : corners(corners_of<3>(points, t)), centre(centroid(corners)), normal(normalised(triangle_normal(points, t))) {}

  /// The corners in this order and an apex make a positive tetrahedron when the normal points to the apex's side.
  static constexpr triangle base_order{2, 1, 0};

  std::array<vec3, 3> corners;
  vec3 centre;
  vec3 normal;  ///< Of unit length, or zero.
};

}  // namespace quor::brickwork
