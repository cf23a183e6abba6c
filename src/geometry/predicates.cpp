/*
 * Places points in triangles and tetrahedra by their signed distances to the sides, and intersects
 * segments with a triangle or its plane. For a segment against a triangle, the tolerance becomes
 * both a distance and a slack in the segment's parameter; hit_test then picks the segment's point
 * at the plane, locates it in the face, and turns to the sides where the face does not settle the
 * matter. These stages hand their results on through found_, so their order matters.
 */
#include "geometry/predicates.hpp"

#include <algorithm>
#include <cmath>

namespace quor::brickwork {
namespace {

constexpr double inv_sqrt2 = 0.7071067811865476;
constexpr double inv_sqrt3 = 0.5773502691896257;

/// A segment whose angle with a plane has a smaller squared sine is parallel to it.
constexpr double parallel_sine_sq = 1e-24;

/// In weights or in parameters: what tells a shared stretch from a touch.
constexpr double coplanar_margin = 1e-12;

/// From the signed distances to the sides, positive inside. The first side wins a tie.
template <std::size_t Sides>
location most_violated(const std::array<double, Sides>& distances, double tolerance) {
  // The cast relies on beyond_0 being 0, which makes the index of a side its location. A distance
  // of exactly -tolerance still counts as inside.
  const auto worst = std::ranges::min_element(distances);
  return *worst < -tolerance ? static_cast<location>(worst - distances.begin()) : location::inside;
}

// The slanted side u + v = 1 needs the factor to become a distance like the other two: from u = v
// = 0.25 it is 0.5 * 0.707 = 0.354 away.
std::array<double, 3> unit_side_distances(double u, double v) { return {u, v, (1 - (u + v)) * inv_sqrt2}; }

bool is_well_inside(const triangle_coords& at) {
  return locate_in_unit_triangle(at.u, at.v, -coplanar_margin) == location::inside;
}

std::array<double, 3> side_lengths_of(point_span points, const triangle& t) {
  const auto squared = triangle_edge_sq(points, t);
  return {std::sqrt(squared[0]), std::sqrt(squared[1]), std::sqrt(squared[2])};
}

class triangle_plane {
public:
  triangle_plane(point_span points, const triangle& t)
      : corners_(corners_of<3>(points, t)), normal_(triangle_normal(points, t)), normal_sq_(squared_norm(normal_)) {}

  double dist2(const vec3& p) const {
    if (normal_sq_ == 0) return 0;
    const double above = height(p);
    // The height carries the normal's length as a factor: 3 above the plane with a normal of
    // length 2 gives 6, and 36 / 4 = 9.
    return above * above / normal_sq_;
  }

  plane_approach approach(const vec3& a, const vec3& b) const {
    if (normal_sq_ == 0) return {no_parameter, 0};
    const double start = height(a), rise = dot(normal_, b - a), end = start + rise;
    // As rise is |normal| * |ab| * sine, this compares squared sines without a root or a division.
    // Equality counts as parallel, so a segment of no length does not reach the division by rise.
    if (rise * rise <= squared_distance(a, b) * parallel_sine_sq * normal_sq_)
      return {no_parameter, std::min(start * start, end * end) / normal_sq_};
    return {-start / rise, 0};
  }

private:
  /// In units of the normal's length; measured from the nearest corner, for accuracy.
  double height(const vec3& p) const {
    const double d0 = squared_distance(p, corners_[0]), d1 = squared_distance(p, corners_[1]),
                 d2 = squared_distance(p, corners_[2]);
    const unsigned nearest = d0 < d1 && d0 < d2 ? 0 : d1 < d0 && d1 < d2 ? 1 : 2;
    return dot(normal_, p - corners_[nearest]);
  }

  std::array<vec3, 3> corners_;
  vec3 normal_;
  double normal_sq_;
};

/// One test of a segment against a triangle: the point nearest to the plane, then the face, then its sides.
class hit_test {
public:
  hit_test(point_span points, const triangle& t, const vec3& a, const vec3& b, double reach)
      : points_(points), triangle_(t), a_(a), b_(b), reach_(reach) {}

  triangle_hit run(double parameter_slack) {
    if (!reaches_plane()) return found_;
    const triangle_coords at = triangle_local_coords(points_, triangle_, found_.point);
    found_.u = at.u;
    found_.v = at.v;
    const location where = locate_in_triangle_scaled(at, side_lengths_of(points_, triangle_), reach_);
    // A triangle without a normal passes reaches_plane, since its distance is taken as 0, and ends
    // here as no hit.
    if (where == location::undefined) return found_;
    found_.hit = where == location::inside;
    // The parameter is already clamped to [0, 1]. With no slack, a segment that only touches the
    // face with an end is a hit but not within.
    found_.within = found_.hit && -parameter_slack < found_.t && found_.t < 1 + parameter_slack;

    if (found_.hit && locate_in_unit_triangle(at.u, at.v, 0) == location::inside) {
      found_.coplanar = found_.parallel && is_well_inside(at);
      if (found_.parallel && !found_.coplanar) meet_sides();
    } else if (reach_ >= 0 || found_.parallel) {
      // A negative reach asks for a margin inside the face, which meeting a side cannot give, so
      // only a parallel segment still tries the sides then.
      meet_sides();
    }
    return found_;
  }

private:
  bool reaches_plane() {
    const triangle_plane plane(points_, triangle_);
    const auto [t, dist2] = plane.approach(a_, b_);
    found_ = {.parallel = t == no_parameter, .t = t, .point = a_, .dist2 = dist2};
    if (dist2 > reach_ * reach_) return false;
    if (0 < t && t < 1) {
      found_.point = a_ + t * (b_ - a_);
      return true;
    }
    // A crossing beyond an end is replaced by that end, t = 1.2 by b and t = -0.3 by a, and the
    // distance is measured again from there. A parallel segment starts from a.
    const bool at_b = !found_.parallel && t >= 1;
    found_.t = at_b ? 1 : 0;
    found_.point = at_b ? b_ : a_;
    found_.dist2 = plane.dist2(found_.point);
    return found_.dist2 <= reach_ * reach_;
  }

