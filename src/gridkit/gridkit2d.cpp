#include "gridkit/gridkit2d.hpp"

#include <algorithm>

namespace quor::gridkit2d {
namespace {

/// Whether the diagonal (a, c) has `b` clearly on one side and `d` clearly on the other.
bool separates(const vec3& a, const vec3& c, const vec3& b, const vec3& d) {
  constexpr double least_area_ratio = 1e-9;
  const vec3 first = cross(b - a, c - a), second = cross(c - a, d - a);
  return dot(first, second) > least_area_ratio * (squared_norm(first) + squared_norm(second));
}

/// 0 or 1: the corner at which the chosen diagonal starts.
unsigned diagonal_corner(point_span points, const face& quad) {
  // Named from the ids alone, so that even the rounding is the same for every listing.
  const auto lowest = static_cast<unsigned>(std::ranges::min_element(quad) - quad.begin());
  const node_id next = quad[(lowest + 1) % 4], previous = quad[(lowest + 3) % 4];
  const vec3 &a = points[quad[lowest]], &c = points[quad[(lowest + 2) % 4]];
  const vec3 &b = points[std::min(next, previous)], &d = points[std::max(next, previous)];

  const bool ac_inside = separates(a, c, b, d), bd_inside = separates(b, d, c, a);
  const bool take_ac = ac_inside != bd_inside ? ac_inside : squared_distance(a, c) <= squared_distance(b, d);
  return (take_ac ? lowest : lowest + 1) % 2;
}

}  // namespace

std::vector<triangle> split_Q4_into_T3(point_span points, std::span<const face> faces) {
  std::vector<triangle> triangles;
  triangles.reserve(2 * faces.size());
  for (const face& f : faces) {
    if (is_triangle(f)) {
      triangles.push_back(as_triangle(f));
    } else {
      const unsigned corner = diagonal_corner(points, f);
      triangles.push_back(corner_triangle(f, corner));
      triangles.push_back(corner_triangle(f, corner + 2));
    }
  }
  return triangles;
}

}  // namespace quor::gridkit2d
