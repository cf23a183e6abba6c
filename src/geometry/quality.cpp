#include "geometry/quality.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "geometry/quality_terms.hpp"

namespace quor::brickwork {
namespace {

// The regular element of each shape has quality 1.
constexpr double tet_normalisation = 4.898979485566356;      // 2 sqrt(6)
constexpr double pyramid_normalisation = 2.449489742783178;  // sqrt(6), and then 24
constexpr double wedge_normalisation = 31.17691453623979;    // 18 sqrt(3)
constexpr double hex_normalisation = 41.569219381653056;     // 24 sqrt(3)

/// The pyramid's 24 is applied after its sqrt(6), which decides the rounding.
constexpr double pyramid_normalisation_factor = 24;

/// A face whose Gram determinant is this small relative to the product of its squared sides is mostly rounding.
constexpr double thin_face_ratio = 1e-12;

// Below these, rounding may have decided the sign.
constexpr double doubtful_tet_quality = 1e-10;
constexpr double doubtful_pyramid_quality = 4.1569219381653057e-11;

// ---- Tetrahedra

struct tet_estimate {
  double quality;
  bool imprecise;  ///< A face is so thin that its area is mostly rounding.
};

/// From the three edges at one corner.
inline tet_estimate tet_quality(const vec3& a, const vec3& b, const vec3& c) {
  const double aa = dot(a, a), bb = dot(b, b), cc = dot(c, c), ab = dot(a, b), ac = dot(a, c), bc = dot(b, c);
  const double far_ab = (bb - ab) + (aa - ab), far_ac = (aa - ac) + (cc - ac), far_bc = (bb - bc) + (cc - bc);

  bool imprecise = std::min({far_ab, far_ac, far_bc}) <= 0;
  const auto area2 = [&imprecise](double uu, double vv, double uv) {
    const double gram = uu * vv - uv * uv;
    imprecise |= gram < thin_face_ratio * uu * vv;
    return std::sqrt(std::max(gram, 0.0));
  };
  const double surface2 =
      area2(bb, aa, ab) + area2(far_ac, far_ab, (bc - ac) + (aa - ab)) + area2(cc, bb, bc) + area2(cc, aa, ac);
  const double longest = std::sqrt(std::max(std::max({aa, bb, cc}), std::max({far_ab, far_ac, far_bc})));
  return {quality_ratio(det3(a, b, c), longest * surface2, tet_normalisation), imprecise};
}

/// Confirms a doubtful quality in the other node orders of the same orientation.
[[gnu::noinline]] double confirmed_tet_quality(const std::array<vec3, 4>& p, double quality) {
  static constexpr local_index other_orders[11][4] = {{1, 2, 0, 3}, {2, 0, 1, 3}, {2, 1, 3, 0}, {3, 2, 1, 0},
                                                      {1, 3, 2, 0}, {2, 3, 0, 1}, {3, 0, 2, 1}, {0, 2, 3, 1},
                                                      {0, 3, 1, 2}, {1, 0, 3, 2}, {3, 1, 0, 2}};
  for (const auto& [a, b, c, corner] : other_orders) {
    if (std::abs(quality) <= negligible_quality) break;
    const double other = tet_quality(p[a] - p[corner], p[b] - p[corner], p[c] - p[corner]).quality;
    if (other * quality <= 0) return 0;
    if (std::abs(other) < std::abs(quality)) quality = other;
  }
  return quality;
}

// ---- Pyramids

double pyramid_min_corner_det(const pyramid_points& p) {
  const vec3 a = p[0] - p[4], b = p[1] - p[4], c = p[2] - p[4], d = p[3] - p[4];
  return std::min({det3(b, a, d), det3(c, b, a), det3(d, c, b), det3(a, d, c)});
}

double pyramid_quality(const pyramid_points& p) {
  double base = 0, lateral = 0;
  for (unsigned k = 0; k < 4; ++k) {
    base += squared_distance(p[k], p[(k + 1) % 4]);
    lateral += squared_distance(p[k], p[4]);
  }
  const double weighted = base + 2 * lateral;
  return quality_ratio(pyramid_min_corner_det(p), std::sqrt(weighted) * weighted, pyramid_normalisation,
                       pyramid_normalisation_factor);
}

/// The worst of the four tetrahedra on the corners of the base.
double pyramid_quality_fallback(const pyramid_points& p) {
  double worst = 1;
  for (unsigned k = 0; k < 4 && worst > negligible_quality; ++k)
    worst = std::min(worst, quality_t4(p[k], p[(k + 2) % 4], p[(k + 1) % 4], p[4]));
  return worst;
}

// ---- Wedges and hexahedra. The shape is a template argument so that the loops over its table unroll.

template <shape Shape>
using corner_points = std::array<vec3, table_of(Shape).node_count>;

template <shape Shape>
double sum_edge_sq(const corner_points<Shape>& p) {
  constexpr const shape_table& table = table_of(Shape);
  double sum = 0;
#pragma GCC unroll 12
  for (unsigned k = 0; k < table.edge_count; ++k) {
    const auto [from, to] = table.edges_and_diagonals[k];
    sum += squared_distance(p[from], p[to]);
  }
  return sum;
}

/// Whether the corner determinant of node `f[j]` can take the normal of face `f` there. It can where the face turns
/// from the node's third neighbour to its second: det3(a, b, c) is dot(a, cross(b, c)), and the normal is then
/// cross(-c, b), which is cross(b, c) to the last bit.
constexpr bool spans_corner_det(const shape_table& table, const local_list& f, unsigned j) {
  const local_list& next = table.node_neighbours[f[j]];
  return f.size() == 4 && f[(j + 1) % 4] == next[1] && f[(j + 3) % 4] == next[2];
}

/// Every corner finds its determinant in one quadrangle.
constexpr bool corner_dets_have_faces(const shape_table& table) {
  std::array<unsigned, 8> found{};
  for (const local_list& f : table.faces)
    for (unsigned j = 0; j < f.size(); ++j) found[f[j]] += spans_corner_det(table, f, j);
  return std::all_of(found.begin(), found.begin() + table.node_count, [](unsigned count) { return count == 1; });
}
static_assert(corner_dets_have_faces(table_of(shape::W6)) && corner_dets_have_faces(table_of(shape::H8)));

template <shape Shape>
struct face_survey {
  double fold_cosine = 1;  ///< Of the least flat face.
  /// The smallest tetrahedron between the centroid and a corner of a face, as six times its volume.
  double clearance = std::numeric_limits<double>::infinity();
  /// At each corner, det3 of the edges to its neighbours.
  std::array<double, table_of(Shape).node_count> corner_dets{};

