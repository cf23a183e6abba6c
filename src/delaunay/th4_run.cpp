/*
 * Holds the steps that the modes of a run are put together from. They work on one shared
 * `th4_run`: the early ones fill its mesh from the input, the late ones measure that mesh and
 * write it to the record. Several return at once when the run has been interrupted, leaving the
 * mesh and the record as they were. The late steps rely on qualities stored in the mesh, which
 * must be up to date by then.
 */
#include "delaunay/th4_run.hpp"

#include <algorithm>
#include <utility>

#include "delaunay/recovery/delaunay_th4_bdry.hpp"
#include "geometry/quality.hpp"
#include "gridkit/conversions.hpp"
#include "gridkit/metrics.hpp"

namespace quor::brickwork {
namespace {

/// The record takes all the arrays or none, and shares none of them.
bool export_arrays(const tet_mesh& mesh, run_data& data) {
  // The arrays are built aside and swapped in only when the last has succeeded, so running out of
  // memory leaves the record's own arrays untouched.
  run_data out;
  const bool complete =
      gridkit::assign(out.pos, mesh.points()) && gridkit::assign(out.metrics, mesh.sizes()) &&
      gridkit::assign(out.connectM, mesh.elements()) && gridkit::assign(out.neighbors, mesh.neighbours()) &&
      gridkit::assign(out.shape_qualities, mesh.qualities()) &&
      gridkit::assign(out.element_of_node, mesh.node_elements()) &&
      out.element_of_node.resize(mesh.node_count(), no_id) && gridkit::assign(out.colors, mesh.tags());
  if (!complete) return false;
  data.pos.swap(out.pos);
  data.metrics.swap(out.metrics);
  data.connectM.swap(out.connectM);
  data.neighbors.swap(out.neighbors);
  data.shape_qualities.swap(out.shape_qualities);
  data.element_of_node.swap(out.element_of_node);
  data.colors.swap(out.colors);
  data.histo_QS.process(mesh.qualities());
  return true;
}

}  // namespace

// ---- Steps that begin a run

void load_input_nodes(th4_run& run, id_span order) {
  const std::vector<vec3> points = gridkit::to_points(run.data.pos);
  if (order.empty()) {
    if (!run.mesh.load_nodes(points)) run.context.raise_error(tet_errors::no_memory_for_nodes);
  } else if (run.mesh.reserve(count_of(order), 0)) {
    // A node's new id is its position in `order`, which matches the ids that
    // `renumber_input_nodes` gave the rest of the input.
    for (node_id node : order) run.mesh.add_node(points[node], 0);
  } else {
    run.context.raise_error(tet_errors::no_memory_for_ordered_nodes);
  }
}

// An interrupted run registers nothing, and its counts stay as they were.
void load_input_th4(th4_run& run, track_opposites track) {
  if (run.context.check_interruption()) return;
  run.mesh.hard_input.build(run.input.isolated_nodes, run.input.edges, run.input.triangles, track);
  count_hard_input(run);
  if (run.data.hard_nodes_in > run.settings.nodes_limit) run.context.raise_error(tet_errors::too_many_hard_nodes);
}

void count_hard_input(th4_run& run) {
  run.data.hard_nodes_in = run.mesh.hard_input.hard_node_count();
  run.data.hard_edges_in = run.mesh.hard_input.edges().size();
  run.data.hard_faces_in = run.mesh.hard_input.faces().size();
}

void check_background_th4(th4_run& run) {
  if (run.context.check_interruption() || run.input.background.empty()) return;
  if (!run.mesh.load_background_mesh(run.input.background)) run.context.raise_error(tet_errors::bad_background_mesh);
}

void sizes_from_background_th4(th4_run& run) {
  if (!run.mesh.has_background() || run.context.check_interruption()) return;
  // The list starts with all nodes and is then cut down to those on live tetrahedra. A node for
  // which the walker finds no size, or which belongs to the background mesh, keeps the size it
  // has.
  id_list nodes = all_ids(run.mesh.node_count());
  run.mesh.keep_nodes_on_live_tets(nodes);
  segment_walker& walker = run.mesh.walker();
  for (node_id node : nodes)
    if (!walker.knows_node(node))
      if (const auto size = walker.size_at_point(run.mesh.point(node))) run.mesh.set_size(node, *size);
}

void build_front_mesh(th4_run& run, const enclosure& cube) {
  // Without hard nodes there is nothing to enclose, so the mesh stays without tetrahedra and the
  // box in the record is not written.
  if (run.context.stopped() || run.mesh.hard_input.hard_node_count() == 0) return;
  const auto [low, high] = triangulate_flagged_nodes(run.mesh, cube, run.context.stage_context(front_stage));
  run.data.bbox_min = {low.x, low.y, low.z};
  run.data.bbox_max = {high.x, high.y, high.z};
}

id_list restore_boundary(th4_run& run, node_budget budget) {
  if (run.context.check_interruption()) return {};
  // What is left of the budget limits how many nodes the recovery may add.
  delaunay_th4_bdry worker(run.mesh, budget.left(), run.context.stage_context(recovery_stage));
  return worker.recover_boundary({run.input.triangles, run.input.edges, run.input.isolated_nodes});
}

// ---- Steps that end a run

double lowest_quality(const tet_mesh& mesh) {
  // An optional keeps a domain without tetrahedra apart from one whose worst quality is really 0
  // or less.
  std::optional<double> lowest;
  for (element_id t = 0; t < mesh.element_count(); ++t)
    if (mesh.is_inside(t) && (!lowest || mesh.quality(t) < *lowest)) lowest = mesh.quality(t);
  return lowest.value_or(0);
}

// Reads stored qualities and measures nothing, so a change of the mesh must be followed by an
// update before this. A domain without tetrahedra is judged as quality 0.
void judge_quality(th4_run& run, const error& degenerate, const warning& poor) {
  run.data.Qmin = lowest_quality(run.mesh);
  if (run.data.Qmin < negligible_quality) run.context.raise_error(degenerate);
  if (run.data.Qmin < poor_quality) run.context.raise_warning(poor);
}

void compute_edge_qualities_th4(th4_run& run) {
  if (!run.settings.compute_edge_qualities || run.context.check_interruption()) return;
  gridkit::edge_qualities(run.mesh.points(), run.mesh.elements(), run.mesh.sizes(), run.data.histo_QH);
}

// Exchanging two corners reverses the sign of the volume. The first two neighbours change places
// with them, so that each stays behind its own face. A second call restores the first state.
void flip_tets(tet_mesh& mesh) {
  for (element_id t = 0; t < mesh.element_count(); ++t) {
    const auto [a, b, c, d] = mesh.element(t);
    mesh.set_element(t, {b, a, c, d});
    tet_mesh::neighbour_row row = mesh.neighbours(t);
    std::swap(row[0], row[1]);
    mesh.set_neighbours(t, row);
  }
}

bool export_data_out_th4(th4_run& run, const error& out_of_memory) {
  const tet_mesh& mesh = run.mesh;
  tet_step_data& data = run.data;
  data.hard_nodes_total = mesh.hard_input.hard_node_count();
  data.hard_edges_total = mesh.hard_input.edges().size();
  data.hard_faces_total = mesh.hard_input.faces().size();
  // Subdomain tags count from 0, so the highest plus one is their number: tags 0, 1 and 2 give 3.
  // This relies on the purge having removed the tetrahedra outside.
  if (mesh.element_count() > 0) data.subdomains_count = std::ranges::max(mesh.tags()) + 1;

  // On failure the totals of hard entities are already written, but the counts of nodes and
  // tetrahedra below keep their earlier values, in step with the arrays that were not replaced.
  if (run.settings.export_mesh && !export_arrays(mesh, data)) {
    run.context.raise_error(out_of_memory);
    return false;
  }
  data.used_nodes_count = mesh.count_used_nodes();
  data.nodes_count = mesh.node_count();
  data.elements_count = mesh.element_count();
  // False here means that no mesh was asked for; the counts above are valid all the same.
  return run.settings.export_mesh;
}

}  // namespace quor::brickwork
