// The tetrahedra of the convex hull of the hard nodes.
#include "core/stopwatch.hpp"
#include "delaunay/hard_entity_checks.hpp"
#include "delaunay/th4_run.hpp"
#include "mesh/qualities.hpp"
#include "mesh/walks.hpp"
#include "optim/edge_removal.hpp"

namespace quor::brickwork {
namespace {

/// The further away its corners are, the less of the hull they take with them.
constexpr enclosure distant_cube{.box_factor = 10};

void restore_boundary_without_new_nodes(th4_run& run) {
  if (!restore_boundary(run, node_budget(0)).empty()) run.context.raise_error(tet_errors::budget_spent_after_edges);
  if (!run.context.stopped()) remove_edges_pass_th4(run.mesh, run.mesh.box_corners, run.input.node_count);
}

void tag_convex_hull(delaunay_mgr& mesh) {
  for (element_id t = 0; t < mesh.element_count(); ++t)
    if (mesh.is_live(t)) mesh.set_tag(t, 0);
  id_list ball;
  for (node_id corner : mesh.box_corners) {
    element_ball(mesh, corner, ball);
    for (element_id t : ball) mesh.set_tag(t, outside_tag);
  }
  mesh.rebuild_node_elements();
}

/// Nodes and edges in conflict are only warned of here, and so are the faces that they may have taken with them.
bool conflicts_are_errors(const th4_run& run) {
  return run.settings.strict && run.mesh.hard_work.hard_node_count() == 0 && run.mesh.hard_work.edges().empty();
}

}  // namespace

void run_th4_insert_only(th4_run& run) {
  const stopwatch watch;
  load_input_nodes(run);
  load_input_th4(run, track_opposites::no);
  run.context.complete_stage(loading_stage);

  build_front_mesh(run, distant_cube);
  if (run.settings.strict) restore_boundary_without_new_nodes(run);
  tag_convex_hull(run.mesh);
  run.data.volume = volume6(run.mesh) / 6;
  // No orientation is looked for here, so that a boundary is always reported as poorly oriented.
  check_hard_entities(run, {.conflicts_are_errors = conflicts_are_errors(run)});
  run.data.init_time = watch.seconds();
  run.context.complete_stage(front_stage);

  if (run.data.error_raised()) {
    run.mesh.clear_elements();
    run.data.volume = 0;
  } else {
    run.context.display(0, "Finalize mesh.\n");
  }
  run.mesh.purge({.first_node = run.input.node_count, .compact_tets = true, .compact_nodes = true});
  if (run.data.volume > 0 && !run.context.check_interruption()) run.data.Qmin = lowest_quality(run.mesh);
  export_data_out_th4(run, tet_errors::no_memory_for_insert_only_export);
}

void run_tetrahedral_mode(bool strict, run_data& data, const run_context& context) {
  tet_step_data result;
  result.pos = data.pos;
  result.connectB = data.connectB;
  result.connectE = data.connectE;
  result.isolated_nodes = data.isolated_nodes;

  delaunay_th4 mesher;
  mesher.settings.mode = th4_mode::insert_only;
  mesher.settings.strict = strict;
  mesher.run_th4(result, context);

  static_cast<run_figures&>(data) = result;
  copy_tet_results(result, data);
  data.tets_count = result.elements_count;
  data.volume_tets = result.volume;
  data.mesh_time = std::exchange(data.init_time, 0);
  data.connectM = std::move(result.connectM);
  data.neighbors = std::move(result.neighbors);
  data.shape_qualities = std::move(result.shape_qualities);
  data.histo_QS = std::move(result.histo_QS);
}

}  // namespace quor::brickwork
