/*
 * Finds where two segments cross, touch or overlap, in the plane and in space. A pair of segments
 * is first treated as endless lines: `line_line_params` picks base points and `crossing_of`
 * returns a parameter along each line, or reports them parallel. Parameters outside [0, 1] then go
 * to `pin_to_end`, which places the other one through `point_segment_dist2`. `intersect_segments`
 * adds the tolerance and the search for a shared stretch, and `edge_intersection` accounts for
 * shared nodes. Parameters run from 0 at a segment's first end to 1 at its second, and distances
 * stay squared.
 */
#include "geometry/segments.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quor::brickwork {
namespace {

/// Lines at a smaller angle are parallel.
constexpr double parallel_angle = 1e-12;

double squared_cross(const vec3& a, const vec3& b) { return squared_norm(cross(a, b)); }
double squared_cross(const vec2& a, const vec2& b) { return cross(a, b) * cross(a, b); }

/// Two lines, along `u` and `v`, from base points that are `gap` apart.
template <class Point>
struct line_pair {
  Point u, v, gap;
  double uu = squared_norm(u), vv = squared_norm(v);

  /// `v`, or `v - u` if that is shorter than both: its cross product with `u` is the same, and more accurate.
  Point shortened_v() const { return squared_norm(v - u) <= std::min(uu, vv) ? v - u : v; }

  // The distance is taken across the longer direction, which is the better defined. Two zero
  // directions give 0 instead of a division by zero.
  line_crossing as_parallel() const {
    const double longer = std::max(uu, vv);
    const double dist2 = longer > 0 ? squared_cross(gap, uu >= vv ? u : v) / longer : 0;
    return {no_parameter, no_parameter, dist2, true};
  }
};

line_crossing crossing_of(const line_pair<vec2>& lines) {
  const auto& [u, v, gap, uu, vv] = lines;
  const double area = cross(u, lines.shortened_v());
  // A zero vector makes both sides 0, so `<=` also keeps it away from the divisions below.
  if (std::abs(area) <= parallel_angle * std::min({uu, vv, squared_norm(v - u)})) return lines.as_parallel();
  return {cross(gap, v) / area, cross(gap, u) / area, 0, false};
}

/// By cross products: the normal equations would lose the square of the angle, and miss a crossing at one degree.
line_crossing crossing_of(const line_pair<vec3>& lines) {
  const auto& [u, v, gap, uu, vv] = lines;
  const vec3 w = lines.shortened_v(), normal = cross(u, w);
  const double area_sq = squared_norm(normal);
  // Both sides are squared: the squared sine of the angle is compared with 1e-24, without a root.
  if (area_sq <= squared_norm(w) * uu * (parallel_angle * parallel_angle)) return lines.as_parallel();
  const double t = dot(cross(gap, u), normal) / area_sq;
  // From the point on the second line, so that an error in `t` slides both points along together.
  const vec3 reached = gap + t * v;
  const double s = dot(reached, u) / uu;
  return {s, t, squared_norm(reached - s * u), false};
}

/// Moves a parameter to an end of its segment, and the other parameter to the point nearest to that end.
template <class Point>
double pin_to_end(double& pinned, const Point& start, const Point& end, double& other, const Point& other_start,
                  const Point& other_end) {
  // Call this only for a parameter at or beyond an end: 0.3 would go to 1.
  pinned = pinned <= 0 ? 0 : 1;
  const auto [nearest, dist2] = point_segment_dist2(other_start, other_end, pinned == 0 ? start : end);
  other = nearest;
  return dist2;
}

/// A tolerance as one segment sees it.
struct segment_slack {
  // With a value of 0.1 and a length of 2, a relative tolerance allows 0.1 in the parameter and
  // 0.04 in `dist2`, an absolute one 0.05 and 0.01. The absolute form needs a length above zero.
  segment_slack(length_tolerance tolerance, double squared_length)
      : parameter(tolerance.relative ? tolerance.value : tolerance.value / std::sqrt(squared_length)),
        dist2(tolerance.value * tolerance.value * (tolerance.relative ? squared_length : 1)) {}

  bool admits(double at, double miss2) const { return miss2 <= dist2 && -parameter <= at && at <= 1 + parameter; }

  double parameter, dist2;
};

template <class Point>
segment_intersection<Point> edge_intersection(std::span<const Point> points, const edge& ab, const edge& cd,
                                              length_tolerance tolerance) {
  const bool shares_a = has_node(cd, ab[0]), shares_b = has_node(cd, ab[1]);
  if (shares_a && shares_b) return {.s = 0, .t = 0, .point = points[ab[0]], .dist2 = 0};
  auto found = intersect_segments(points[ab[0]], points[ab[1]], points[cd[0]], points[cd[1]], tolerance);
  // Edges with one common node meet there anyway, so that contact is no hit. Running along each
  // other still is.
  if (found.hit() && !found.overlap && (shares_a || shares_b)) found.hits_ab = found.hits_cd = false;
  return found;
}

}  // namespace

