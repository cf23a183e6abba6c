// The six ways of putting an element on a face of the front.
#pragma once

#include <optional>

#include "layers/builders/candidate_search.hpp"

namespace quor::brickwork {

/// One kind of builder of one layer. Only the shared search and the generator carry anything from one build to the
/// next: the generator's sequence runs through all the builds of this kind, whatever the other kinds do.
struct element_builder {
  explicit element_builder(candidate_search& shared_search) : search(shared_search) {}

  /// Fills and weighs a pool above each corner of the base, for a hexahedron or a wedge.
  void fill_corner_pools(const base_face& base);
  /// Fills and weighs a pool above each side of a quadrangle, for the two apexes of a wedge.
  void fill_side_pools(const base_face& base);

  /// Whether a node could be made at `point`; see `candidate_search::has_room_for`.
  bool has_room_for(const sized_point& point, tag_type tag, id_span near, double radius) {
    return search.has_room_for(point, tag, near, radius, random);
  }

  candidate_search& search;
  mersenne_twister random;  ///< Walks through the tetrahedra to locate proposed positions.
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
