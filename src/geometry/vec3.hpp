/*
 * Plain value arithmetic on three doubles. Differences, compound assignments, norms and distances
 * rest on a few componentwise operators and on `dot`, so a change to one of those reaches the
 * rest. No function tests its input: a division by 0 follows the floating-point rules, and
 * `is_finite` is there for callers that need to know.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

namespace quor::brickwork {

/// A point or a vector of space.
struct vec3 {
  double x = 0, y = 0, z = 0;

  // Axis 0 is x, 1 is y and every other value gives z, so callers must keep to 0, 1 and 2.
  constexpr double operator[](unsigned axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
  constexpr double& operator[](unsigned axis) { return axis == 0 ? x : axis == 1 ? y : z; }

  // Exact comparison without tolerance; a vector that holds a NaN is not equal even to itself.
  friend constexpr bool operator==(const vec3&, const vec3&) = default;
};

/// Node coordinates, indexed by node id.
using point_span = std::span<const vec3>;

constexpr vec3 operator+(const vec3& a, const vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr vec3 operator-(const vec3& a, const vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr vec3 operator-(const vec3& a) { return {-a.x, -a.y, -a.z}; }
constexpr vec3 operator*(double s, const vec3& a) { return {s * a.x, s * a.y, s * a.z}; }
constexpr vec3 operator*(const vec3& a, double s) { return s * a; }
constexpr vec3 operator/(const vec3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }

// The whole result is formed before `a` is written, so `a += a` is well defined.
constexpr vec3& operator+=(vec3& a, const vec3& b) { return a = a + b; }
constexpr vec3& operator-=(vec3& a, const vec3& b) { return a = a - b; }
constexpr vec3& operator*=(vec3& a, double s) { return a = a * s; }
constexpr vec3& operator/=(vec3& a, double s) { return a = a / s; }

constexpr double dot(const vec3& a, const vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: (1, 0, 0) by (0, 1, 0) gives (0, 0, 1), and swapping the operands flips the sign.
constexpr vec3 cross(const vec3& a, const vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr double squared_norm(const vec3& a) { return dot(a, a); }
inline double norm(const vec3& a) { return std::sqrt(squared_norm(a)); }
constexpr double squared_distance(const vec3& a, const vec3& b) { return squared_norm(b - a); }
inline double distance(const vec3& a, const vec3& b) { return norm(b - a); }

constexpr vec3 midpoint(const vec3& a, const vec3& b) { return 0.5 * (a + b); }
// Taken per axis, so the result may be neither point: (1, 5, 0) and (3, 2, 0) give (1, 2, 0).
constexpr vec3 lower_corner(const vec3& a, const vec3& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
constexpr vec3 upper_corner(const vec3& a, const vec3& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

/// Whether `p` lies in the closed box.
constexpr bool is_in_box(const vec3& p, const vec3& low, const vec3& high) {
  // A NaN in any argument makes a comparison false, and so the answer too.
  return low.x <= p.x && p.x <= high.x && low.y <= p.y && p.y <= high.y && low.z <= p.z && p.z <= high.z;
}

inline bool is_finite(const vec3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

}  // namespace quor::brickwork
