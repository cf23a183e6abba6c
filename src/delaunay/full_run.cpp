// The steps from a closed surface of triangles to the refined tetrahedra inside it.
#include <algorithm>

#include "core/stopwatch.hpp"
#include "delaunay/auxiliary_mesh.hpp"
#include "delaunay/boundary_closer.hpp"
#include "delaunay/hard_entity_checks.hpp"
#include "delaunay/refinement.hpp"
#include "delaunay/subdomains.hpp"
#include "delaunay/th4_run.hpp"
#include "geometry/surface_quality.hpp"
#include "gridkit/metrics.hpp"
#include "kernel/size_interpolation.hpp"
#include "mesh/node_sizes.hpp"
#include "mesh/qualities.hpp"

namespace quor::brickwork {
namespace {

constexpr enclosure near_cube{.box_factor = 3, .helper_nodes = true};

// ---- Sizes

bool needs_sizes(const th4_settings_type& settings) {
  // If none of these is wanted, only the sizes given in the input are loaded, and no size is
  // derived from the boundary or the background.
  return settings.refine || settings.optim_level > 0 || settings.compute_edge_qualities;
}

void init_node_sizes(th4_run& run, std::span<const triangle> triangles, std::span<const edge> edges) {
  if (run.context.check_interruption()) return;
  // The derived sizes overwrite the whole field, so the positive input sizes must be laid over
  // them afterwards to take precedence.
  std::ranges::copy(node_sizes_from_boundary(run.mesh.points(), triangles, edges), run.mesh.sizes().begin());
  overlay_positive_sizes(run.mesh.sizes(), run.input.sizes);
}

/// `dropped` ascends.
template <class Record>
std::vector<Record> without(const std::vector<Record>& records, id_span dropped) {
  // The order is kept: of records 0 to 3 with {1} dropped, 0, 2 and 3 remain. The binary search
  // relies on `dropped` being sorted.
  std::vector<Record> kept;
  for (id_type j = 0; j < records.size(); ++j)
    if (!std::ranges::binary_search(dropped, j)) kept.push_back(records[j]);
  return kept;
}

/// Faces and edges that did not make it into the mesh have no say in its sizes.
void init_node_sizes_kept(th4_run& run) {
  const std::vector<triangle> triangles = without(run.input.triangles, run.data.missing_faces);
  init_node_sizes(run, triangles, without(run.input.edges, run.data.discarded_edges));
  run.data.boundary_shape = min_triangle_shape(run.mesh.points(), triangles);
}

void size_remaining_nodes(th4_run& run) {
  delaunay_mgr& mesh = run.mesh;
  // Left over are the nodes that neither the boundary, the input nor the background gave a
  // positive size, as far as live tetrahedra use them.
  id_list nodes = all_ids(mesh.node_count());
  std::erase_if(nodes, [&](node_id node) { return mesh.size(node) > 0; });
  mesh.keep_nodes_on_live_tets(nodes);
  if (nodes.empty()) return;

  // With a target, every such node starts from it and the gradation limit then adjusts the sizes.
  // Otherwise they are interpolated by way of an auxiliary mesh of the convex hull.
  if (const auto target = usable_size(run.settings.target_metric)) {
    for (node_id node : nodes) mesh.set_size(node, *target);
    mesh.compact_elements();
    gridkit::bound_metric_gradations(mesh.points(), mesh.elements(), nodes, run.settings.max_gradation, mesh.sizes());
  } else {
    interpolate_sizes_aux_mesh(mesh, std::move(nodes), mesh_convex_hull);
  }
}

void complete_node_sizes(th4_run& run) {
  if (needs_sizes(run.settings)) {
    // Starting over from the kept entities overwrites all sizes, so this has to come before the
    // background is applied and before the remaining nodes are filled in.
    if (!run.data.missing_faces.empty() || !run.data.discarded_edges.empty()) init_node_sizes_kept(run);
    sizes_from_background_th4(run);
  }
  if (!run.context.check_interruption()) size_remaining_nodes(run);
}

// ---- The steps

void initialise(th4_run& run, id_span node_order) {
  run.context.display(0, "Initialization.\n");
  load_input_nodes(run, node_order);
  load_input_th4(run, track_opposites::yes);
  if (needs_sizes(run.settings)) {
    init_node_sizes(run, run.input.triangles, run.input.edges);
    check_background_th4(run);
  } else {
    overlay_positive_sizes(run.mesh.sizes(), run.input.sizes);
  }
  run.context.complete_stage(loading_stage);
}

/// Returns the nodes that the recovery of the boundary has added.
id_list mesh_boundary_nodes(th4_run& run) {
  // An interrupted run still completes both stages, so that the progress reaches the same point
  // either way. The budget for recovery is worked out after the front mesh, from the nodes then in
  // use.
  if (!run.context.check_interruption()) {
    run.context.display(0, "Front mesh.\n");
    build_front_mesh(run, near_cube);
  }
  run.context.complete_stage(front_stage);
  id_list steiner_nodes =
      restore_boundary(run, node_budget::under_limit(run.settings.nodes_limit, run.mesh.count_used_nodes()));
  run.context.complete_stage(recovery_stage);
  return steiner_nodes;
}

/// Returns false when the run has stopped.
bool tag_subdomains(th4_run& run) {
  if (run.context.check_interruption()) return false;
  const subdomains found = find_subdomains(run.mesh, run.settings.subdomain_rule);
  run.data.subdomains_count = found.count;
  run.data.boundary_orientation = static_cast<unsigned>(found.orientation);
  return true;
}

void find_domain(th4_run& run) {
  // `volume6` is six times the volume: a tetrahedron spanned by three perpendicular unit edges
  // gives 1, hence a volume of 1/6.
  if (tag_subdomains(run)) run.data.volume = volume6(run.mesh) / 6;
  bool closed = false;
  // Only a run that is not strict closes the boundary, and only if no subdomain was found or faces
  // are still waiting to be restored. Closing changes which tetrahedra are inside, so they are
  // tagged again.
  if (!run.settings.strict && (run.data.subdomains_count == 0 || !run.mesh.hard_work.faces().empty())) {
    close_boundary(run.mesh, run.input.triangles, run.context.stage_context(recovery_stage));
    closed = tag_subdomains(run);
  }
  // A stopped recovery registers what it had still to do as conflicts, which the input need not have: after a stop,
  // nothing is checked.
  if (run.context.stopped()) return;
  run.mesh.rebuild_node_elements();
  // The checks still see the volume from before the closing, so that a surface that enclosed nothing is reported as
  // open, although the closed one is meshed.
  check_hard_entities(run, {.conflicts_are_errors = run.settings.strict});
  if (closed) run.data.volume = volume6(run.mesh) / 6;
}

void prepare_size_field(th4_run& run, id_list& steiner_nodes) {
  delaunay_mgr& mesh = run.mesh;
  // This takes in all input triangles. If some faces or edges were lost, `complete_node_sizes`
  // replaces it by the value for the kept triangles, so it must come first.
  run.data.boundary_shape = min_triangle_shape(mesh.points(), run.input.triangles);
  complete_node_sizes(run);

  // Added nodes that no live tetrahedron uses are dropped from the caller's list too, so `refine`
  // later hands the generator just those that are counted here.
  mesh.keep_nodes_on_live_tets(steiner_nodes);
  run.data.steiner_nodes_count = count_of(steiner_nodes);
  for (node_id node : steiner_nodes)
    if (!mesh.locator.index().contains(node)) mesh.locator.index().insert(node);
  mesh.index_loose_nodes(run.input.soft_nodes);

  // The mesh as it stands before refinement becomes its own background, unless the input brings
  // one. `consistent` has set the target metric to 0 for this case.
  if (run.settings.compact_nodes && run.input.background.empty() && !run.context.stopped()) {
    mesh.compact_elements();
    mesh.load_background_mesh(mesh.elements(), mesh.tags());
  }
}

void refine(th4_run& run, layer_generator& generator, id_list steiner_nodes) {
  if (run.context.check_interruption()) return;
  const th4_settings_type& settings = run.settings;
  const run_context stage = run.context.stage_context(refinement_stage);
  run.mesh.cavity_mode = run.input.edges.empty() ? cavity_guard::hard_faces : cavity_guard::hard_faces_and_edges;
  // The budget and the node list are set before the early return, so `convert_unrefined` finds
  // them as well.
  generator.budget = node_budget::under_limit(settings.nodes_limit, run.mesh.count_used_nodes());
  generator.node_list = std::move(steiner_nodes);
  if (!settings.refine) return generator.convert_unrefined(run.mesh, stage);

  run.context.display(0, "Refine mesh.\n");
  // Input nodes that are not hard. With 100 input nodes and 60 hard ones this is 40; with 108 hard
  // ones the minimum makes it 0 instead of letting the difference fall below zero.
  const id_type idle_nodes =
      run.input.node_count - std::min(run.input.node_count, run.mesh.hard_input.hard_node_count());
  if (!reserve_for_refine(run.mesh, {settings.target_metric, settings.max_gradation}, settings.nodes_limit, idle_nodes))
    run.context.raise_error(tet_errors::no_memory_for_refinement);
  if (run.context.check_interruption()) return;
  refine_mesh(run.mesh, generator, stage);
  if (generator.budget.exhausted()) run.context.raise_warning(tet_warnings::nodes_limit_reached);
}

/// Returns whether the record holds the mesh.
bool finalise(th4_run& run) {
  if (!run.data.error_raised()) run.context.display(0, "Finalize mesh.\n");
  // Judging may itself raise an error, so the test that empties the mesh has to follow it.
  if (run.data.volume > 0) judge_quality(run, tet_errors::degenerate_element, tet_warnings::poor_quality);
  if (run.data.error_raised()) {
    run.mesh.clear_elements();
    run.data.Qmin = 0;
  }
  // Compaction of nodes begins behind the input nodes, so their ids hold: with 100 input nodes,
  // 100 is the first id that may change.
  const bool compact = run.settings.compact_output;
  run.mesh.purge(
      {.first_node = compact ? run.input.node_count : no_id, .compact_tets = true, .compact_nodes = compact});
  compute_edge_qualities_th4(run);
  // Turned over last, after the qualities have been computed on the mesher's own orientation.
  if (!run.settings.keep_orientation) flip_tets(run.mesh);

  // If the input nodes were not all loaded, the store cannot match the record, and nothing is
  // exported.
  const bool loaded = run.mesh.node_count() >= run.input.node_count;
  const bool exported = loaded && export_data_out_th4(run, tet_errors::no_memory_for_export);
  count_hard_entities_th4(run);
  return exported;
}

}  // namespace

void run_th4_steps(th4_run& run, layer_generator* generator) {
  // Without triangles there is no domain, and the record keeps its cleared outputs.
  if (run.input.triangles.empty()) return;
  stopwatch watch;
  // An empty list means that the nodes keep their input order.
  const id_list old_ids =
      run.settings.renumber_input && run.settings.refine ? renumber_input_nodes(run.input) : id_list();
  initialise(run, old_ids);
  id_list steiner_nodes = mesh_boundary_nodes(run);
  find_domain(run);
  // Decided once, after a possible closing of the boundary. Without a domain the stages below are
  // skipped but still completed, and `finalise` runs all the same.
  const bool has_domain = run.data.volume > 0;
  if (has_domain) prepare_size_field(run, steiner_nodes);
  run.data.init_time = watch.lap();

  if (has_domain && generator != nullptr) refine(run, *generator, std::move(steiner_nodes));
  run.context.complete_stage(refinement_stage);
  run.data.mesh_time = watch.lap();

  if (has_domain) regularize_th4(run);
  run.context.complete_stage(regularisation_stage);
  run.data.optim_time = watch.lap();

  const bool exported = finalise(run);
  // Last, because every step before it uses the working order. `exported` tells whether the record
  // holds a mesh besides its lists.
  if (!old_ids.empty()) restore_input_numbering(run.data, old_ids, exported);
}

}  // namespace quor::brickwork
