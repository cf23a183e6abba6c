// Improving tetrahedra: as a step of a full run, and as a mode of its own on a given mesh.
#include "core/stopwatch.hpp"
#include "delaunay/th4_run.hpp"
#include "geometry/surface_quality.hpp"
#include "gridkit/connectivity.hpp"
#include "gridkit/conversions.hpp"
#include "mesh/element_sets.hpp"
#include "mesh/node_sizes.hpp"
#include "mesh/qualities.hpp"

namespace quor::brickwork {
namespace {

/// A second, shorter round of passes follows where the worst tetrahedron is poor, and below this share of the worst
/// boundary triangle, which would explain it.
constexpr double explained_share = 0.1;
// With `optim_level` 5 the second round has 3 passes; at level 2 or below there is none.
constexpr unsigned passes_spared_in_second_round = 2;

/// Returns whether the tetrahedra had to be turned over.
bool load_given_tets(th4_run& run) {
  load_input_nodes(run);
  if (run.context.stopped()) return false;
  if (!run.mesh.load_elements(gridkit::to_records<tet>(run.data.connectM), 0))
    run.context.raise_error(tet_errors::no_memory_for_given_elements);
  // The record may hold fewer colours than there are tetrahedra, or more; the shorter of the two
  // sets the range.
  for (element_id t = 0; t < std::min(run.data.colors.size(), run.mesh.element_count()); ++t)
    run.mesh.set_tag(t, run.data.colors[t]);

  // The volume is signed and summed over the mesh, so its sign tells how the mesh as a whole is
  // turned. Single inverted tetrahedra do not cause a flip if the sum stays positive. The flip
  // comes before the neighbours are built, so that they fit the final order of corners.
  const double volume = volume6(run.mesh) / 6;
  run.data.volume = std::abs(volume);
  if (volume < 0) flip_tets(run.mesh);
  run.mesh.rebuild_node_elements();
  if (!run.mesh.build_neighbours()) run.context.raise_error(tet_errors::given_mesh_not_conformal);
  return volume < 0;
}

/// Makes the outer faces and those between subdomains hard.
void protect_interfaces(th4_run& run) {
  auto& hard = run.mesh.hard_input;
  // When faces were added, the input triangles and `connectB` are both rewritten from the hard
  // faces, so that the three lists agree.
  if (hard.add_hard_faces(interface_faces(run.mesh, interface_sides::lower_id)) > 0) {
    run.input.triangles.assign(hard.faces().begin(), hard.faces().end());
    if (!gridkit::assign(run.data.connectB, run.input.triangles)) throw std::bad_alloc();
  }
  // `load_input_th4` counted before these faces were added.
  count_hard_input(run);
}

// Later sources win over earlier ones: first the lengths of the edges, then the sizes of the
// input, then the background mesh for the nodes that it covers without owning them.
void size_given_nodes(th4_run& run) {
  const auto edges = gridkit::copy_edges(run.mesh.elements());
  overlay_positive_sizes(run.mesh.sizes(), node_sizes_from_edges(run.mesh.points(), edges));
  overlay_positive_sizes(run.mesh.sizes(), run.input.sizes);
  check_background_th4(run);
  sizes_from_background_th4(run);
}

// The index of loose nodes takes its extent from the box of the mesh, and has to be reset before
// the soft nodes go in.
void index_given_nodes(th4_run& run) {
  run.mesh.rebuild_point_locator();
  run.mesh.loose_nodes.reset_box(run.mesh.box.low, run.mesh.box.high);
  run.mesh.index_loose_nodes(run.input.soft_nodes);
}

}  // namespace

void regularize_th4(th4_run& run) {
  const th4_settings_type& settings = run.settings;
  if (settings.optim_level == 0 || run.context.check_interruption()) return;
  run.context.display(0, "Regularize mesh.\n");

  optimiser_th4 opt(run.mesh, run.context.stage_context(regularisation_stage),
                    {.use_sizes = true, .background_sizes = run.mesh.has_background(), .corner_angles = true});
  // Only nodes in use count against the limit.
  opt.budget = node_budget::under_limit(settings.nodes_limit, run.mesh.count_used_nodes());
  tet_schedule schedule = settings.optim_switches;
  schedule.passes = settings.optim_level;
  schedule.exponent = settings.optim_weight;
  regularize_th4_passes(opt, schedule);

  const double worst = lowest_quality(run.mesh);
  // With a boundary shape of 0.5 the bar is 0.05, so a worst quality of 0.02 calls for a second
  // round if it is also below `poor_quality`. With a boundary shape of 0.1 the bar is 0.01, and
  // the boundary is taken as the cause.
  const bool worse_than_boundary_explains = worst < poor_quality && worst < explained_share * run.data.boundary_shape;
  if (schedule.passes <= passes_spared_in_second_round || !worse_than_boundary_explains ||
      run.context.check_interruption())
    return;
  run.mesh.rebuild_point_locator();
  schedule.passes -= passes_spared_in_second_round;
  regularize_th4_passes(opt, schedule);
}

// The tetrahedra are loaded before the hard input is registered, and `protect_interfaces` then
// adds to that input, so these steps cannot change places. The boundary shape is measured after
// the interfaces have joined the triangles, since `regularize_th4` compares against it.
void run_th4_regularize(th4_run& run) {
  if (run.data.connectM.empty()) return;
  run.context.display(0, "Initialization.\n");
  const bool flipped = load_given_tets(run);
  load_input_th4(run, track_opposites::no);
  if (!run.context.check_interruption()) {
    protect_interfaces(run);
    size_given_nodes(run);
    index_given_nodes(run);
    run.data.boundary_shape = min_triangle_shape(run.mesh.points(), run.input.triangles);
  }
  // Runs after an interruption as well, because `judge_quality` reads the stored qualities.
  run.data.Qmin_in = update_qualities(run.mesh, measured_elements::live);
  run.context.complete_stage(loading_stage);

  const stopwatch watch;
  regularize_th4(run);
  run.context.complete_stage(regularisation_stage);
  run.data.optim_time = watch.seconds();

  if (!run.data.error_raised()) run.context.display(0, "Finalize mesh.\n");
  judge_quality(run, tet_errors::given_degenerate_element, tet_warnings::given_poor_quality);
  if (run.mesh.element_count() == 0) return;  // It could not be loaded: the record keeps what it was given.
  run.mesh.purge({.first_node = run.input.node_count, .compact_tets = true, .compact_nodes = true});
  compute_edge_qualities_th4(run);
  // The work was done with a positive total volume. With `keep_orientation` the mesh is turned
  // only if it came in negative, which gives back its own orientation. Without it the mesh is
  // turned in both cases, so it leaves with a negative volume whichever way it came.
  if (flipped || !run.settings.keep_orientation) flip_tets(run.mesh);
  export_data_out_th4(run, tet_errors::no_memory_for_given_export);
}

}  // namespace quor::brickwork
