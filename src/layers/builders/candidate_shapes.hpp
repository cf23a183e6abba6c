// The element that a front face makes with the nodes chosen opposite it, its tops.
#pragma once

#include <optional>

#include "geometry/quality.hpp"
#include "geometry/shapes.hpp"

namespace quor::brickwork {

/// The shape quality of a candidate element must exceed this.
inline constexpr double quality_floor = 0.01;

struct shaped_element {
  element nodes;
  double quality;
};

/// Nothing unless the quality exceeds `quality_floor`, as for all the functions below. No node may be missing.
inline std::optional<shaped_element> if_well_shaped(point_span points, const element& e) {
  const double quality = shape_quality(points, e, quality_floor);
  if (!(quality > quality_floor)) return std::nullopt;
  return shaped_element{e, quality};
}

/// Top i stands above corner i.
inline std::optional<shaped_element> quality_h8_candidate(point_span points, const face& base, const face& tops) {
  return if_well_shaped(points, {base[0], base[1], base[2], base[3], tops[0], tops[1], tops[2], tops[3]});
}

/// Top i stands above corner i.
inline std::optional<shaped_element> quality_w6_candidate_tri(point_span points, const face& base, const face& tops) {
  return if_well_shaped(points, wedge_record(base[0], base[1], base[2], tops[0], tops[1], tops[2]));
}

/// A hexahedron whose top face has come down on `side` of the base: only the tops of the two other corners are read.
inline std::optional<shaped_element> quality_w6_candidate_quad(point_span points, const face& base, const face& tops,
                                                               unsigned side) {
  const unsigned next = (side + 1) % 4, opposite = (side + 2) % 4, previous = (side + 3) % 4;
  return if_well_shaped(
      points, wedge_record(base[side], base[previous], tops[previous], base[next], base[opposite], tops[opposite]));
}

inline std::optional<shaped_element> quality_p5_candidate_quad(point_span points, const face& base, node_id apex) {
  return if_well_shaped(points, pyramid_record(base[0], base[1], base[2], base[3], apex));
}

/// The apex is node `corner` of the triangle `base`. The triangle `tops` must hold it too, and the two nodes that
/// follow it there complete the quadrangle.
inline std::optional<shaped_element> quality_p5_candidate_tri(point_span points, const face& base, const face& tops,
                                                              unsigned corner) {
  const auto apex = node_index(tops, base[corner]);
  if (!apex) return std::nullopt;
  return if_well_shaped(points, pyramid_record(base[(corner + 2) % 3], base[(corner + 1) % 3], tops[(*apex + 1) % 3],
                                               tops[(*apex + 2) % 3], base[corner]));
}

inline std::optional<shaped_element> quality_t4_candidate(point_span points, const face& base, node_id apex) {
  return if_well_shaped(points, tet_record(base[1], base[0], base[2], apex));
}

}  // namespace quor::brickwork
