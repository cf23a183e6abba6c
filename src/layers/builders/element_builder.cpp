/*
 * Fills the builder's pools with candidate tops, one pool above each corner or side of the base,
 * and runs the passes that sift and weigh them. Both entry points share one loop and differ in the
 * footing given to the search and in the weighing function. The near nodes of the pools are
 * gathered in the builder for the later choice of tops.
 */
#include "layers/builders/element_builder.hpp"

#include "layers/builders/candidate_passes.hpp"

namespace quor::brickwork {
namespace {

// The angles come first: most near nodes lie in the plane of the base, and go before the front is asked about them.

void weigh_corner_pool(const base_face& base, unsigned corner, id_span near_nodes, candidate_pool& pool) {
  const node_id foot = base[corner];
  candidate_passes passes(base, pool);
  passes.side_cone_passes(corner);
  passes.base_cone_pass(corner);

  passes.quad_diagonal_exclusion_pass(foot);
  // In the lateral quadrangle over either side at this corner, the candidate lies diagonally
  // across from `beside`, with the foot between them.
  for (unsigned beside : {base.next(corner), base.previous(corner)}) {
    passes.face_diagonal_pass(base[beside]);
    passes.diagonal_member_pass(base[beside], foot);
  }
  if (!is_triangle(base.nodes())) passes.body_diagonal_pass(base[corner + 2]);
  passes.clearance_pass(foot, near_nodes);

  passes.metric_distance_pass(foot);
  passes.edge_weight_pass(foot);
}

void weigh_side_pool(const base_face& base, unsigned side, id_span near_nodes, candidate_pool& pool) {
  const edge feet = face_side(base.nodes(), side);
  // Each entry is the base corner next to the foot of the same index: for side 0, corner 3 goes
  // with foot 0 and corner 2 with foot 1.
  const edge behind_feet{base[side + 3], base[side + 2]};
  candidate_passes passes(base, pool);
  if (const auto& beside = base.side_face(side)) passes.face_penalty_pass(*beside, feet);
  passes.face_penalty_pass(base.own_facing(), feet);

  for (unsigned end : {0U, 1U}) {
    passes.quad_diagonal_exclusion_pass(feet[end]);
    passes.face_diagonal_pass(behind_feet[end]);
    passes.diagonal_member_pass(behind_feet[end], feet[end]);
    passes.clearance_pass(feet[end], near_nodes);
  }

  // The triangle over the side shares this edge with the base, so it must run along it the other
  // way.
  passes.triangle_quality_pass(reversed(feet));
  for (node_id foot : feet) passes.metric_distance_pass(foot);
  for (node_id foot : feet) passes.edge_weight_pass(foot);
  passes.tri_face_weight_pass(reversed(feet));
}

void fill_pools(element_builder& builder, const base_face& base, footing above, auto weigh) {
  stamp_array& listed = base.site().kernel.stamps();
  // One stamp spans the whole loop, so a node near several corners is still recognised at the
  // later ones.
  listed.new_stamp();
  builder.near_nodes.clear();
  builder.pools.back().clear();  // A triangle leaves it unused.
  for (unsigned k = 0; k < base.corner_count(); ++k) {
    const id_span near_nodes = builder.search.fill_pool(base, above, k, builder.pools[k], builder.random);
    weigh(base, k, near_nodes, builder.pools[k]);
    for (node_id node : near_nodes) listed.append_unique(builder.near_nodes, node);
  }
}

}  // namespace

void element_builder::fill_corner_pools(const base_face& base) {
  fill_pools(*this, base, footing::corner, weigh_corner_pool);
}

void element_builder::fill_side_pools(const base_face& base) {
  fill_pools(*this, base, footing::side, weigh_side_pool);
}

}  // namespace quor::brickwork
