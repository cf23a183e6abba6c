// The shape and the flatness of triangles and quadrangles: numbers in [0, 1], 1 at best and 0 when degenerate.
#pragma once

#include <span>

#include "geometry/primitives.hpp"
#include "geometry/vec2.hpp"

namespace quor::brickwork {

/// 2 sqrt(3) times the inradius over the longest side.
double quality_t3(const vec3& p0, const vec3& p1, const vec3& p2);
inline double quality_t3(point_span points, const triangle& t) {
  return quality_t3(points[t[0]], points[t[1]], points[t[2]]);
}

/// The smallest corner area over the perimeter and the longest side or diagonal, times the flatness.
double quad_quality_3d(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3);
inline double quad_quality_3d(point_span points, const face& quad) {
  return quad_quality_3d(points[quad[0]], points[quad[1]], points[quad[2]], points[quad[3]]);
}

/// `quad_quality_3d` and `quad_flatness` of one quadrangle, which share their corner normals.
struct quad_measures {
  double quality, flatness;
};
quad_measures measure_quad_3d(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3);

/// 1 for a plane convex quadrangle, falling linearly to 0 with the larger angle between normals at opposite corners.
double quad_flatness(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3);
inline double quad_flatness(point_span points, const face& quad) {
  return quad_flatness(points[quad[0]], points[quad[1]], points[quad[2]], points[quad[3]]);
}

/// The geometric mean of the flatness of the faces, a triangle counting 1.
double element_flatness(point_span points, const element& e);
constexpr double element_flatness(point_span, const tet&) { return 1; }

/// The worst triangle's quality, mapped by q sqrt(2) / (q sqrt(2) + 1 - q) to the scale of tetrahedra.
/// Triangles that repeat a node are skipped; an empty list gives 0.
double min_triangle_shape(point_span points, std::span<const triangle> triangles);

// ---- In the plane the measures have a sign: they are negative where the corners turn clockwise.

double triangle_area2_2d(const vec2& p0, const vec2& p1, const vec2& p2);
double triangle_quality_2d(const vec2& p0, const vec2& p1, const vec2& p2);
double quad_quality_2d(const vec2& p0, const vec2& p1, const vec2& p2, const vec2& p3);

}  // namespace quor::brickwork
