// A flat tetrahedron lies between two ways of cutting one quadrangle. Without it, its neighbours meet.
//
//     c-------b      c-------b
//     | \     |      |     / |     Left: the two faces toward a single element, or the boundary.
//     |   \   |      |   /   |     Right: the two faces on the far side.
//     |     \ |      | /     |
//     a-------d      a-------d
#include <algorithm>
#include <cmath>

#include "geometry/quality.hpp"
#include "hexdom/patterns/catalogue.hpp"

namespace quor::brickwork {
namespace {

/// Being rid of the tetrahedron is worth this much, whatever the criteria say.
constexpr double least_removal_gain = 1.01;

/// The distinct elements on both sides of the tetrahedron.
static_vector<element_id, 3> neighbours_in(const pattern_plan& plan) {
  static_vector<element_id, 3> found;
  // joined[0].second is left out because the plan sets it equal to joined[0].first. At least one
  // neighbour remains, as the plan lets the boundary lie on one side only.
  for (element_id e : {plan.joined[0].first, plan.joined[1].first, plan.joined[1].second})
    if (e != no_id && std::ranges::find(found, e) == found.end()) found.push_back(e);
  return found;
}

bool link_neighbours(mixed_mesh& mesh, element_id flat, element_id single, const quad_seam& far) {
  face_adjacency& links = mesh.adjacency();
  const triangle first = corner_triangle(far.quad, 0), second = corner_triangle(far.quad, 2);
  if (single == no_id)
    return links.link_triangles_to_quad(far.first, far.second, reversed(first), reversed(second), no_id);

  // One of the two triangles toward `single` is enough to find its face there; both far triangles
  // are then linked to that one face.
  const triangle shared = as_triangle(element_face(mesh.element(flat), mesh.neighbour_slot(flat, single)));
  const auto faces = links.match_face_pair(flat, single, shared);
  return faces && links.link_split_quad(single, faces->other.local_face, first, far.first, second, far.second);
}

}  // namespace

optional_plan plan_flat_tet_removal(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const tet_view flat{mesh, candidate.anchor};
  const local_pair rest = tet_edge_positions(candidate.side, candidate.other_side);
  const node_id a = flat[candidate.side], b = flat[candidate.other_side], c = flat[rest[0]], d = flat[rest[1]];
  const element_id single = flat.opposite(a);
  // The faces opposite a and b must share a neighbour that those opposite c and d do not have.
  // Neighbours 7, 7, 3, 9 for a, b, c, d pass; 7, 7, 7, 9 do not. If `single` is the boundary,
  // both far elements are therefore real.
  if (flat.opposite(b) != single || flat.opposite(c) == single || flat.opposite(d) == single) return std::nullopt;
  return pattern_plan{.removed = {flat.id},
                      .joined = {{{a, d, b, c}, single, single}, {{b, d, a, c}, flat.opposite(c), flat.opposite(d)}}};
}

double score_flat_tet_removal(const pattern_judge& judge, const pattern_candidate& candidate) {
  const mixed_mesh& mesh = judge.mesh();
  const optional_plan plan = plan_flat_tet_removal(mesh, candidate);
  if (!plan || !judge.permits(*plan)) return 0;
  const quad_seam &near = plan->joined[0], &far = plan->joined[1];
  if (!judge.is_matched(near) && !judge.is_matched(far)) return 0;
  // A geometric mean, so the two seams weigh as one: gains 4 and 1 give 2.
  const double faces = std::sqrt(judge.pattern_face_gain(near) * judge.pattern_face_gain(far));

  const auto neighbours = neighbours_in(*plan);
  // `with` can only be equal to or lower than `without`, so their ratio below rewards removing a
  // tetrahedron worse than its neighbours. The next test keeps a negligible `with` out of that
  // division.
  const double without = mesh.min_stored_quality(neighbours), with = std::min(without, judge.old_quality(*plan));
  if (faces <= 0 || with < negligible_quality) return 0;

  // The tetrahedron goes first, so that subspan(1) is the same group without it.
  static_vector<element, 4> group{mesh.element(candidate.anchor)};
  for (element_id e : neighbours) group.push_back(mesh.element(e));
  const std::span<const element> all(group);
  const double criteria = judge.optimiser.criteria.replacement_gain(all, all.subspan(1));
  // With criteria 0.9, faces 2, `without` 0.4 and `with` 0.2, this is 1.01 * 2 * 2 = 4.04.
  return std::max(criteria, least_removal_gain) * faces * without / with;
}

bool remove_flat_tet(mixed_mesh& mesh, const pattern_plan& plan, id_list& relinked) {
  const element_id flat = plan.removed.front();
  // Linking comes first because it still reads the tetrahedron, and a failure returns before that
  // is freed or `relinked` is changed.
  if (!link_neighbours(mesh, flat, plan.joined[0].first, plan.joined[1])) return false;
  mesh.free_element(flat);
  // Takes the ids from the plan alone, so it works after the tetrahedron is gone.
  const auto neighbours = neighbours_in(plan);
  relinked.assign(neighbours.begin(), neighbours.end());
  mesh.set_node_elements(relinked);
  return true;
}

}  // namespace quor::brickwork