  /// Decides by the sides that the segment may pass, and keeps the first one that it meets.
  void meet_sides() {
    // Computed before the loop, which overwrites found_.u and found_.v.
    const auto inward = unit_side_distances(found_.u, found_.v);
    // These starting values mean no hit, as 2 <= -1 is false. Sides met at 0.2 and 0.7 leave first
    // = 0.2 and last = 0.7.
    double first = 2, last = -1, miss2 = no_parameter;
    for (unsigned k = 0; k < 3; ++k) {
      if (inward[k] >= 0 && !found_.parallel) continue;
      const auto [from, to] = face_side(triangle_, k);
      const auto side = intersect_segments(a_, b_, points_[from], points_[to], absolute_tolerance(reach_));
      if (!side.hit()) continue;
      found_.coplanar |= side.overlap;
      last = std::max(last, side.s);
      if (side.s >= first) continue;
      found_.t = first = side.s;
      found_.dist2 = miss2 = std::min(miss2, side.dist2);
      found_.point = side.point;
      // The side's parameter becomes weights, with nodes running 1 to 2, 2 to 0 and 0 to 1 for k =
      // 0, 1, 2. On side 2, t = 0.25 gives u = 0.75 and v = 0.25.
      found_.u = k == 0 ? 0 : k == 1 ? side.t : 1 - side.t;
      found_.v = k == 0 ? 1 - side.t : k == 1 ? 0 : side.t;
    }
    found_.hit = found_.within = first <= last;
    // A segment that starts inside and leaves through one side has first equal to last, so the
    // ends must be checked as well.
    if (found_.hit && found_.parallel && !found_.coplanar)
      found_.coplanar = last - first > coplanar_margin || is_inside(a_) || is_inside(b_);
  }

  bool is_inside(const vec3& p) const { return is_well_inside(triangle_local_coords(points_, triangle_, p)); }

  point_span points_;
  const triangle& triangle_;
  const vec3 &a_, &b_;
  double reach_;  ///< The tolerance as a distance.
  triangle_hit found_;
};

}  // namespace

location locate_in_unit_triangle(double u, double v, double tolerance) {
  return most_violated(unit_side_distances(u, v), tolerance);
}

location locate_in_triangle_scaled(const triangle_coords& coords, const std::array<double, 3>& side_lengths,
                                   double tolerance) {
  const auto [u, v, scale] = coords;
  // Written as a negation so that a NaN scale is undefined too.
  if (!(scale > 0) || std::ranges::min(side_lengths) <= 0) return location::undefined;
  // With scale as twice the area, scale / side length is the height over that side, and the weight
  // times that height is the true distance.
  return most_violated<3>(
      {scale / side_lengths[0] * u, scale / side_lengths[1] * v, scale / side_lengths[2] * (1 - (v + u))}, tolerance);
}

location locate_in_unit_tet(const vec3& weights, double tolerance) {
  const auto [u, v, w] = weights;
  if (u == no_parameter || v == no_parameter || w == no_parameter) return location::undefined;
  return most_violated<4>({u, v, w, (1 - (u + v + w)) * inv_sqrt3}, tolerance);
}

location locate_in_triangle(point_span points, const triangle& t, const vec3& p, double tolerance, measured_in unit) {
  const triangle_coords at = triangle_local_coords(points, t, p);
  if (!(at.scale > 0)) return location::undefined;
  if (unit == measured_in::weights) return locate_in_unit_triangle(at.u, at.v, tolerance);
  return locate_in_triangle_scaled(at, side_lengths_of(points, t), tolerance);
}

double point_plane_dist2(point_span points, const triangle& t, const vec3& p) {
  return triangle_plane(points, t).dist2(p);
}

plane_approach segment_plane_param(point_span points, const triangle& t, const vec3& a, const vec3& b) {
  return triangle_plane(points, t).approach(a, b);
}

std::optional<plane_crossing> segment_plane_point(point_span points, const triangle& t, const vec3& a, const vec3& b) {
  const double at = segment_plane_param(points, t, a, b).t;
  if (at == no_parameter) return std::nullopt;
  return plane_crossing{at, a + at * (b - a)};
}

triangle_hit segment_triangle_hit(point_span points, const triangle& t, const vec3& a, const vec3& b,
                                  length_tolerance tolerance) {
  const double length = distance(a, b);
  // Returns before the division by length below, with t left at no_parameter.
  if (length == 0) return {.point = a};
  // For a length of 4, a relative 0.01 gives a reach of 0.04 and a slack of 0.01, while an
  // absolute 0.02 gives a slack of 0.005.
  if (tolerance.relative) return hit_test(points, t, a, b, tolerance.value * length).run(tolerance.value);
  return hit_test(points, t, a, b, tolerance.value).run(tolerance.value / length);
}

}  // namespace quor::brickwork
