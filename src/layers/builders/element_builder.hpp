// The six ways of putting an element on a face of the front.
#pragma once

#include <optional>

#include "layers/builders/candidate_search.hpp"

namespace quor::brickwork {

/// What the builders of one layer share. Only the search remembers anything from one build to the next.
struct element_builder {
  explicit element_builder(const layer_site& site) : search(site) {}

  /// Fills and weighs a pool above each corner of the base, for a hexahedron or a wedge.
  void fill_corner_pools(const base_face& base);
  /// Fills and weighs a pool above each side of a quadrangle, for the two apexes of a wedge.
  void fill_side_pools(const base_face& base);

  candidate_search search;
  top_pools pools;
  id_list near_nodes;  ///< Those near any of the pools, each once.

  top_pools open_pools;    ///< What a choice of tops has left of `pools`.
  candidate_pool scratch;  ///< For an apex, or for weighing one candidate.
};

// Each builder gives an element whose quality exceeds `quality_floor`, or else leaves the kernel's nodes as they were.
// A quadrangular base must have passed `quad_fits` and `sides_not_front_diagonals`.

std::optional<built_element> build_h8_on_quad(element_builder& builder, const base_face& base);
/// The base is one of the wedge's quadrangles; the tops are those of `quality_w6_candidate_quad`.
std::optional<built_element> build_w6_on_quad(element_builder& builder, const base_face& base);
std::optional<built_element> build_p5_on_quad(element_builder& builder, const base_face& base);

std::optional<built_element> build_w6_on_tri(element_builder& builder, const base_face& base);
/// Makes no node: it closes the gap between the base and one quadrangle, or two triangles, beside it.
std::optional<built_element> build_p5_on_tri(element_builder& builder, const base_face& base);
std::optional<built_element> build_t4_on_tri(element_builder& builder, const base_face& base);

}  // namespace quor::brickwork
