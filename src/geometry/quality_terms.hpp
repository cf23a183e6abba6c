// What the solid and the surface qualities are made of.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <limits>
#include <numbers>

#include "geometry/vec3.hpp"

namespace quor::brickwork {

constexpr bool is_usable_divisor(double value) { return value > 0 && value <= std::numeric_limits<double>::max(); }

/// An area or a volume over the matching power of the element's size, scaled so that the regular element has 1. The
/// scale may come as several factors, applied in turn.
constexpr double quality_ratio(double content, double size, double normalisation,
                               std::same_as<double> auto... factors) {
  if (!is_usable_divisor(size)) return 0;
  double ratio = content / size * normalisation;
  ((ratio *= factors), ...);
  return std::clamp(ratio, -1.0, 1.0);
}

/// The normal at each corner of a quadrangle, as long as twice the area of the corner's triangle.
using corner_normals = std::array<vec3, 4>;

constexpr corner_normals quad_corner_normals(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3) {
  const vec3 e01 = p1 - p0, e12 = p2 - p1, e23 = p3 - p2, e30 = p0 - p3;
  return {cross(e30, e01), cross(e01, e12), cross(e12, e23), cross(e23, e30)};
}

/// The cosine of the sharper fold of a quadrangle along a diagonal; -1 when a corner has no normal.
inline double fold_cosine(const corner_normals& n) {
  const double lengths02 = squared_norm(n[0]) * squared_norm(n[2]), lengths13 = squared_norm(n[1]) * squared_norm(n[3]);
  if (!is_usable_divisor(lengths02) || !is_usable_divisor(lengths13)) return -1;
  return std::min(dot(n[1], n[3]) / std::sqrt(lengths13), dot(n[0], n[2]) / std::sqrt(lengths02));
}

inline double flatness_of_fold(double cosine) {
  if (cosine >= 1) return 1;
  if (cosine <= -1) return 0;
  return std::max(0.0, 1 - std::acos(cosine) * std::numbers::inv_pi);
}

}  // namespace quor::brickwork
