// Pyramids that keep their nodes and take another quadrangle for their base.
#include "hexdom/patterns/catalogue.hpp"

namespace quor::brickwork {

// Seen from above, with the apex a. The triangles on either side of the edge 1-a become the base, node 3 becomes the
// apex, and the old base is cut along 1-3.
//
//     3-------2        3-------2
//     | \   / |        | \   / |
//     |   a   |   ->   |   a   |
//     | /   \ |        | /     |
//     0-------1        0-------1
optional_plan plan_pyramid_turn(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const pyramid_view p{mesh, candidate.anchor, candidate.side};
  const corner_code cut = mesh.adjacency().code(p.id, pyramid_base_face);
  if (cut != whole_face && cut % 2 == candidate.side % 2) return std::nullopt;

  pattern_plan plan{.removed = {p.id}, .created = {pyramid_record(p[0], p.apex(), p[2], p[1], p[3])}};
  plan.open(mesh, pyramid_base_face);
  plan.join(pyramid_base_face, p.beside(0), p.beside(1));
  return plan;
}

double score_pyramid_turn(const pattern_judge& judge, const pattern_candidate& candidate) {
  const optional_plan plan = plan_pyramid_turn(judge.mesh(), candidate);
  if (!plan || !judge.permits(*plan)) return 0;
  const double quality = judge.new_quality(*plan, floor_rule::reach);
  if (quality <= 0) return 0;

  const double old_base = judge.pattern_face_gain(plan->opened.front());
  const double faces = judge.new_faces_gain(*plan) / (old_base > 0 ? old_base : 1);
  return judge.replacement_gain(*plan) * (judge.value_of(quality) / judge.value_of(judge.old_quality(*plan))) * faces;
}

// Two pyramids on one base fill an octahedron, which has two more planes to be cut along.
//
//         a                a
//       /   \            / | \      Nodes 0 and 2 lie before and behind the page.
//      1-----3    ->    1  |  3     The new base is (0, a, 2, b), seen edge on.
//       \   /            \ | /
//         b                b
optional_plan plan_pyramid_pair_turn(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const pyramid_view p{mesh, candidate.anchor, candidate.variant};
  const face_link across = mesh.adjacency().neighbours(p.id, pyramid_base_face);
  if (across.is_split() || !is_pyramid(mesh, across.first)) return std::nullopt;

  const node_id a = p.apex(), b = pyramid_view{mesh, across.first}.apex();
  return pattern_plan{.removed = {p.id, across.first},
                      .created = {pyramid_record(p[0], a, p[2], b, p[3]), pyramid_record(p[0], b, p[2], a, p[1])},
                      .old_inner_quad = element_face(mesh.element(p.id), pyramid_base_face),
                      .new_inner_quad = face{p[0], a, p[2], b}};
}

}  // namespace quor::brickwork
