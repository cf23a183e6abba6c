#include "geometry/angles.hpp"

#include <algorithm>
#include <cmath>

#include "geometry/primitives.hpp"

namespace quor::brickwork {

dihedral dihedral_angle(point_span points, const face& f, unsigned side, const face& g) {
  const edge hinge = face_side(f, side);
  const bool consistent = std::ranges::count(sides_of(g), reversed(hinge)) > 0;
  const vec3 axis = normalised(points[hinge[1]] - points[hinge[0]]);
  const vec3 before = face_normal(points, f);
  const vec3 after = consistent ? face_normal(points, g) : -face_normal(points, g);
  return {std::atan2(det3(axis, before, after), dot(before, after)), consistent};
}

double solid_angle(const vec3& p, const vec3& q1, const vec3& q2, const vec3& q3) {
  // The formula of Van Oosterom and Strackee. It needs three unit vectors: with a corner at `p`, the denominator could
  // turn negative and the angle come out as a whole turn.
  constexpr vec3 none{0, 0, 0};
  const vec3 a = normalised(q1 - p), b = normalised(q2 - p), c = normalised(q3 - p);
  if (a == none || b == none || c == none) return 0;
  return 2 * std::atan2(det3(a, b, c), dot(a + b, b + c));
}

}  // namespace quor::brickwork
