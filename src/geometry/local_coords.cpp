/*
 * Solves small linear systems by Cramer's rule and builds on them the circumcentres and local
 * coordinates of triangles and tetrahedra. A solve takes a direct solution, then feeds its
 * residual back as damped corrections until these settle. Triangles go through the Gram matrix of
 * two sides, with the shared corner changed when it is the sharpest, and `spans_a_plane` decides
 * whether the result counts. Singular systems come out as zero, and the callers build on that.
 */
#include "geometry/local_coords.hpp"

#include <cmath>

namespace quor::brickwork {
namespace {

constexpr double correction_damping = 0.7;
constexpr unsigned frame_refinements = 3;
/// A correction this small relative to its value ends the refinement.
constexpr double settled_correction = 1e-12;
/// A Gram determinant this small relative to the product of the squared lengths belongs to a flat frame.
constexpr double flat_frame_ratio = 1e-12;

// The `<=` lets a zero correction to a zero value settle, so a singular system stops after one
// pass.
bool has_settled(double correction, double value) {
  return std::abs(correction) <= settled_correction * std::abs(value);
}

double inverse_or_zero(double determinant) { return determinant == 0 ? 0 : 1 / determinant; }

symmetric_2x2 gram_matrix(const vec3& a, const vec3& b) { return {squared_norm(a), dot(a, b), squared_norm(b)}; }

// The determinant is the product of the squared lengths times the squared sine of the angle
// between them, so a ratio of 1e-12 is an angle of about 1e-6 radians. The strict test rejects a
// zero vector, for which both sides of the first test are 0.
bool spans_a_plane(const symmetric_2x2& gram, double determinant) {
  return determinant >= flat_frame_ratio * gram.a * gram.c && determinant > 0;
}

/// Whether the side across from the corner of `a` and `b` is the shortest: that corner makes the worst frame.
bool is_sharpest_corner(const vec3& a, const vec3& b, const vec3& across) {
  return squared_norm(across) < squared_norm(a) && squared_norm(across) < squared_norm(b);
}

}  // namespace

linear_solution<vec3> solve_3x3(const vec3& u, const vec3& v, const vec3& w, const vec3& rhs, unsigned refinements) {
  const vec3 vw = cross(v, w), wu = cross(w, u), uv = cross(u, v);
  // Each component expands the same determinant along one coordinate; the mean of the three evens
  // out their rounding.
  const vec3 expansions{u.x * vw.x + v.x * wu.x + w.x * uv.x, u.y * vw.y + v.y * wu.y + w.y * uv.y,
                        u.z * vw.z + v.z * wu.z + w.z * uv.z};
  const double determinant = (expansions.x + expansions.y + expansions.z) * (1.0 / 3);
  const double inverse = inverse_or_zero(determinant);
  const auto solve = [&](const vec3& b) { return inverse * vec3{dot(b, vw), dot(b, wu), dot(b, uv)}; };

  vec3 x = solve(rhs);
  for (unsigned i = 0; i < refinements; ++i) {
    const vec3 dx = solve(rhs - (x.x * u + x.y * v + x.z * w));
    // Each damped step removes about 0.7 of the remaining error, so three leave some 0.027 of it.
    x += correction_damping * dx;
    if (has_settled(dx.x, x.x) && has_settled(dx.y, x.y) && has_settled(dx.z, x.z)) break;
  }
  return {x, determinant};
}

linear_solution<std::array<double, 2>> solve_2x2_sym(const symmetric_2x2& matrix, const std::array<double, 2>& rhs,
                                                     unsigned refinements) {
  const double a = matrix.a, b = matrix.b, c = matrix.c;
  const double determinant = a * c - b * b;
  const double inverse = inverse_or_zero(determinant);
  const auto solve = [&](double r0, double r1) {
    return std::array{(c * r0 - b * r1) * inverse, (a * r1 - b * r0) * inverse};
  };

  auto x = solve(rhs[0], rhs[1]);
  for (unsigned i = 0; i < refinements; ++i) {
    const auto dx = solve(rhs[0] - (a * x[0] + b * x[1]), rhs[1] - (b * x[0] + c * x[1]));
    x = {x[0] + correction_damping * dx[0], x[1] + correction_damping * dx[1]};
    if (has_settled(dx[0], x[0]) && has_settled(dx[1], x[1])) break;
  }
  return {x, determinant};
}

circumcircle triangle_circumcentre(const vec3& p0, const vec3& p1, const vec3& p2) {
  const bool from_p0 = is_sharpest_corner(p0 - p2, p1 - p2, p1 - p0);
  const vec3& base = from_p0 ? p0 : p2;
  const vec3 a = (from_p0 ? p2 : p0) - base, b = p1 - base;

  const symmetric_2x2 gram = gram_matrix(a, b);
  // The centre's offset has the dot products |a|^2 / 2 and |b|^2 / 2 with the sides; the halves
  // are applied below. Sides (2, 0, 0) and (0, 2, 0) give x = (1, 1), the offset (1, 1, 0) and the
  // squared radius 2.
  const auto [x, determinant] = solve_2x2_sym(gram, {gram.a, gram.c}, 0);
  if (!spans_a_plane(gram, determinant)) return {};
  const vec3 offset = (x[0] / 2) * a + (x[1] / 2) * b;
  return {base + offset, squared_norm(offset)};
}

// Built into one body, so that the circle and the normal share their differences.
[[gnu::flatten]] double circumsphere_ratio(point_span points, const tet& t, const vec3& p) {
  constexpr double huge = std::numeric_limits<double>::max();
  const auto [apex, a, b, c] = corners_of<4>(points, t);
  const circumcircle base = triangle_circumcentre(a, b, c);
  if (base.degenerate()) return 0;
  const vec3 normal = triangle_normal(a, b, c), to_apex = apex - base.centre;
  const double height = dot(to_apex, normal);
  if (!(height > 0)) return 0;

  // Equal distances to the apex and the base corners fix the lift, and the length of the normal
  // cancels out. With a squared base radius of 2 and an apex 2 above the centre along a unit
  // normal, the lift is (4 - 2) / 4 = 0.5 and the squared radius 2.25.
  const double lift = (squared_norm(to_apex) - base.squared_radius) / (2 * height);
  const double squared_radius = base.squared_radius + lift * lift * squared_norm(normal);
  return squared_radius == 0 ? huge : squared_distance(p, base.centre + lift * normal) / squared_radius;
}

triangle_coords triangle_frame_coords(const vec3& a, const vec3& b, const vec3& p) {
  const bool sheared = is_sharpest_corner(a, b, b - a);
  const vec3 second = sheared ? b - a : b;

  const symmetric_2x2 gram = gram_matrix(a, second);
  const auto [x, determinant] = solve_2x2_sym(gram, {dot(a, p), dot(second, p)}, frame_refinements);
  triangle_coords coords;
  if (spans_a_plane(gram, determinant)) coords = {x[0], x[1], std::sqrt(determinant)};
  if (p == a) return {1, 0, coords.scale};
  if (p == b) return {0, 1, coords.scale};

  // One more correction along the longer vector, which is all that a degenerate frame gets.
  const vec3 residual = p - (coords.u * a + coords.v * second);
  // In a degenerate frame u and v are still 0 here, so the residual is `p` itself and is projected
  // onto the longer vector. With two zero vectors neither branch runs.
  if (gram.a < gram.c)
    coords.v += dot(residual, second) / gram.c;
  else if (gram.a > 0)
    coords.u += dot(residual, a) / gram.a;

  // Goes back from u a + v (b - a) to the weights of a and b: (0.75, 0.5) becomes (0.25, 0.5).
  if (sheared) coords.u -= coords.v;
  return coords;
}

vec3 tet_local_coords(point_span points, const tet& t, const vec3& p) {
  const vec3& origin = points[t[3]];
  return solve_3x3(points[t[0]] - origin, points[t[1]] - origin, points[t[2]] - origin, p - origin, frame_refinements)
      .x;
}

}  // namespace quor::brickwork
