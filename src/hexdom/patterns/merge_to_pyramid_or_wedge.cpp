// Tetrahedra that merge, with each other or with a pyramid, into one element on the same nodes.
#include "hexdom/patterns/catalogue.hpp"

namespace quor::brickwork {

// Any node of the shared triangle can be the apex; the edge c-e opposite it is lost. The base, seen from above:
//
//     far-----e
//     |     / |
//     |   /   |     `near` and `far` are the nodes that the tetrahedra do not share.
//     | /     |
//     c----near
optional_plan plan_pyramid_of_tets(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const tet_view own{mesh, candidate.anchor}, other{mesh, mesh.neighbour(own.id, candidate.side)};
  if (!is_tet(mesh, other.id)) return std::nullopt;

  const unsigned apex_slot = (candidate.side + 1U + candidate.variant) % 4;
  const local_pair rest = tet_edge_positions(candidate.side, apex_slot);
  const node_id apex = own[apex_slot], c = own[rest[0]], e = own[rest[1]];
  pattern_plan plan{.removed = {own.id, other.id},
                    .created = {pyramid_record(c, own[candidate.side], e, other.far_from(own.id), apex)},
                    .lost_edges = {{c, e}}};
  plan.join(pyramid_base_face, own.opposite(apex), other.opposite(apex));
  return plan;
}

// The tetrahedron draws the apex a out into a ridge a-x. Seen from above:
//
//     3-------2        3-------2
//     | \   / |        | \   / |
//     |   a   |        |   a   |
//     | / | \ |   ->   |   |   |
//     |/  x  \|        |   x   |
//     | /   \ |        | /   \ |
//     0-------1        0-------1
optional_plan plan_wedge_of_pyramid_and_tet(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const pyramid_view p{mesh, candidate.anchor, candidate.side};
  const tet_view t{mesh, p.beside(0)};
  if (!is_tet(mesh, t.id)) return std::nullopt;

  pattern_plan plan{.removed = {p.id, t.id},
                    .created = {wedge_record(p[0], t.far_from(p.id), p[1], p[3], p.apex(), p[2])},
                    .lost_edges = {{p[0], p.apex()}, {p[1], p.apex()}}};
  plan.join(2, p.beside(1), t.opposite(p[0]));
  plan.join(4, p.beside(3), t.opposite(p[1]));
  return plan;
}

// Three tetrahedra in a fan around the edge c-e: (a, j, c, e), (i, j, c, e) and (i, b, c, e). They are a wedge in two
// ways, whose quadrangles are drawn unfolded with the lost edges.
//
//     e-----i-----b-----e        j-----e-----a-----j
//     | \   | \   |   / |        |   / | \   |   / |
//     |   \ |   \ | /   |        | /   |   \ | /   |
//     a-----j-----c-----a        i-----b-----c-----i
optional_plan plan_wedge_of_tets(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const tet_view middle{mesh, candidate.anchor};
  const tet_view with_a{mesh, mesh.neighbour(middle.id, candidate.side)};
  const tet_view with_b{mesh, mesh.neighbour(middle.id, candidate.other_side)};
  if (!is_tet(mesh, with_a.id) || !is_tet(mesh, with_b.id)) return std::nullopt;

  const local_pair rest = tet_edge_positions(candidate.side, candidate.other_side);
  const node_id i = middle[candidate.side], j = middle[candidate.other_side], c = middle[rest[0]], e = middle[rest[1]];
  const node_id a = with_a.far_from(middle.id), b = with_b.far_from(middle.id);
  pattern_plan plan{.removed = {middle.id, with_a.id, with_b.id}};
  if (candidate.variant == 0) {
    plan.created = {wedge_record(a, j, c, e, i, b)};
    plan.lost_edges = {{c, e}, {c, i}, {j, e}};
    plan.join(2, middle.opposite(e), with_b.opposite(e));
    plan.join(3, with_b.opposite(i), with_a.opposite(j));
    plan.join(4, middle.opposite(c), with_a.opposite(c));
  } else {
    plan.created = {wedge_record(i, b, c, j, e, a)};
    plan.lost_edges = {{c, j}, {c, e}, {i, e}};
    plan.join(2, with_a.opposite(j), with_b.opposite(i));
    plan.join(3, middle.opposite(e), with_a.opposite(e));
    plan.join(4, middle.opposite(c), with_b.opposite(c));
  }
  return plan;
}

}  // namespace quor::brickwork
