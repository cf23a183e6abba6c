/*
 * Finds which element still fits between a front face and its tops once some of the tops have
 * merged. The tops that are not base nodes are counted, that count and the kind of base pick a
 * shape, a builder proposes it, and the caller's checks for the shape have the last word. A
 * refusal at any stage gives none.
 */
#include "layers/rebuild_candidate.hpp"

#include "core/id_lists.hpp"
#include "layers/builders/candidate_shapes.hpp"

namespace quor::brickwork {
namespace {

using maybe_shaped = std::optional<shaped_element>;

/// The distinct tops that are not nodes of the base.
static_vector<node_id, 4> raised_nodes(const face& base, const face& tops) {
  static_vector<node_id, 4> raised;
  for (node_id top : tops)
    if (top != no_id && !has_node(base, top) && !contains(raised, top)) raised.push_back(top);
  return raised;
}

/// The top face has shrunk to a ridge, or come down on one side of the base.
maybe_shaped rebuild_w6_on_quad(point_span points, const face& base, const face& tops) {
  if (is_triangle(tops)) return std::nullopt;
  // Tops (8, 9, 9, 8) have closed to a ridge and are built with side 0, tops (8, 8, 9, 9) with
  // side 1.
  if (tops[0] == tops[3] && tops[1] == tops[2]) return quality_w6_candidate_quad(points, base, tops, 0);
  if (tops[0] == tops[1] && tops[3] == tops[2]) return quality_w6_candidate_quad(points, base, tops, 1);
  for (unsigned side = 0; side < 4; ++side) {
    // Base (0, 1, 2, 3) and tops (0, 1, 6, 7) share side 0. Both faces must run along the shared
    // side in the same direction, or the tops make no wedge here.
    const edge shared = face_side(base, side);
    if (const auto k = face_edge_index(tops, shared))
      return face_side(tops, *k) == shared ? quality_w6_candidate_quad(points, base, tops, side) : std::nullopt;
  }
  return std::nullopt;
}

maybe_shaped rebuild_p5_on_triangle(point_span points, const face& base, const face& tops) {
  if (!is_triangle(tops)) return std::nullopt;
  for (unsigned corner = 0; corner < 3; ++corner)
    if (has_node(tops, base[corner])) return quality_p5_candidate_tri(points, base, tops, corner);
  // Reached by tops such as (6, 6, 7), which have two raised nodes but none of the base.
  return std::nullopt;
}

maybe_shaped reshape(point_span points, const face& base, const face& tops) {
  const auto raised = raised_nodes(base, tops);
  if (is_triangle(base)) {
    if (raised.size() == 3) return quality_w6_candidate_tri(points, base, tops);
    if (raised.size() == 2) return rebuild_p5_on_triangle(points, base, tops);
    if (raised.size() == 1) return quality_t4_candidate(points, base, raised[0]);
  } else {
    if (raised.size() == 4) return quality_h8_candidate(points, base, tops);
    if (raised.size() == 2) return rebuild_w6_on_quad(points, base, tops);
    if (raised.size() == 1) return quality_p5_candidate_quad(points, base, raised[0]);
  }
  // No raised node at all, or three above a quadrangle, fits none of the shapes.
  return std::nullopt;
}

bool passes(const candidate_checks& checks, const element& e) {
  switch (shape_of(e)) {
    case shape::H8: return checks.check_h8_candidate(e);
    case shape::W6: return checks.check_w6_candidate(e);
    case shape::P5: return checks.check_p5_candidate(e);
    case shape::T4: break;
  }
  // A T4 has no check of its own and passes.
  return true;
}

}  // namespace

std::optional<element> rebuild_candidate(point_span points, const face& base, const face& tops,
                                         const candidate_checks& checks) {
  const maybe_shaped rebuilt = reshape(points, base, tops);
  if (!rebuilt || !passes(checks, rebuilt->nodes)) return std::nullopt;
  return rebuilt->nodes;
}

}  // namespace quor::brickwork
