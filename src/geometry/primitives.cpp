/*
 * Measures triangles, quads and volume elements from their corner points, and boxes a set of
 * nodes. Areas come out doubled and volumes six times too large, which saves divisions, so callers
 * must scale them; volumes keep the sign of their determinants.
 */
#include "geometry/primitives.hpp"

#include <algorithm>
#include <cmath>

namespace quor::brickwork {

triangle_measures triangle_area2_heron(const vec3& a, const vec3& b) {
  // The vectors a and b are two sides from a common corner, and a - b is the third. Sides 3, 4, 5
  // give the product 2 * 4 * 6 * 12 = 576, and 24 * 0.5 = 12 is twice the area.
  double longest = norm(a), middle = norm(b), shortest = norm(a - b);
  if (longest < middle) std::swap(longest, middle);
  if (middle < shortest) std::swap(middle, shortest);
  if (longest < middle) std::swap(longest, middle);

  // The parentheses are what keeps a needle's area accurate.
  const double product = (shortest - (longest - middle)) * ((longest - middle) + shortest) *
                         ((middle - shortest) + longest) * (middle + shortest + longest);
  // Rounding can push the product of a flat triangle below 0, which counts as no area.
  return {product >= 0 ? std::sqrt(product) * 0.5 : 0, longest, middle, shortest};
}

double quad_area2(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3) {
  const auto fan_area2 = [](const vec3& hub, const vec3& a, const vec3& b, const vec3& c) {
    return norm(cross(a - hub, b - hub)) + norm(cross(b - hub, c - hub));
  };
  // The two fans cut along different diagonals, and their sums can differ when the quad is warped
  // or concave.
  return std::max(fan_area2(p0, p1, p2, p3), fan_area2(p1, p2, p3, p0));
}

double face_area2(point_span points, const face& f) {
  if (is_triangle(f)) return triangle_area2(points, as_triangle(f));
  return quad_area2(points[f[0]], points[f[1]], points[f[2]], points[f[3]]);
}

triangle_side shortest_triangle_edge(point_span points, const triangle& t) {
  const auto sides = triangle_edge_sq(points, t);
  const auto shortest = std::ranges::min_element(sides);
  return {static_cast<unsigned>(shortest - sides.begin()), *shortest};
}

// The base enters through its diagonals, so one determinant is enough: a unit square with the apex
// 1 above gives 2.
double pyramid_volume6(const pyramid_points& p) { return det3(p[0] - p[4], p[2] - p[4], p[1] - p[3]); }

double wedge_volume6(const wedge_points& p) {
  // The pyramid over side 0, 1, 4, 3 with apex 2, then the tetrahedron 2, 3, 4, 5.
  return det3(p[0] - p[2], p[4] - p[2], p[3] - p[1]) + det3(p[3] - p[2], p[4] - p[2], p[5] - p[2]);
}

double hex_volume6(const hex_points& p) {
  // The first determinant joins the middle tetrahedron 1, 3, 4, 6 with the one at corner 0; the
  // others cut off corners 2, 5 and 7. A unit cube gives 3 + 1 + 1 + 1 = 6.
  return det3(p[3] - p[1], p[4] - p[1], p[6] - p[0]) + det3(p[3] - p[1], p[6] - p[1], p[2] - p[1]) +
         det3(p[6] - p[4], p[6] - p[1], p[5] - p[6]) + det3(p[6] - p[4], p[3] - p[4], p[7] - p[4]);
}

double element_volume6(point_span points, const element& e) {
  switch (shape_of(e)) {
    case shape::T4: return tet_volume6(points, as_tet(e));
    case shape::P5: return pyramid_volume6(corners_of<5>(points, e));
    case shape::W6: return wedge_volume6(corners_of<6>(points, e));
    default: return hex_volume6(corners_of<8>(points, e));
  }
}

bounding_box node_box(point_span points, id_span nodes) {
  bounding_box box;
  for (node_id n : nodes) box.include(points[n]);
  return box;
}

}  // namespace quor::brickwork
