// Distances and intersections of points, lines and segments. The parameter s runs along ab, and t along cd.
#pragma once

#include <limits>

#include "geometry/shapes.hpp"
#include "geometry/vec2.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

/// Stands for a parameter or a distance that does not exist, as where parallel lines would cross.
inline constexpr double no_parameter = std::numeric_limits<double>::max();

/// A distance, or a fraction of a segment's length.
struct length_tolerance {
  double value = 0;
  bool relative = false;
};
constexpr length_tolerance absolute_tolerance(double length) { return {length, false}; }
constexpr length_tolerance relative_tolerance(double fraction) { return {fraction, true}; }

struct segment_projection {
  double t;  ///< Of the nearest point, in [0, 1].
  double dist2;
};

/// The point of the segment ab that is nearest to `p`. `Point` is `vec3` or `vec2`, here and below.
template <class Point>
segment_projection point_segment_dist2(const Point& a, const Point& b, const Point& p);

struct line_crossing {
  double s, t;  ///< Of the closest points; `no_parameter` for parallel lines.
  double dist2;
  bool parallel;
};

template <class Point>
line_crossing line_line_params(const Point& a, const Point& b, const Point& c, const Point& d);

template <class Point>
struct segment_intersection {
  double s = no_parameter, t = no_parameter;
  Point point;  ///< On ab, at `s`. Of parallel segments that meet, it starts the common stretch.
  double dist2 = no_parameter;
  bool hits_ab = false, hits_cd = false;  ///< They meet, within the tolerance of this segment.
  bool overlap = false;                   ///< They share a stretch longer than the tolerance.

  constexpr bool hit() const { return hits_ab && hits_cd; }
};

/// With an absolute tolerance, a segment of no length meets nothing.
template <class Point>
segment_intersection<Point> intersect_segments(const Point& a, const Point& b, const Point& c, const Point& d,
                                               length_tolerance tolerance);

/// As `intersect_segments`, but an edge does not hit itself, nor one that it only meets at a common node.
segment_intersection<vec3> intersect_edges(point_span points, const edge& ab, const edge& cd,
                                           length_tolerance tolerance);
segment_intersection<vec2> intersect_edges(std::span<const vec2> points, const edge& ab, const edge& cd,
                                           length_tolerance tolerance);

struct closest_points {
  double s, t;
  vec3 point;  ///< On ab, at `s`.
  double dist2;
};

/// The closest points of the two lines, brought back to the segments. Where the lines are closest beyond an end of ab,
/// or parallel, that end (or b) is taken with its nearest point of cd, so the distance may exceed the least one.
closest_points closest_points_segments(const vec3& a, const vec3& b, const vec3& c, const vec3& d);
inline closest_points closest_points_edges(point_span points, const edge& ab, const edge& cd) {
  return closest_points_segments(points[ab[0]], points[ab[1]], points[cd[0]], points[cd[1]]);
}

}  // namespace quor::brickwork
