// Groups of elements that merge into one hexahedron on the same nodes. The drawings number its corners.
#include "hexdom/patterns/catalogue.hpp"

namespace quor::brickwork {

// Two wedges on either side of a diagonal plane. Seen from above:
//
//     3-------2
//     |     / |
//     |   /   |
//     | /     |
//     0-------1
optional_plan plan_hex_of_wedges(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const element_id own = candidate.anchor;
  const unsigned k = candidate.side;
  const face_link across = mesh.adjacency().neighbours(own, k);
  if (across.is_split() || !is_wedge(mesh, across.first)) return std::nullopt;
  const element_id other = across.first;
  const element &w = mesh.element(own), &far = mesh.element(other);

  // Two wedges may also cross at a right angle, the triangles of one at the sides of the other.
  const face shared = element_face(w, k);
  const auto facing = mesh.adjacency().conforming_face_toward(other, own);
  if (!facing || *facing < first_wedge_quad || wedge_partner(far, shared[0]) == shared[1]) return std::nullopt;

  const unsigned left = (k - 1) % 3, right = k % 3, back = k - first_wedge_quad;
  const unsigned bottom = slot_of(far, w[left]) / 3, top = 1 - bottom, tip = *facing - first_wedge_quad;
  pattern_plan plan{.removed = {own, other},
                    .created = {element{w[left], far[tip + 3 * bottom], w[right], w[back],  //
                                        w[left + 3], far[tip + 3 * top], w[right + 3], w[back + 3]}},
                    .lost_edges = {{shared[0], shared[1]}, {shared[2], shared[3]}},
                    .old_inner_quad = shared};
  plan.join(4, mesh.neighbour(own, 0), mesh.neighbour(other, bottom));
  plan.join(5, mesh.neighbour(own, 1), mesh.neighbour(other, top));
  return plan;
}

// A tetrahedron on the corners in brackets, and one more on each of its faces.
//
//       [7]------6
//       /|      /|
//      4------[5]|
//      | 3-----|[2]
//      |/      |/
//     [0]------1
optional_plan plan_hex_of_tets(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const tet_view core{mesh, candidate.anchor};
  const auto cap = [&](unsigned k) { return tet_view{mesh, mesh.neighbour(core.id, k)}; };
  for (unsigned k = 0; k < 4; ++k)
    if (!is_tet(mesh, cap(k).id)) return std::nullopt;

  const auto tip = [&](unsigned k) { return cap(k).far_from(core.id); };
  pattern_plan plan{.removed = {cap(0).id, cap(1).id, cap(2).id, cap(3).id, core.id},
                    .created = {element{core[0], tip(1), core[2], tip(3), tip(2), core[3], tip(0), core[1]}}};
  for (const edge& e : edges_of(mesh.element(core.id))) plan.lost_edges.push_back(e);

  constexpr local_pair caps_on_face[] = {{3, 2}, {0, 1}, {1, 2}, {0, 3}, {1, 3}, {0, 2}};
  for (unsigned f = 0; f < 6; ++f) {
    const auto [a, b] = caps_on_face[f];
    plan.join(f, cap(a).opposite(core[b]), cap(b).opposite(core[a]));
  }
  return plan;
}

// Three pyramids with their apex at corner 7, on the three faces that meet at corner 1.
//
//       [7]------6
//       /|      /|
//      4-------5 |     Bases: bottom (0, 1, 2, 3), front (0, 4, 5, 1) and right (1, 5, 6, 2).
//      | 3-----|-2
//      |/      |/
//      0-------1
optional_plan plan_hex_of_pyramids(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const pyramid_view bottom{mesh, candidate.anchor, candidate.side};
  const node_id apex = bottom.apex();
  if (!is_pyramid_with_apex(mesh, bottom.beside(0), apex) || !is_pyramid_with_apex(mesh, bottom.beside(1), apex))
    return std::nullopt;
  const pyramid_view front = pyramid_view{mesh, bottom.beside(0)}.from_node(bottom[1]);
  const pyramid_view right = pyramid_view{mesh, bottom.beside(1)}.from_node(bottom[2]);
  if (front.beside(3) != right.id || right.beside(1) != front.id) return std::nullopt;

  const element h{bottom[0], bottom[1], bottom[2], bottom[3], front[2], front[3], right[3], apex};
  pattern_plan plan{.removed = {bottom.id, front.id, right.id},
                    .created = {h},
                    .lost_edges = {{h[0], h[7]}, {h[1], h[7]}, {h[2], h[7]}, {h[5], h[7]}},
                    .buried_edge = edge{h[1], h[7]}};
  plan.join(0, bottom.beside(3), front.beside(1));
  plan.join(3, bottom.beside(2), right.beside(3));
  plan.join(5, front.beside(2), right.beside(2));
  return plan;
}

// A pyramid on the bottom with its apex at corner 7, and one under the top with its apex at corner 1.
//
//       [7]------6
//       /|      /|
//      4-------5 |     Between them, the tetrahedra (0, 1, 7, 4) and (1, 2, 7, 6).
//      | 3-----|-2
//      |/      |/
//      0------[1]
optional_plan plan_hex_of_pyramids_and_tets(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const pyramid_view bottom{mesh, candidate.anchor, candidate.side};
  const tet_view front{mesh, bottom.beside(0)}, right{mesh, bottom.beside(1)};
  if (!is_tet(mesh, front.id) || !is_tet(mesh, right.id)) return std::nullopt;
  const element_id behind = front.opposite(bottom[0]);
  if (behind != right.opposite(bottom[2]) || !is_pyramid_with_apex(mesh, behind, bottom[1])) return std::nullopt;
  const pyramid_view top{mesh, behind, mesh.neighbour_slot(behind, front.id)};

  const element h{bottom[0],
                  bottom[1],
                  bottom[2],
                  bottom[3],  //
                  front.far_from(bottom.id),
                  top[3],
                  right.far_from(bottom.id),
                  bottom.apex()};
  pattern_plan plan{.removed = {bottom.id, front.id, right.id, top.id},
                    .created = {h},
                    .lost_edges = {{h[0], h[7]}, {h[1], h[7]}, {h[2], h[7]}, {h[4], h[1]}, {h[6], h[1]}},
                    .buried_edge = edge{h[1], h[7]}};
  plan.join(0, bottom.beside(3), front.opposite(h[1]));
  plan.join(1, top.beside(2), right.opposite(h[7]));
  plan.join(2, front.opposite(h[7]), top.beside(3));
  plan.join(3, bottom.beside(2), right.opposite(h[1]));
  return plan;
}

}  // namespace quor::brickwork