  double min_corner_det() const {
    double smallest = std::numeric_limits<double>::infinity();
    for (double det : corner_dets) smallest = std::min(smallest, det);
    return smallest;
  }
};

template <shape Shape>
face_survey<Shape> survey_faces(const corner_points<Shape>& p, const vec3& centre) {
  constexpr const shape_table& table = table_of(Shape);
  constexpr unsigned faces = table.faces.size();
  face_survey<Shape> survey;
#pragma GCC unroll 6
  for (unsigned k = 0; k < faces; ++k) {
    const local_list& f = table.faces[k];
    if (f.size() == 3) {
      survey.clearance = std::min(survey.clearance, tet_volume6(p[f[2]], p[f[1]], p[f[0]], centre));
      continue;
    }
    const corner_normals n = quad_corner_normals(p[f[0]], p[f[1]], p[f[2]], p[f[3]]);
#pragma GCC unroll 4
    for (unsigned j = 0; j < 4; ++j)
      if (spans_corner_det(table, f, j))
        survey.corner_dets[f[j]] = dot(p[table.node_neighbours[f[j]][0]] - p[f[j]], n[j]);
    // Node 0 lies in the triangles of corners 3, 0 and 1.
    const vec3 inward = centre - p[f[0]];
    const double clearance =
        std::min({dot(n[3], inward), dot(n[0], inward), dot(n[1], inward), dot(n[2], centre - p[f[2]])});
    survey.clearance = std::min(survey.clearance, clearance);
    survey.fold_cosine = std::min(survey.fold_cosine, fold_cosine(n));
  }
  return survey;
}

/// The worst of the tetrahedra and pyramids that join the faces to the centroid.
double star_quality(const shape_table& table, point_span p, const vec3& centre) {
  double worst = 1;
  for (const local_list& f : table.faces) {
    worst = std::min(worst, f.size() == 3 ? quality_t4(p[f[2]], p[f[1]], p[f[0]], centre)
                                          : quality_p5({p[f[0]], p[f[1]], p[f[2]], p[f[3]], centre}));
    if (worst <= negligible_quality) break;
  }
  return worst;
}

template <shape Shape>
double prism_quality(const corner_points<Shape>& p, double normalisation, double cutoff) {
  const double squared_edges = sum_edge_sq<Shape>(p);
  const double size = squared_edges * std::sqrt(squared_edges);
  const vec3 centre = centroid(p);
  const face_survey faces = survey_faces<Shape>(p, centre);
  const double corner_quality = quality_ratio(faces.min_corner_det(), size, normalisation);
  if (corner_quality <= negligible_quality || corner_quality < cutoff) return corner_quality;

  const double flatness = flatness_of_fold(faces.fold_cosine);

  // No two points of the element are farther apart than sqrt(3 squared_edges), so every piece of the star has a quality
  // of at least clearance / size * flatness / 5. That settles nearly every element without measuring the pieces.
  constexpr double safe_margin = 1e-9;
  if (faces.clearance * flatness <= safe_margin * size) {
    const double star = star_quality(table_of(Shape), p, centre);
    if (star < negligible_quality) return star;
  }
  return corner_quality * flatness;
}

// ---- Lists

template <solid Element>
double min_quality_of(point_span points, std::span<const Element> elements, double cutoff) {
  double worst = 1;
  for (const Element& e : elements) {
    worst = std::min(worst, shape_quality(points, e, cutoff));
    if (worst < cutoff) break;
  }
  return worst;
}

template <solid Element>
bool all_above(point_span points, std::span<const Element> elements, double threshold, std::vector<double>& qualities) {
  qualities.clear();
  for (const Element& e : elements) {
    qualities.push_back(shape_quality(points, e, threshold));
    if (qualities.back() <= threshold) return false;
  }
  return true;
}

}  // namespace

double quality_t4(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3, double cutoff) {
  const vec3 a = p0 - p3, b = p1 - p3, c = p2 - p3;
  if (cutoff > 0 && det3(a, b, c) <= 0) return 0;
  const auto [quality, imprecise] = tet_quality(a, b, c);
  if (!imprecise && std::abs(quality) >= doubtful_tet_quality) return quality;
  return confirmed_tet_quality({p0, p1, p2, p3}, quality);
}

double quality_p5(const pyramid_points& p, double cutoff) {
  const double corner_quality = pyramid_quality(p);
  if (corner_quality <= negligible_quality || corner_quality < cutoff) return corner_quality;
  if (corner_quality < doubtful_pyramid_quality)
    if (const double split = pyramid_quality_fallback(p); split < negligible_quality) return split;
  return corner_quality * quad_flatness(p[0], p[1], p[2], p[3]);
}

double quality_w6(const wedge_points& p, double cutoff) {
  return prism_quality<shape::W6>(p, wedge_normalisation, cutoff);
}

double quality_h8(const hex_points& p, double cutoff) { return prism_quality<shape::H8>(p, hex_normalisation, cutoff); }

double shape_quality(point_span points, const element& e, double cutoff) {
  switch (shape_of(e)) {
    case shape::T4: return quality_t4(points, as_tet(e), cutoff);
    case shape::P5: return quality_p5(corners_of<5>(points, e), cutoff);
    case shape::W6: return quality_w6(corners_of<6>(points, e), cutoff);
    default: return quality_h8(corners_of<8>(points, e), cutoff);
  }
}

double shape_quality(point_span corners, double cutoff) {
  element in_order{0, 1, 2, 3, 4, 5, 6, 7};
  assert(corners.size() >= 4 && corners.size() <= 8 && corners.size() != 7);
  if (corners.size() < in_order.size()) in_order[corners.size()] = no_id;
  return shape_quality(corners, in_order, cutoff);
}

double min_quality(point_span points, std::span<const tet> elements, double cutoff) {
  return min_quality_of(points, elements, cutoff);
}

double min_quality(point_span points, std::span<const element> elements, double cutoff) {
  return min_quality_of(points, elements, cutoff);
}

bool qualities_above(point_span points, std::span<const tet> elements, double threshold,
                     std::vector<double>& qualities) {
  return all_above(points, elements, threshold, qualities);
}

bool qualities_above(point_span points, std::span<const element> elements, double threshold,
                     std::vector<double>& qualities) {
  return all_above(points, elements, threshold, qualities);
}

}  // namespace quor::brickwork
