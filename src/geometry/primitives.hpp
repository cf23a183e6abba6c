// Areas, volumes, centroids and boxes. Orientations are those of shapes.hpp: a valid element has a positive volume.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <utility>

#include "geometry/shapes.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

/// The corners of one element, in its local order.
using pyramid_points = std::array<vec3, 5>;
using wedge_points = std::array<vec3, 6>;
using hex_points = std::array<vec3, 8>;

/// The points of the first `Count` nodes of a record.
template <std::size_t Count, class Record>
constexpr std::array<vec3, Count> corners_of(point_span points, const Record& nodes) {
  return [&]<std::size_t... K>(std::index_sequence<K...>) { return std::array<vec3, Count>{points[nodes[K]]...}; }
  (std::make_index_sequence<Count>{});
}

constexpr double det3(const vec3& a, const vec3& b, const vec3& c) { return dot(a, cross(b, c)); }

/// The unit vector along `a`. A zero vector stays zero.
inline vec3 normalised(const vec3& a) {
  const double length = norm(a);
  return length > 0 ? a / length : a;
}

constexpr double node_dist2(point_span points, node_id a, node_id b) { return squared_distance(points[a], points[b]); }

// ---- Triangles and quadrangles

/// Twice the area vector, right-handed for (p0, p1, p2). It is formed with the shortest side, for thin triangles' sake.
constexpr vec3 triangle_normal(const vec3& p0, const vec3& p1, const vec3& p2) {
  const vec3 a = p0 - p2, b = p1 - p2, c = p1 - p0;
  return cross(a, squared_norm(c) <= std::min(squared_norm(a), squared_norm(b)) ? c : b);
}
constexpr vec3 triangle_normal(point_span points, const triangle& t) {
  return triangle_normal(points[t[0]], points[t[1]], points[t[2]]);
}

/// Twice the area vector of a triangle, or the cross product of the diagonals of a quadrangle.
constexpr vec3 face_normal(point_span points, const face& f) {
  if (is_triangle(f)) return triangle_normal(points, as_triangle(f));
  return cross(points[f[2]] - points[f[0]], points[f[3]] - points[f[1]]);
}

struct triangle_measures {
  double area2;                      ///< Twice the area.
  double longest, middle, shortest;  ///< The lengths of the sides.
};

/// Measures the triangle spanned by `a` and `b` with the stable form of Heron's formula.
triangle_measures triangle_area2_heron(const vec3& a, const vec3& b);

/// Twice the area.
inline double triangle_area2(const vec3& p0, const vec3& p1, const vec3& p2) {
  return triangle_area2_heron(p0 - p2, p1 - p2).area2;
}
inline double triangle_area2(point_span points, const triangle& t) {
  return triangle_area2(points[t[0]], points[t[1]], points[t[2]]);
}

/// Twice the area of the larger of the two triangulations.
double quad_area2(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3);

/// `triangle_area2` or `quad_area2`.
double face_area2(point_span points, const face& f);

/// The squared lengths of the sides; side k lies opposite node k.
constexpr std::array<double, 3> triangle_edge_sq(point_span points, const triangle& t) {
  return {node_dist2(points, t[1], t[2]), node_dist2(points, t[2], t[0]), node_dist2(points, t[0], t[1])};
}

struct triangle_side {
  unsigned index;
  double squared_length;
};

/// The lowest index wins a tie.
triangle_side shortest_triangle_edge(point_span points, const triangle& t);

// ---- Six times the signed volume. Exact for plane faces; a warped quadrangle is measured along one diagonal.

constexpr double tet_volume6(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3) {
  return det3(p0 - p3, p1 - p3, p2 - p3);
}
constexpr double tet_volume6(point_span points, const tet& t) {
  return tet_volume6(points[t[0]], points[t[1]], points[t[2]], points[t[3]]);
}
double pyramid_volume6(const pyramid_points& p);
double wedge_volume6(const wedge_points& p);
double hex_volume6(const hex_points& p);

constexpr double element_volume6(point_span points, const tet& t) { return tet_volume6(points, t); }
double element_volume6(point_span points, const element& e);

/// The signed volume itself.
double volume(point_span points, const solid auto& e) { return element_volume6(points, e) / 6; }

// ---- Centroids

constexpr vec3 triangle_centroid(const vec3& p0, const vec3& p1, const vec3& p2) { return (p0 + p1 + p2) * (1.0 / 3); }
constexpr vec3 triangle_centroid(point_span points, const triangle& t) {
  return triangle_centroid(points[t[0]], points[t[1]], points[t[2]]);
}

/// The mean of one or more points.
constexpr vec3 centroid(point_span corners) {
  vec3 sum = corners.front();
  for (const vec3& p : corners.subspan(1)) sum += p;
  return sum * (1.0 / count_of(corners));
}

/// The mean of one or more nodes: `centroid(points, nodes_of(record))`.
constexpr vec3 centroid(point_span points, id_span nodes) {
  vec3 sum = points[nodes.front()];
  for (node_id n : nodes.subspan(1)) sum += points[n];
  return sum * (1.0 / count_of(nodes));
}

// ---- Boxes

/// An axis-aligned box. It starts inside out, so that it holds nothing.
struct bounding_box {
  static constexpr double huge = std::numeric_limits<double>::max();
  vec3 low{huge, huge, huge}, high{-huge, -huge, -huge};

  constexpr void include(const vec3& p) {
    low = lower_corner(low, p);
    high = upper_corner(high, p);
  }

  constexpr vec3 centre() const { return midpoint(low, high); }
  constexpr double smallest_extent() const { return std::min({high.x - low.x, high.y - low.y, high.z - low.z}); }
  constexpr double largest_extent() const { return std::max({high.x - low.x, high.y - low.y, high.z - low.z}); }

  /// The cube with the same centre.
  constexpr bounding_box cube_around(double half_side) const {
    const vec3 half{half_side, half_side, half_side};
    return {centre() - half, centre() + half};
  }
};

bounding_box node_box(point_span points, id_span nodes);

}  // namespace quor::brickwork
