/*
 * Tests a proposed element against the front and the hard edges by looking up its edges and
 * diagonals, and changes neither. The checks for whole elements work in both directions: no edge
 * that counts may cut a front quadrangle, and no quadrangle of the element may be cut by an
 * existing edge. Apart from them, a point is tested for whether a node could be made there.
 */
#include "layers/candidate_checks.hpp"

#include <algorithm>

#include "geometry/near_nodes.hpp"

namespace quor::brickwork {

bool candidate_checks::check_h8_candidate(const element& hexahedron) const {
  // The top corners follow the base corners in the same order, so the opposite of corner k is two
  // steps round the top: 0-6, 1-7, 2-4 and 3-5.
  for (unsigned k = 0; k < 4; ++k) {
    const edge body_diagonal{hexahedron[k], hexahedron[4 + (k + 2) % 4]};
    if (front_.has_edge(body_diagonal) || hard_.is_hard_edge(body_diagonal)) return false;
  }
  return edges_not_front_diagonals(hexahedron) && quads_fit(hexahedron);
}

bool candidate_checks::check_w6_candidate(const element& wedge) const {
  return edges_not_front_diagonals(wedge) && quads_fit(wedge);
}

bool candidate_checks::check_p5_candidate(const element& pyramid) const {
  return edges_not_front_diagonals(pyramid) && quads_fit(pyramid);
}

bool candidate_checks::sides_not_front_diagonals(const face& f) const {
  return std::ranges::none_of(sides_of(f), [&](const edge& e) { return front_.find_diagonal_face(e).has_value(); });
}

bool candidate_checks::edges_not_front_diagonals(const element& e) const {
  if (shape_of(e) == shape::T4) return true;
  if (shape_of(e) == shape::P5) return sides_not_front_diagonals({e[0], e[1], e[2], e[3]});
  return std::ranges::none_of(edges_of(e), [&](const edge& s) { return front_.find_diagonal_face(s).has_value(); });
}

bool candidate_checks::quad_diagonals_free(const face& f) const {
  const auto is_free = [&](const edge& e) { return !hard_.is_hard_edge(e) && !front_.side_of_quad(e); };
  return is_triangle(f) || (is_free({f[0], f[2]}) && is_free({f[1], f[3]}));
}

// With no_id, a front quadrangle on this diagonal always refuses the edge.
bool candidate_checks::diagonal_allows_node(const edge& e, node_id node) const {
  const auto quad = front_.find_diagonal_face(e);
  return !quad || (node != no_id && has_node(front_[*quad], node));
}

// A quadrangle that the element shares with the front passes the match, because both its diagonals
// find that same face.
bool candidate_checks::quads_fit(const element& e) const {
  return std::ranges::all_of(faces_of(e), [&](const face& f) { return is_triangle(f) || quad_fits(f); });
}

std::optional<element_id> locate_candidate_point(delaunay_mgr& kernel, mersenne_twister& random,
                                                 const sized_point& point, tag_type tag, id_span near_nodes,
                                                 double radius) {
  // Locating first, though it costs more than the distances: each walk draws on the generator, whose sequence the
  // later builds of the same builder depend on.
  const auto holder = kernel.locator.locate_point(point.position, random);
  if (!holder || kernel.is_frozen(*holder) || kernel.tag(*holder) != tag) return std::nullopt;
  if (!no_listed_node_in_metric_ball(point, radius, kernel.points(), kernel.sizes(), near_nodes)) return std::nullopt;
  return holder;
}

}  // namespace quor::brickwork
