// The shape quality of a solid element: a number in [-1, 1] that does not depend on scale. It is 1 for the regular
// element, and 0 or less for one that is flat, inverted or has a coordinate that is not finite.
//
// Most qualities are computed only to be compared, so each measure takes a `cutoff`. A quality of at least `cutoff` is
// returned exactly. For a lower one the work may stop early, with an upper bound that is itself below `cutoff`:
//
//     if (const double q = shape_quality(points, e, floor); q > floor) ...   // or >=; the same as without the cutoff
#pragma once

#include <span>
#include <vector>

#include "geometry/primitives.hpp"
#include "geometry/surface_quality.hpp"

namespace quor::brickwork {

/// A quality up to this is that of a flat element.
inline constexpr double negligible_quality = 1e-12;

/// No quality is below this, so every one is returned exactly.
inline constexpr double no_cutoff = -1;

/// 2 sqrt(6) times the inradius over the longest edge. Where rounding may dominate, it is the value of least magnitude
/// over all node orders, and 0 if they disagree on the sign.
double quality_t4(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3, double cutoff = no_cutoff);
inline double quality_t4(point_span points, const tet& t, double cutoff = no_cutoff) {
  return quality_t4(points[t[0]], points[t[1]], points[t[2]], points[t[3]], cutoff);
}

/// The quality of the tetrahedron (base, apex): positive when the base turns clockwise seen from the apex.
inline double quality_t4_apex(point_span points, const triangle& base, const vec3& apex, double cutoff = no_cutoff) {
  return quality_t4(points[base[0]], points[base[1]], points[base[2]], apex, cutoff);
}

/// The smallest corner volume over the cube of the edges' quadratic mean, times the flatness of the least flat face.
/// A wedge or hexahedron must also be star-shaped from its centroid.
double quality_p5(const pyramid_points& p, double cutoff = no_cutoff);
double quality_w6(const wedge_points& p, double cutoff = no_cutoff);
double quality_h8(const hex_points& p, double cutoff = no_cutoff);

/// The quality of the pyramid (base, apex): positive when the base turns counter-clockwise seen from the apex.
inline double quality_p5_apex(point_span points, const face& base, const vec3& apex, double cutoff = no_cutoff) {
  return quality_p5({points[base[0]], points[base[1]], points[base[2]], points[base[3]], apex}, cutoff);
}

/// The quality of an element of any shape.
inline double shape_quality(point_span points, const tet& t, double cutoff = no_cutoff) {
  return quality_t4(points, t, cutoff);
}
double shape_quality(point_span points, const element& e, double cutoff = no_cutoff);

/// The quality of the element with these 4, 5, 6 or 8 corners.
double shape_quality(point_span corners, double cutoff = no_cutoff);

/// The smallest quality of a list of elements; 1 if there is none. It stops at the first one below `cutoff`.
double min_quality(point_span points, std::span<const tet> elements, double cutoff = no_cutoff);
double min_quality(point_span points, std::span<const element> elements, double cutoff = no_cutoff);

/// Whether every element has a quality strictly above `threshold`. `qualities` is replaced by their qualities, up to
/// and including the first that fails, for which `threshold` is the cutoff.
bool qualities_above(point_span points, std::span<const tet> elements, double threshold,
                     std::vector<double>& qualities);
bool qualities_above(point_span points, std::span<const element> elements, double threshold,
                     std::vector<double>& qualities);

}  // namespace quor::brickwork
