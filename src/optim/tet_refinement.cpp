/*
 * Turns poor tetrahedra into insertion sites, at the middle of an edge or at a centroid, and
 * inserts a node in the cavity around each. A pass gathers its sites before the first insertion,
 * so a site may have lost its tetrahedron by the time its turn comes. The round begun on the mesh
 * marks what has changed: the insertion loop uses the marks to skip stale sites, and the pass then
 * uses them to shorten the caller's list.
 */
#include "optim/tet_refinement.hpp"

#include <optional>
#include <vector>

#include "kernel/delaunay_mgr.hpp"
#include "kernel/size_interpolation.hpp"
#include "mesh/element_sets.hpp"
#include "mesh/walks.hpp"

namespace quor::brickwork {
namespace {

/// The middle of an edge of a tetrahedron, or its centroid.
struct insertion_site {
  element_id owner;
  std::optional<unsigned> local_edge;
};

// Empty when no edge is both free and longer than zero, which sends the site to the centroid. Of
// equally long edges the first wins, as the comparison is strict.
std::optional<unsigned> longest_free_edge(const optimiser_th4& opt, const tet& t) {
  std::optional<unsigned> longest;
  double greatest = 0;
  for (unsigned k = 0; k < edge_count(t); ++k) {
    const edge e = element_edge(t, k);
    const double length = opt.params.metric_length(opt.mesh, e[0], e[1]);
    if (length > greatest && !opt.is_hard_edge(e)) {
      greatest = length;
      longest = k;
    }
  }
  return longest;
}

/// The point of a site, and in `seeds` the tetrahedra that hold it. Nothing for a centroid without size.
std::optional<sized_point> locate(const tet_mesh& mesh, const insertion_site& site, id_list& seeds) {
  const tet& t = mesh.element(site.owner);
  if (site.local_edge) {
    const edge e = element_edge(t, *site.local_edge);
    // A node on an edge touches all tetrahedra around that edge, so the whole shell seeds the
    // cavity, not the owner alone.
    edge_shell(mesh, e, seeds, site.owner);
    return size_progression_point(mesh.sizes(), mesh.points(), e[0], e[1], 0.5);
  }
  const auto size = interpolate_size_on_tet(mesh.sizes(), t, {0.25, 0.25, 0.25});
  if (!size) return std::nullopt;
  seeds = {site.owner};
  return sized_point{centroid(mesh.points(), nodes_of(t)), *size};
}

/// A site whose tetrahedron an earlier insertion has changed or freed is skipped.
void insert_edge_nodes_th4(optimiser_th4& opt, std::span<const insertion_site> sites, id_list& new_nodes) {
  tet_mesh& mesh = opt.mesh;
  // The round begins ahead of the early return because the callers drop marked tetrahedra in
  // either case, and marks of an earlier round must not count.
  mesh.begin_round();
  if (sites.empty() || opt.context.check_interruption()) return;
  opt.kernel.cavity_mode = cavity_guard::hard_faces_and_edges;

  // Holds the seeds before an insertion and the new tetrahedra after it, as the update of the
  // angles below expects.
  id_list& tets = opt.work.new_ids;
  std::vector<tet>& replaced = opt.work.trial.elements;
  for (const insertion_site& site : sites) {
    if (opt.budget.exhausted()) break;
    if (mesh.is_recent(site.owner)) continue;
    const auto at = locate(mesh, site, tets);
    // One excluded tetrahedron among the seeds is enough to give up the site.
    if (!at || opt.excluded_elements.any_of(tets)) continue;

    // The node is provisional until `keep`. A refused insertion leaves this scope without it and
    // costs no budget.
    trial_node node(mesh, at->position, opt.size_at(at->position, at->size));
    if (!opt.kernel.insert_node_in_cavity(node.id(), tets, replaced)) continue;
    node.keep();
    opt.budget.spend();
    new_nodes.push_back(node.id());
    opt.criteria.angles.reset_node_solid_angle(node.id());
    opt.criteria.angles.update_node_angles(replaced, opt.records_of(tets));
  }
}

}  // namespace

void refine_long_edges_th4(optimiser_th4& opt, id_list& tets, id_list& new_nodes) {
  if (opt.budget.exhausted() || tets.empty() || opt.context.check_interruption()) return;
  std::vector<insertion_site> sites;
  // Three listed tetrahedra around one longest edge give three sites. The first insertion changes
  // the whole shell, so the other two are skipped.
  for (element_id t : tets) sites.push_back({t, longest_free_edge(opt, opt.mesh.element(t))});
  insert_edge_nodes_th4(opt, sites, new_nodes);
  drop_marked(opt.mesh, tets);
}

void refine_long_edges_alt_th4(optimiser_th4& opt, id_list& tets, double least_quality, id_list& new_nodes) {
  if (opt.budget.exhausted() || opt.context.check_interruption()) return;
  const tet_mesh& mesh = opt.mesh;
  std::vector<insertion_site> sites;
  for (element_id t : tets) {
    for (unsigned k = 0; k < tet_mesh::max_faces; ++k) {
      const element_id across = mesh.neighbour(t, k);
      // Listed tetrahedra are not split here, just their neighbours. One that borders two of them
      // is entered twice, and its second site is skipped once the first has succeeded.
      if (across == no_id || opt.excluded_elements.test(across) || mesh.quality(across) < least_quality) continue;
      if (!mesh.hard_input.is_hard_face(element_face(mesh.element(t), k))) sites.push_back({across, std::nullopt});
    }
  }
  insert_edge_nodes_th4(opt, sites, new_nodes);
  drop_marked(mesh, tets);
}

}  // namespace quor::brickwork
