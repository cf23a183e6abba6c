/*
 * Decides whether two faces coincide wholly or in a triangular part, and in which orientation. The
 * element queries run `compare_faces` on each candidate face and interpret the sign and parts it
 * returns.
 */
#include "mesh/face_matching.hpp"

#include <algorithm>

#include "mesh/node_keys.hpp"

namespace quor::brickwork {
namespace {

static_vector<corner_code, 4> triangular_parts(const face& f) {
  if (is_triangle(f)) return {whole_face};
  return {0, 1, 2, 3};
}

}  // namespace

face_overlap compare_faces(const face& a, const face& b) {
  // Wholes come first, so corners are reported only for partial contact. Quadrangle (1,2,3,4)
  // against triangle (3,2,1) gives sign -1, corner 0 and `whole_face`.
  if (const int sign = compare_tri_or_quad(a, b)) return {sign};
  unsigned common_nodes = 0;
  for (node_id n : nodes_of(a)) common_nodes += has_node(b, n) ? 1U : 0U;
  if (common_nodes < 3) return {};

  for (corner_code i : triangular_parts(a))
    for (corner_code j : triangular_parts(b))
      if (const int sign = compare_tri_or_quad(face_part(a, i), face_part(b, j))) return {sign, i, j};
  return {};
}

std::optional<face_match> match_element_face(const element& e, const triangle& t, int sign) {
  std::optional<face_match> match;
  for (unsigned k = 0, n = face_count(e); k < n; ++k) {
    const face nodes = element_face(e, k);
    if (!std::ranges::all_of(t, [&](node_id node) { return has_node(nodes, node); })) continue;
    const face_overlap overlap = compare_faces(nodes, triangle_face(t));
    if (overlap.sign != sign) continue;
    // A second fitting face makes the answer ambiguous, so neither is returned.
    if (match) return std::nullopt;
    match = face_match{k, nodes, overlap.part_of_a};
  }
  return match;
}

bool check_quad_faces(const element& e, const face& quad) {
  for (const face& f : faces_of(e)) {
    if (is_triangle(f)) continue;
    const face_overlap overlap = compare_faces(f, quad);
    // A whole match in either orientation settles the check. Half contact fails only when the
    // faces turn opposite ways.
    if (overlap.sign != 0 && overlap.part_of_b == whole_face) return true;
    if (overlap.sign < 0) return false;
  }
  return true;
}

}  // namespace quor::brickwork
