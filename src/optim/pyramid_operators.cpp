/*
 * Replaces pyramids by tetrahedra and cuts tetrahedra at their centroid. The swap only fills a
 * proposal for its caller to weigh and commit, while the split and the insertion commit their own
 * result and report whether the mesh took it. The pass applies these last two to a list of
 * elements, and its budget counts inserted nodes.
 */
#include "optim/pyramid_operators.hpp"

#include <algorithm>
#include <array>

#include "geometry/quality.hpp"
#include "kernel/size_interpolation.hpp"
#include "mesh/element_sets.hpp"

namespace quor::brickwork {
namespace {

// Nodes 0 to 3 go round the base, and faces 0 to 3 are the sides; side k holds the base edge from
// node k to node k + 1, modulo 4.
constexpr unsigned apex = 4, base_face = 4;

struct pyramid_halves {
  std::array<element, 2> tets;
  std::array<double, 2> qualities{};

  double worst() const { return std::min(qualities[0], qualities[1]); }
};

}  // namespace

bool swap_pyramid_tets(optimiser<mixed_mesh>& opt, const edge& e, id_span shell, double quality_threshold,
                       proposal<element>& best) {
  const mixed_mesh& mesh = opt.mesh;
  if (count_element_kinds(mesh, shell) != shape_counts{.tets = 1, .pyramids = 2}) return false;
  std::array<element_id, 3> ids{};  // the pyramids in their order, then the tetrahedron
  unsigned pyramids = 0;
  for (element_id id : shell) ids[shape_of(mesh.element(id)) == shape::P5 ? pyramids++ : 2] = id;
  const auto [first, second, tetrahedron] = ids;

  const element& pyramid = mesh.element(first);
  const node_id top = pyramid[apex], bottom = mesh.element(second)[apex];
  // The edge must be a side of both bases, so neither apex may lie on it, and the apexes must
  // differ to span the new line.
  if (top == bottom || has_node(e, top) || has_node(e, bottom)) return false;
  // The bases must meet as one whole quadrangle. Three elements around an edge do not prove that
  // by themselves.
  if (const face_link link = mesh.adjacency().neighbours(first, base_face); link.is_split() || link.first != second)
    return false;
  const unsigned side = mesh.neighbour_slot(first, tetrahedron);
  if (side >= base_face || mesh.neighbour_slot(second, tetrahedron) >= base_face) return false;

  proposal<element>& swapped = opt.work.trial;
  swapped.elements.clear();
  // Takes the three base edges other than `e`. For side 0 these are 0-3, 3-2 and 2-1; edge 0-1
  // gets no tetrahedron, because the old one already fills the space between it and the apexes.
  for (unsigned k = side + 4; k > side + 1; --k)
    swapped.elements.push_back(tet_record(bottom, top, pyramid[k % 4], pyramid[(k - 1) % 4]));
  if (!qualities_above(mesh.points(), swapped.elements, quality_threshold, swapped.qualities)) return false;
  // The fit is given as 1, so the length of the new line plays no part: a worst quality of 0.5
  // with exponent 0.6 blends to about 0.66.
  swapped.value =
      opt.criteria.config_value(swapped.elements) * opt.params.blend(std::ranges::min(swapped.qualities), 1);
  if (!(swapped.value > best.value)) return false;
  // The former best ends up in work.trial, where its storage is reused, so `best` must be another
  // object.
  std::swap(best, swapped);
  return true;
}

bool split_pyramid_best(optimiser<mixed_mesh>& opt, element_id pyramid) {
  const element p = opt.mesh.element(pyramid);
  const corner_code imposed = opt.mesh.adjacency().code(pyramid, base_face);
  // The first pair shares the diagonal from node 0 to node 2, the second the one from node 1 to
  // node 3.
  std::array<pyramid_halves, 2> by_diagonal{{
      {{tet_record(p[0], p[2], p[1], p[apex]), tet_record(p[0], p[3], p[2], p[apex])}},
      {{tet_record(p[1], p[0], p[3], p[apex]), tet_record(p[1], p[3], p[2], p[apex])}},
  }};
  for (unsigned diagonal = 0; diagonal < 2; ++diagonal) {
    // Opposite corners end the same diagonal, so only the parity of the code counts. A diagonal
    // that is passed over keeps its qualities of 0.
    if (imposed != whole_face && imposed % 2U != diagonal) continue;
    pyramid_halves& halves = by_diagonal[diagonal];
    for (unsigned k = 0; k < 2; ++k) halves.qualities[k] = shape_quality(opt.mesh.points(), halves.tets[k]);
  }
  if (by_diagonal[0].worst() == by_diagonal[1].worst()) return false;
  const pyramid_halves& better = by_diagonal[by_diagonal[0].worst() > by_diagonal[1].worst() ? 0 : 1];
  return better.worst() > negligible_quality && opt.commit({&pyramid, 1}, better.tets, better.qualities);
}

std::optional<node_id> insert_barycentre_node(optimiser<mixed_mesh>& opt, element_id tetrahedron) {
  mixed_mesh& mesh = opt.mesh;
  const tet t = as_tet(mesh.element(tetrahedron));
  const vec3 centre = centroid(mesh.points(), nodes_of(t));
  // Gives each corner a weight of a quarter, and falls back to 0 when no size can be interpolated.
  const double mean_size = interpolate_size_on_tet(mesh.sizes(), t, {0.25, 0.25, 0.25}).value_or(0);
  trial_node node(mesh, centre, opt.size_at(centre, mean_size));

  std::array<element, 4> pieces;
  for (unsigned k = 0; k < pieces.size(); ++k) {
    // Each piece joins the new node to one face of the old tetrahedron, so the outer faces stay as
    // they were.
    const auto [a, b, c] = element_face(t, k);
    pieces[k] = tet_record(node.id(), a, b, c);
  }
  if (!qualities_above(mesh.points(), pieces, negligible_quality, opt.work.qualities)) return std::nullopt;
  // Must precede the commit, which updates the angles of the nodes of the pieces.
  opt.criteria.angles.reset_node_solid_angle(node.id());
  if (!opt.commit({&tetrahedron, 1}, pieces, opt.work.qualities)) return std::nullopt;
  // Reached only once the mesh holds the pieces; on the earlier returns the node is not kept.
  node.keep();
  return node.id();
}

id_type split_pyramids_pass(optimiser<mixed_mesh>& opt, id_list& elements, bool conformal, id_list& new_nodes) {
  // In a conformal mesh pyramids are left alone and tetrahedra need budget, so an exhausted budget
  // leaves nothing to do. The list is then returned as it came.
  if (elements.empty() || (conformal && opt.budget.exhausted()) || opt.context.check_interruption()) return 0;

  mixed_mesh& mesh = opt.mesh;
  mesh.begin_round();
  id_type cut = 0;
  for (element_id e : elements) {
    // An element made since begin_round is passed over, so a piece is not cut again in the same
    // pass.
    if (mesh.is_recent(e) || opt.excluded_elements.test(e)) continue;
    const shape kind = shape_of(mesh.element(e));
    if (kind == shape::T4 && !opt.budget.exhausted()) {
      const auto node = insert_barycentre_node(opt, e);
      if (!node) continue;
      new_nodes.push_back(*node);
      // Spent only after a success, so a refused insertion costs nothing. Cutting a pyramid adds
      // no node and leaves the budget alone.
      opt.budget.spend();
      ++cut;
    } else if (kind == shape::P5 && !conformal) {
      if (!mesh.hard_input.is_hard_face(element_face(mesh.element(e), base_face)) && split_pyramid_best(opt, e)) ++cut;
    }
  }
  drop_marked(mesh, elements);
  return cut;
}

}  // namespace quor::brickwork
