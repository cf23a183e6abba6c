/*
 * Compares the tagged mesh with the hard entities of the input, and turns what is lost or in
 * conflict into errors and warnings. `check_hard_entities` fills the lists in the run's record;
 * `count_hard_entities_th4` reads them later to prune `hard_input` and take the totals, so the
 * check has to come first. Triangles and edges are listed by their index in the input, which a
 * purge of the mesh between the two does not change.
 */
#include "delaunay/hard_entity_checks.hpp"

#include <algorithm>

#include "mesh/carrying_tets.hpp"
#include "mesh/walks.hpp"

namespace quor::brickwork {
namespace {

// False for an empty list too, so an entity that no tetrahedron holds counts as lost, just like
// one whose tetrahedra all lie outside.
bool any_inside(const tet_mesh& mesh, id_span tets) {
  return std::ranges::any_of(tets, [&](element_id t) { return mesh.is_inside(t); });
}

void list_lost_entities(const tet_mesh& mesh, const tet_input& input, run_data& data) {
  for (id_type j = 0; j < input.triangles.size(); ++j) {
    const triangle& t = input.triangles[j];
    if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0]) continue;
    // The two tests are independent: a triangle that is both missing and in conflict goes into
    // both lists.
    if (!any_inside(mesh, tets_of_triangle(mesh, t))) data.missing_faces.push_back(j);
    if (mesh.hard_work.faces().contains(t)) data.conflicting_faces.push_back(j);
  }
  id_list shell;
  for (id_type j = 0; j < input.edges.size(); ++j) {
    const edge& e = input.edges[j];
    if (e[0] == e[1]) continue;
    edge_shell(mesh, e, shell);
    if (!any_inside(mesh, shell)) data.discarded_edges.push_back(j);
  }
  for (node_id node : mesh.hard_input.node_bits().flagged_ids())
    if (!mesh.is_attached(node) || !mesh.is_inside(mesh.node_element(node))) data.discarded_nodes.push_back(node);
}

void report_conflicts(const hard_entities<triangle>& conflicts, bool as_errors, const run_context& context) {
  const auto report = [&](const error& grave, const warning& mild) {
    as_errors ? context.raise_error(grave) : context.raise_warning(mild);
  };
  if (conflicts.hard_node_count() > 0) report(tet_errors::node_conflict, tet_warnings::node_conflict);
  if (!conflicts.edges().empty()) report(tet_errors::edge_conflict, tet_warnings::edge_conflict);
  if (!conflicts.faces().empty()) report(tet_errors::face_conflict, tet_warnings::face_conflict);
}

}  // namespace

void check_hard_entities(th4_run& run, const hard_entity_rules& rules) {
  const tet_step_data& data = run.data;
  const run_context& context = run.context;
  if (data.error_code == tet_errors::illegal_coordinates.code ||
      data.error_code == tet_errors::no_memory_for_nodes.code)
    return;
  list_lost_entities(run.mesh, run.input, run.data);

  // The first that is recorded stays.
  const bool has_boundary = !run.input.triangles.empty();
  report_conflicts(run.mesh.hard_work, rules.conflicts_are_errors, context);
  if (has_boundary && data.volume == 0) context.raise_warning(tet_warnings::not_watertight);
  if (!data.discarded_nodes.empty()) context.raise_warning(tet_warnings::nodes_outside);
  if (!data.discarded_edges.empty()) context.raise_warning(tet_warnings::edges_outside);
  if (!data.missing_faces.empty()) context.raise_warning(tet_warnings::faces_outside);
  if (has_boundary && data.boundary_orientation == 0) context.raise_warning(tet_warnings::poorly_oriented);
}

void count_hard_entities_th4(th4_run& run) {
  tet_step_data& data = run.data;
  // Zeroed before the early return, so that a mesh without elements does not keep earlier totals.
  data.hard_nodes_total = data.hard_edges_total = data.hard_faces_total = 0;
  if (run.mesh.element_count() == 0) return;

  auto& hard = run.mesh.hard_input;
  for (id_type j : data.discarded_edges) hard.erase_hard_edge(run.input.edges[j]);
  for (id_type j : data.missing_faces) {
    hard.erase_hard_face(run.input.triangles[j]);
    // A lost triangle does not settle the fate of its sides: one that some element still has stays
    // hard.
    for (const edge& side : sides_of(run.input.triangles[j]))
      if (!find_element_with_edge(run.mesh, side)) hard.erase_hard_edge(side);
  }
  // Discarded nodes are not erased above as edges and faces are, so their number is taken off: 12
  // hard nodes with 2 discarded give 10.
  data.hard_nodes_total = hard.hard_node_count() - data.discarded_nodes.size();
  data.hard_edges_total = hard.edges().size() + hard.opposite_edges().size();
  data.hard_faces_total = hard.faces().size() + hard.opposite_faces().size();
}

}  // namespace quor::brickwork
