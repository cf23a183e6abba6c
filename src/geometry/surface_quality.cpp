/*
 * Scores triangles and quadrangles by dividing an area by the perimeter times a longest length, so
 * that uniform scaling cancels out. In space, the corner normals of a quadrangle yield both its
 * smallest corner area and its fold; in the plane, signed cross products take their place. The
 * functions for an element or a list of triangles combine these scores, by a geometric mean or a
 * minimum.
 */
#include "geometry/surface_quality.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/quality_terms.hpp"

namespace quor::brickwork {
namespace {

// An equilateral triangle of side 1 has twice the area sqrt(3)/2 and a size of 3 * 1; this factor
// brings the ratio to 1.
constexpr double triangle_normalisation = 2 * std::numbers::sqrt3;
// A unit square has corner areas of 1 and a size of sqrt(2) * 4, hence this factor.
constexpr double quad_normalisation = 4 * std::numbers::sqrt2;

/// The perimeter times the longest side or diagonal.
template <class Point>
double quad_size(const Point& p0, const Point& p1, const Point& p2, const Point& p3) {
  const double s01 = norm(p1 - p0), s12 = norm(p2 - p1), s23 = norm(p3 - p2), s30 = norm(p0 - p3);
  return std::max({s01, s12, s23, s30, norm(p2 - p0), norm(p3 - p1)}) * (s01 + s12 + s23 + s30);
}

/// The cosine of the sharper fold along a diagonal, over the product of the lengths of the normals.
double fold_cosine_of_lengths(const corner_normals& n) {
  // No normal may have length zero, or the quotient is 0/0; `measure_quad_3d` checks this first.
  return std::min(dot(n[1], n[3]) / (norm(n[1]) * norm(n[3])), dot(n[0], n[2]) / (norm(n[0]) * norm(n[2])));
}

}  // namespace

double quality_t3(const vec3& p0, const vec3& p1, const vec3& p2) {
  const auto [area2, longest, middle, shortest] = triangle_area2_heron(p0 - p2, p1 - p2);
  return quality_ratio(area2, (longest + middle + shortest) * longest, triangle_normalisation);
}

quad_measures measure_quad_3d(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3) {
  const corner_normals n = quad_corner_normals(p0, p1, p2, p3);
  const double smallest_corner =
      std::sqrt(std::min({squared_norm(n[0]), squared_norm(n[1]), squared_norm(n[2]), squared_norm(n[3])}));
  // The quality weighs its own fold, which scales the ratio before it is clamped: a warped, nearly square quadrangle
  // can have a ratio above 1.
  const double fold = smallest_corner > 0 ? flatness_of_fold(fold_cosine_of_lengths(n)) : 0;
  return {quality_ratio(smallest_corner, quad_size(p0, p1, p2, p3), quad_normalisation, fold),
          flatness_of_fold(fold_cosine(n))};
}

double quad_quality_3d(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3) {
  return measure_quad_3d(p0, p1, p2, p3).quality;
}

double quad_flatness(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3) {
  return flatness_of_fold(fold_cosine(quad_corner_normals(p0, p1, p2, p3)));
}

double element_flatness(point_span points, const element& e) {
  double product = 1;
  for (const face& f : faces_of(e))
    if (!is_triangle(f)) product *= quad_flatness(points, f);
  // Triangles add no factor but still count in the root: a wedge with one quadrangle at 0.5 and
  // the others at 1 gives 0.5^(1/5), about 0.87.
  return product == 1 ? 1 : std::pow(product, 1.0 / face_count(e));
}

double min_triangle_shape(point_span points, std::span<const triangle> triangles) {
  if (triangles.empty()) return 0;
  double worst = 1;
  for (const triangle& t : triangles) {
    if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0]) continue;
    const double quality = quality_t3(points, t), stretched = quality * std::numbers::sqrt2;
    // The mapping keeps 0 and 1 in place and raises what lies between: 0.5 becomes 0.707 / 1.207,
    // about 0.586.
    worst = std::min(worst, stretched / (stretched + 1 - quality));
  }
  return worst;
}

double triangle_area2_2d(const vec2& p0, const vec2& p1, const vec2& p2) {
  const vec2 a = p0 - p2, b = p1 - p2, c = p1 - p0;
  // Since c = b - a, both products equal twice the signed area. Taking c when it is the shortest
  // side avoids cancellation between two long, nearly parallel vectors.
  return cross(a, squared_norm(c) <= std::min(squared_norm(a), squared_norm(b)) ? c : b);
}

double triangle_quality_2d(const vec2& p0, const vec2& p1, const vec2& p2) {
  const double a = norm(p0 - p2), b = norm(p1 - p2), c = norm(p1 - p0);
  return quality_ratio(triangle_area2_2d(p0, p1, p2), (a + b + c) * std::max({a, b, c}), triangle_normalisation);
}

double quad_quality_2d(const vec2& p0, const vec2& p1, const vec2& p2, const vec2& p3) {
  const vec2 e01 = p1 - p0, e12 = p2 - p1, e23 = p3 - p2, e30 = p0 - p3;
  // Each product is the signed area at one corner, so a single reflex corner makes the result
  // negative even if the whole turns counter-clockwise.
  const double smallest_corner = std::min({cross(e30, e01), cross(e01, e12), cross(e12, e23), cross(e23, e30)});
  return quality_ratio(smallest_corner, quad_size(p0, p1, p2, p3), quad_normalisation);
}

}  // namespace quor::brickwork
