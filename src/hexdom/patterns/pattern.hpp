// The local transformations of a mixed mesh, and the rules under which they are applied.
#pragma once

#include <compare>
#include <cstdint>

#include "core/ids.hpp"

namespace quor::brickwork {

enum class pattern : std::uint8_t {
  // Clearing the way for the merges.
  remove_flat_tet,
  turn_pyramid,
  turn_pyramid_pair,
  split_pyramid,
  split_wedge,
  // Merging elements on the same nodes.
  pyramid_of_tets,
  wedge_of_pyramid_and_tet,
  hex_of_wedges,
  wedge_of_tets,
  hex_of_tets,
  hex_of_pyramids,
  hex_of_pyramids_and_tets,
  // Merging the elements around inner nodes, which disappear.
  wedge_around_node,
  hex_around_node,
  capped_hex_around_node,
  hex_around_edge,
};
inline constexpr unsigned pattern_count = static_cast<unsigned>(pattern::hex_around_edge) + 1;

constexpr bool removes_nodes(pattern p) { return p >= pattern::wedge_around_node; }

/// Whether the pattern cuts a quadrangle into two triangles, which a merge could then undo.
constexpr bool opens_quads(pattern p) {
  return p == pattern::turn_pyramid || p == pattern::split_pyramid || p == pattern::split_wedge;
}

/// A place at which a pattern may fit.
struct pattern_candidate {
  element_id anchor;  ///< The element from which the pattern finds the others.
  pattern code;
  std::uint8_t side = 0;  ///< Local faces of the anchor, for the patterns that need them.
  std::uint8_t other_side = 0;
  std::uint8_t variant = 0;  ///< Which of its ways the pattern takes. Scoring chooses it.

  friend constexpr auto operator<=>(const pattern_candidate&, const pattern_candidate&) = default;
};

struct pattern_settings {
  bool remove_nodes = true;        ///< Allows the patterns that remove an inner node, when the others are allowed.
  bool transform_elements = true;  ///< Allows the others; without it only those that remove a node are left.
  bool conformal = true;           ///< No pattern may leave a quadrangle against two triangles.
  /// A quadrangle left against two triangles must be nearly flat, because the mesh will keep it so: read as one
  /// face, a bent quadrangle would take space from the elements behind its halves, or leave a gap.
  bool flat_split_quads = false;
  double matched_face_gain = 2;  ///< The worth of a quadrangle that meets a quadrangle, or the boundary.
  double hard_face_gain = 4;     ///< The same, when it is a hard face.
  double min_quality = 0.01;
  double min_quality_ratio = 1e-12;  ///< Of the worst new element to the worst old one.
  double gain_threshold = 1.01;      ///< A pattern must gain more than this.
  id_type operation_limit = no_id;

  constexpr bool enables(pattern p) const {
    // Without the other transformations the node removals stay allowed, whatever `remove_nodes` says.
    if (removes_nodes(p)) return remove_nodes || !transform_elements;
    return transform_elements && !(conformal && opens_quads(p));
  }
};

}  // namespace quor::brickwork
