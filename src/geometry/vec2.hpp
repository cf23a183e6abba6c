#pragma once

#include <cmath>

namespace quor::brickwork {

/// A point or a vector of the plane. Its functions are found only through their arguments, so they never compete
/// with those of `vec3` for a braced list.
struct vec2 {
  double x = 0, y = 0;

  friend constexpr vec2 operator+(const vec2& a, const vec2& b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr vec2 operator-(const vec2& a, const vec2& b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr vec2 operator*(double s, const vec2& a) { return {s * a.x, s * a.y}; }

  friend constexpr double dot(const vec2& a, const vec2& b) { return a.x * b.x + a.y * b.y; }
  /// Positive when `b` lies to the left of `a`.
  friend constexpr double cross(const vec2& a, const vec2& b) { return a.x * b.y - a.y * b.x; }
  friend constexpr double squared_norm(const vec2& a) { return dot(a, a); }
  friend double norm(const vec2& a) { return std::sqrt(squared_norm(a)); }
};

}  // namespace quor::brickwork
