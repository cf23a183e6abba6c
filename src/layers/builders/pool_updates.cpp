/*
 * Narrows and reweighs the pools of the open tops after one top has been fixed. Each update first
 * withdraws the fixed node, then applies the passes for the edges and faces that a candidate would
 * share with it, and weighs the whole element once a single top is open. The pools are changed in
 * place, so the effects of successive fixes add up, and `tops[fixed]` must be set before the call.
 */
#include "layers/builders/pool_updates.hpp"

#include <optional>

#include "layers/builders/candidate_passes.hpp"

namespace quor::brickwork {
namespace {

// One node cannot serve as two tops. A node just made for this element is in no pool, so nothing
// is dropped then.
void withdraw_node(top_pools& pools, node_id taken) {
  for (candidate_pool& pool : pools) pool.drop_if([&](const candidate_point& x) { return x.node == taken; });
}

/// The corner without a top, if there is just one.
std::optional<unsigned> last_open_corner(const partial_choice& choice) {
  std::optional<unsigned> open;
  for (unsigned corner = 0; corner < choice.base.corner_count(); ++corner) {
    if (choice.tops[corner] != no_id) continue;
    // A second open corner gives the same answer as none at all: nothing. On a triangle the unused
    // fourth slot is not looked at.
    if (open) return std::nullopt;
    open = corner;
  }
  return open;
}

/// The top of `beside` completes the lateral face between that corner and `fixed`.
void weigh_lateral_face(const partial_choice& choice, unsigned fixed, unsigned beside) {
  // This also skips a corner whose top is already fixed, since its pool has been cleared.
  if (choice.pools[beside].empty()) return;
  const base_face& base = choice.base;
  const node_id top = choice.tops[fixed];
  const triangle others{base[beside], base[fixed], top};
  // The winding must not depend on which of the two tops came first. With top 0 fixed, corner 1
  // gives {base 1, base 0, top 0}, and top 1 would come fourth; with top 1 fixed, corner 0 needs
  // the list reversed to describe the same side of the face.
  const triangle lateral = beside == base.next(fixed) ? others : reversed(others);

  candidate_passes passes(base, choice.pools[beside]);
  passes.quad_diagonal_exclusion_pass(top);
  passes.clearance_pass(top, choice.near_nodes);
  passes.close_quad_pass(lateral);
  passes.metric_distance_pass(top);
  passes.edge_weight_pass(top);
  // The quality of the face counts only while another top is open as well. For the last one, the
  // callers weigh the whole element instead.
  const bool weigh_quality = !last_open_corner(choice);
  if (choice.flat && weigh_quality) {
    passes.flatness_and_quad_quality_pass(lateral);
  } else if (choice.flat) {
    passes.flatness_pass(lateral);
  } else if (weigh_quality) {
    passes.quad_quality_pass(lateral);
  }
  passes.quad_face_weight_pass(lateral);
}

/// Where the front has a diagonal of the hexahedron's top face, it must have that whole face.
void respect_top_diagonals(const partial_choice& choice, unsigned fixed) {
  const face& tops = choice.tops;
  const unsigned opposite = (fixed + 2) % 4;
  candidate_passes across(choice.base, choice.pools[opposite]);
  across.face_diagonal_pass(tops[fixed]);

  for (unsigned beside : {(fixed + 1) % 4, (fixed + 3) % 4}) {
    if (tops[beside] != no_id) {
      // The candidate opposite would make a diagonal with the fixed top, and this neighbour is the
      // third corner of that face. The neighbour's own pool is empty, so there is nothing more to
      // do for it.
      across.diagonal_member_pass(tops[fixed], tops[beside]);
      continue;
    }
    candidate_passes passes(choice.base, choice.pools[beside]);
    if (tops[opposite] != no_id) passes.quad_member_pass({tops[fixed], tops[opposite]});
    // Here the diagonal runs between the candidate and the top across from it. With tops 0 and 3
    // set and corner 1 open, the candidates at 1 face top 3, and top 0 is the corner between them.
    if (const node_id facing_top = tops[(beside + 2) % 4]; facing_top != no_id)
      passes.diagonal_member_pass(facing_top, tops[fixed]);
  }
}

/// The corners of the prism of `Count` nodes over the base, that of the open top unset.
template <std::size_t Count>
std::array<vec3, Count> prism_corners(const partial_choice& choice) {
  const delaunay_mgr& kernel = choice.base.site().kernel;
  std::array<vec3, Count> corners;
  for (unsigned k = 0; k < Count / 2; ++k) {
    corners[k] = kernel.point(choice.base[k]);
    if (choice.tops[k] != no_id) corners[Count / 2 + k] = kernel.point(choice.tops[k]);
  }
  return corners;
}

template <std::size_t Count>
void weigh_element(candidate_passes& passes, std::array<vec3, Count> corners, unsigned open_slot) {
  // The array is a private copy, and each candidate's position overwrites the open slot before the
  // quality is taken, so no unset corner is ever measured.
  passes.element_quality_pass([&](const vec3& position) {
    corners[open_slot] = position;
    return shape_quality(corners, quality_floor);
  });
}

}  // namespace

void update_points_h8(const partial_choice& choice, unsigned fixed) {
  const face& tops = choice.tops;
  withdraw_node(choice.pools, tops[fixed]);
  respect_top_diagonals(choice, fixed);
  for (unsigned beside : {(fixed + 1) % 4, (fixed + 3) % 4}) weigh_lateral_face(choice, fixed, beside);

  if (const auto open = last_open_corner(choice)) {
    // The top face winds against the base, and the open corner would come fourth: for corner 1 the
    // others are tops 0, 3 and 2.
    const triangle top_face{tops[(*open + 3) % 4], tops[(*open + 2) % 4], tops[(*open + 1) % 4]};
    candidate_passes passes(choice.base, choice.pools[*open]);
    passes.close_quad_pass(top_face);
    if (choice.flat) passes.flatness_pass(top_face);
    passes.quad_face_weight_pass(top_face);
    // The tops follow the four base corners, so open corner 2 is slot 6.
    weigh_element(passes, prism_corners<8>(choice), 4 + *open);
  }
}

void update_points_w6_tri(const partial_choice& choice, unsigned fixed) {
  const face& tops = choice.tops;
  withdraw_node(choice.pools, tops[fixed]);
  // On a triangle both other corners are neighbours of the fixed one, so each would close a
  // lateral face with it.
  for (unsigned beside : {(fixed + 1) % 3, (fixed + 2) % 3}) weigh_lateral_face(choice, fixed, beside);

  if (const auto open = last_open_corner(choice)) {
    candidate_passes passes(choice.base, choice.pools[*open]);
    passes.tri_face_weight_pass({tops[(*open + 2) % 3], tops[(*open + 1) % 3]});
    weigh_element(passes, prism_corners<6>(choice), 3 + *open);
  }
}

void update_points_w6_quad(const partial_choice& choice, unsigned fixed) {
  const base_face& base = choice.base;
  const node_id apex = choice.tops[fixed];
  withdraw_node(choice.pools, apex);

  candidate_passes passes(base, choice.pools[(fixed + 2) % 4]);
  passes.quad_diagonal_exclusion_pass(apex);
  passes.clearance_pass(apex, choice.near_nodes);
  passes.edge_weight_pass(apex);
  passes.metric_distance_pass(apex);
  // The two quadrangles that climb from the base to the edge between the apexes, each without the
  // open apex. With side 0 fixed they are {apex, base 0, base 3} and {base 2, base 1, apex}.
  const std::array slopes{triangle{apex, base[fixed], base[fixed + 3]},
                          triangle{base[fixed + 2], base[fixed + 1], apex}};
  for (const triangle& slope : slopes) passes.close_quad_pass(slope);
  if (choice.flat)
    for (const triangle& slope : slopes) passes.flatness_pass(slope);
  for (const triangle& slope : slopes) passes.quad_face_weight_pass(slope);

  constexpr unsigned open_slot = 3;
  // The second `apex` only fills slot 3 until a candidate's position replaces it.
  const element wedge = wedge_record(apex, base[fixed + 1], base[fixed], apex, base[fixed + 2], base[fixed + 3]);
  weigh_element(passes, corners_of<6>(base.site().kernel.points(), wedge), open_slot);
}

}  // namespace quor::brickwork