template <class Point>
segment_projection point_segment_dist2(const Point& a, const Point& b, const Point& p) {
  const Point ab = b - a, from_a = p - a, from_b = p - b;
  const double to_a = squared_norm(from_a), to_b = squared_norm(from_b), length = squared_norm(ab);
  // Measured from the nearer end, for accuracy on a long segment.
  const bool near_b = to_b < to_a;
  // Both forms are dot(b - a, p - a). For a = (0, 0), b = (10, 0), p = (9, 2), end b is nearer:
  // -10 + 100 = 90, so the parameter is 0.9 and the squared distance 400 / 100 = 4.
  const double along = near_b ? dot(ab, from_b) + length : dot(ab, from_a);
  if (0 < along && along < length) return {along / length, squared_cross(ab, near_b ? from_b : from_a) / length};
  // A segment of zero length ends here with parameter 0.
  return along > 0 ? segment_projection{1, to_b} : segment_projection{0, to_a};
}

template <class Point>
line_crossing line_line_params(const Point& a, const Point& b, const Point& c, const Point& d) {
  // The lines are based at the two closest ends, for accuracy.
  const double ac = squared_norm(c - a), ad = squared_norm(d - a), bc = squared_norm(c - b), bd = squared_norm(d - b);
  // The comparisons are strict, so a tie selects b and d. That can cost accuracy only, as every
  // choice describes the same two lines.
  const bool at_ac = ac < std::min({ad, bc, bd}), at_ad = ad < std::min({ac, bc, bd}),
             at_bc = bc < std::min({ac, ad, bd});
  const bool from_a = at_ac || at_ad, from_c = at_ac || at_bc;

  line_crossing crossing = crossing_of(line_pair<Point>{b - a, d - c, (from_c ? c : d) - (from_a ? a : b)});
  if (crossing.parallel) return crossing;
  // A parameter counted from b is one less than from a: -0.25 becomes 0.75. Parallel lines have
  // returned before this shift, which keeps `no_parameter` intact.
  if (!from_a) crossing.s += 1;
  if (!from_c) crossing.t += 1;
  return crossing;
}

template <class Point>
segment_intersection<Point> intersect_segments(const Point& a, const Point& b, const Point& c, const Point& d,
                                               length_tolerance tolerance) {
  const double ab_sq = squared_norm(b - a), cd_sq = squared_norm(d - c);
  // Must come before the slacks, which divide an absolute tolerance by the length.
  if (!tolerance.relative && (ab_sq == 0 || cd_sq == 0)) return {.point = a};
  const segment_slack on_ab(tolerance, ab_sq), on_cd(tolerance, cd_sq);

  auto [s, t, dist2, parallel] = line_line_params(a, b, c, d);
  if (s < 0 || s > 1) dist2 = pin_to_end(s, a, b, t, c, d);
  // The ends are included because the step above may have clamped `t` to one. For a = (0, 0), b =
  // (4, 0), c = (1, 1), d = (3, 2), `s` goes from -0.25 to 0, which gives `t` = 0 and `dist2` = 2;
  // projecting c back gives `s` = 0.25 and `dist2` = 1.
  if (t <= 0 || t >= 1) dist2 = pin_to_end(t, c, d, s, a, b);
  segment_intersection<Point> found{s, t, a + s * (b - a), dist2, on_ab.admits(s, dist2), on_cd.admits(t, dist2)};
  if (!parallel || !found.hit()) return found;

  double first = point_segment_dist2(a, b, c).t, last = point_segment_dist2(a, b, d).t;
  if (first > last) std::swap(first, last);
  // The shared stretch must be longer than the tolerance, so collinear segments that meet end to
  // end do not overlap. The reported point is where the stretch starts along ab.
  found.overlap = first < 1 - on_ab.parameter && last > on_ab.parameter && last - first > on_ab.parameter;
  found.s = first;
  found.point = a + first * (b - a);
  found.t = point_segment_dist2(c, d, found.point).t;
  return found;
}

segment_intersection<vec3> intersect_edges(point_span points, const edge& ab, const edge& cd,
                                           length_tolerance tolerance) {
  return edge_intersection(points, ab, cd, tolerance);
}

segment_intersection<vec2> intersect_edges(std::span<const vec2> points, const edge& ab, const edge& cd,
                                           length_tolerance tolerance) {
  return edge_intersection(points, ab, cd, tolerance);
}

closest_points closest_points_segments(const vec3& a, const vec3& b, const vec3& c, const vec3& d) {
  auto [s, t, dist2, parallel] = line_line_params(a, b, c, d);
  if (s < 0 || s > 1) dist2 = pin_to_end(s, a, b, t, c, d);
  if (t < 0 || t > 1) dist2 = pin_to_end(t, c, d, s, a, b);
  return {s, t, a + s * (b - a), dist2};
}

// The template bodies are in this source file, so other sources can link only to the point types
// instantiated here.
template segment_projection point_segment_dist2(const vec2&, const vec2&, const vec2&);
template segment_projection point_segment_dist2(const vec3&, const vec3&, const vec3&);
template line_crossing line_line_params(const vec2&, const vec2&, const vec2&, const vec2&);
template line_crossing line_line_params(const vec3&, const vec3&, const vec3&, const vec3&);
template segment_intersection<vec2> intersect_segments(const vec2&, const vec2&, const vec2&, const vec2&,
                                                       length_tolerance);
template segment_intersection<vec3> intersect_segments(const vec3&, const vec3&, const vec3&, const vec3&,
                                                       length_tolerance);

}  // namespace quor::brickwork
