// What a proposed element must respect to fit against the front.
#pragma once

#include <optional>

#include "kernel/delaunay_mgr.hpp"
#include "mesh/face_registry.hpp"
#include "mesh/hard_entities.hpp"

namespace quor::brickwork {

/// Keeps a diagonal of a quadrangle from being an edge of another element, either way round. Every check is true when
/// the proposal may stand. It reads the working front and the hard edges as they are at the time of the call.
class candidate_checks {
public:
  candidate_checks(const face_registry& working_front, const hard_entities<face>& hard)
      : front_(working_front), hard_(hard) {}

  bool check_h8_candidate(const element& hexahedron) const;
  /// `edges_not_front_diagonals`, and `quad_fits` for the three quadrangles.
  bool check_w6_candidate(const element& wedge) const;
  bool check_p5_candidate(const element& pyramid) const;

  bool sides_not_front_diagonals(const face& f) const;
  /// Of a pyramid only the base edges count, and of a tetrahedron none.
  bool edges_not_front_diagonals(const element& e) const;

  /// Neither diagonal is a hard edge or a side of a front quadrangle. True for a triangle.
  bool quad_diagonals_free(const face& f) const;
  /// The two diagonals belong to the same front quadrangle, or both to none.
  bool quad_diagonals_match(const face& quad) const {
    return front_.find_diagonal_face({quad[1], quad[3]}) == front_.find_diagonal_face({quad[0], quad[2]});
  }
  bool quad_fits(const face& quad) const { return quad_diagonals_match(quad) && quad_diagonals_free(quad); }

  /// The edge is the diagonal of no front quadrangle, or of one that holds `node` (which may be `no_id`).
  bool diagonal_allows_node(const edge& e, node_id node) const;

private:
  bool quads_fit(const element& e) const;

  const face_registry& front_;
  const hard_entities<face>& hard_;
};

/// The tetrahedron in which a node could be made at `point`: one of subdomain `tag` that is not frozen. None either
/// when one of `near_nodes` lies within the metric distance `radius`.
std::optional<element_id> locate_candidate_point(delaunay_mgr& kernel, mersenne_twister& random,
                                                 const sized_point& point, tag_type tag, id_span near_nodes,
                                                 double radius);

}  // namespace quor::brickwork
