// The elements around the apex t of a pyramid merge, and t disappears. The outer faces of the group stay as they are.
// The drawings are vertical sections, with that pyramid at the bottom.
#include "hexdom/patterns/catalogue.hpp"

namespace quor::brickwork {
namespace {

/// The pyramid across side `k` of another, if it has the same apex. It is counted from their shared triangle, so that
/// its nodes 2 and 3 lie over the other's nodes `k` and `k + 1`.
std::optional<pyramid_view> pyramid_beside(const pyramid_view& p, unsigned k) {
  if (!is_pyramid_with_apex(p.mesh, p.beside(k), p.apex())) return std::nullopt;
  return pyramid_view{p.mesh, p.beside(k)}.from_node(p[k + 1]);
}

/// Whether exactly two whole faces of `e` lie toward `one` or `other`.
bool lies_between(const mixed_mesh& mesh, element_id e, element_id one, element_id other) {
  unsigned count = 0;
  for (unsigned f = 0, n = face_count(mesh.element(e)); f < n; ++f) {
    const face_link link = mesh.adjacency().neighbours(e, f);
    if (!link.is_split() && (link.first == one || link.first == other)) ++count;
  }
  return count == 2;
}

/// A wedge stands on each triangle of the pyramid, and the four close around the edge from its apex to `summit`.
struct wedge_ring {
  element hex;  ///< The base of the pyramid, and the far ends of the wedges over it.
  node_id summit;
};

std::optional<wedge_ring> wedge_ring_on(const pyramid_view& p) {
  wedge_ring ring{};
  for (unsigned k = 0; k < 4; ++k) {
    const element_id e = p.beside(k);
    if (!is_wedge(p.mesh, e) || !lies_between(p.mesh, e, p.beside(k + 1), p.beside(k + 3))) return std::nullopt;
    const element& wedge = p.mesh.element(e);
    const node_id summit = wedge_partner(wedge, p.apex());
    if (k > 0 && summit != ring.summit) return std::nullopt;
    ring.summit = summit;
    ring.hex[k] = p[k];
    ring.hex[k + 4] = wedge_partner(wedge, p[k]);
  }
  return ring;
}

/// The pyramid and its four neighbours make way for `merged`, which takes the slot of the one across the pyramid's
/// first triangle, however the view is turned.
pattern_plan plan_around_apex(const pyramid_view& p, const element& merged) {
  const pyramid_view own{p.mesh, p.id};
  return {.removed = {own.beside(0), own.beside(1), own.beside(2), own.beside(3), p.id},
          .created = {merged},
          .lost_nodes = {p.apex()}};
}

}  // namespace

// A wedge cut from its centre.
//
//         o
//       / | \       Three pyramids,
//      /  t  \      one tetrahedron before the page
//     / /   \ \     and one behind it.
//     o-------o
optional_plan plan_wedge_around_node(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const pyramid_view p{mesh, candidate.anchor, is_tet(mesh, mesh.neighbour(candidate.anchor, 0)) ? 0U : 1U};
  const tet_view front{mesh, p.beside(0)}, back{mesh, p.beside(2)};
  const auto right = pyramid_beside(p, 1), left = pyramid_beside(p, 3);
  if (!is_tet(mesh, front.id) || !is_tet(mesh, back.id) || !right || !left) return std::nullopt;

  const edge ridge{front.far_from(p.id), back.far_from(p.id)};
  if (edge{(*right)[2], (*right)[3]} != ridge || edge{(*left)[3], (*left)[2]} != ridge) return std::nullopt;

  const element wedge = wedge_record(p[0], ridge[0], p[1], p[3], ridge[1], p[2]);
  pattern_plan plan = plan_around_apex(p, wedge);
  plan.lose_edges_between(p.apex(), nodes_of(wedge));
  return plan;
}

// A hexahedron cut from its centre into six pyramids.
//
//     o-------o
//     | \   / |
//     |   t   |
//     | /   \ |
//     o-------o
optional_plan plan_hex_around_node(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const pyramid_view p{mesh, candidate.anchor};
  element hex{};
  element_id top = no_id;
  for (unsigned k = 0; k < 4; ++k) {
    const auto side = pyramid_beside(p, k);
    if (!side || side->beside(3) != p.beside(k + 1) || (k > 0 && side->beside(2) != top)) return std::nullopt;
    top = side->beside(2);
    hex[k] = p[k];
    hex[k + 4] = (*side)[2];
  }
  if (!is_pyramid_with_apex(mesh, top, p.apex())) return std::nullopt;

  pattern_plan plan = plan_around_apex(p, hex);
  plan.removed.push_back(top);
  plan.lose_edges_between(p.apex(), hex);
  return plan;
}

// The pyramid moves from under the four wedges to the top of a hexahedron.
//
//         s                s
//       / | \            /   \      pyramid
//     o   |   o        o-------o
//     |   t   |   ->   |       |    hexahedron
//     | /   \ |        |       |
//     o-------o        o-------o
optional_plan plan_capped_hex_around_node(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const pyramid_view p{mesh, candidate.anchor};
  const auto ring = wedge_ring_on(p);
  if (!ring) return std::nullopt;

  const element& h = ring->hex;
  pattern_plan plan = plan_around_apex(p, h);
  plan.created.push_back(pyramid_record(h[4], h[5], h[6], h[7], ring->summit));
  plan.lose_edges_between(p.apex(), std::array{ring->summit, h[0], h[1], h[2], h[3]});
  return plan;
}

// Four wedges between two pyramids, both of whose apexes disappear.
//
//     o-------o
//     | \   / |
//     |   s   |
//     |   |   |
//     |   t   |
//     | /   \ |
//     o-------o
optional_plan plan_hex_around_edge(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const pyramid_view p{mesh, candidate.anchor};
  const auto ring = wedge_ring_on(p);
  if (!ring || has_node(ring->hex, ring->summit)) return std::nullopt;

  const element_id top = mesh.neighbour(p.beside(0), mesh.neighbour(p.beside(0), 0) == p.id ? 1 : 0);
  if (!is_pyramid_with_apex(mesh, top, ring->summit)) return std::nullopt;
  for (unsigned k = 0; k < 4; ++k)
    if (!lies_between(mesh, p.beside(k), p.id, top)) return std::nullopt;

  const element& h = ring->hex;
  pattern_plan plan = plan_around_apex(p, h);
  plan.removed.push_back(top);
  plan.lost_nodes.push_back(ring->summit);
  plan.lose_edges_between(p.apex(), std::array{ring->summit, h[0], h[1], h[2], h[3]});
  plan.lose_edges_between(ring->summit, std::array{h[4], h[5], h[6], h[7]});
  return plan;
}

}  // namespace quor::brickwork
