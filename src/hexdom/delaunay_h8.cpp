/*
 * Runs a meshing job from its settings and data record. `run_h8` sets up the context with the
 * progress shares of the chosen mode, then either calls the tetrahedral mode or builds an engine
 * and hands it to one of two sequences of steps. The engine methods here bring nodes, hard
 * entities and sizes from the record into the mesh, and report failures through the context.
 */
#include "hexdom/delaunay_h8.hpp"

#include <array>
#include <new>

#include "delaunay/delaunay_th4.hpp"
#include "gridkit/conversions.hpp"
#include "mesh/node_sizes.hpp"

namespace quor::brickwork {
namespace {

// The values index the rows of `stage_weights`, so the two must keep the same order. Each row adds
// up to 1, as in 0.05 + 0.7 + 0.2 + 0.05.
enum run_mode : unsigned { fill_domain, regularize_given_mesh, tetrahedra_only };

/// By mode: the shares of loading, meshing, regularisation and the rest in the progress.
constexpr std::array<std::array<double, 4>, 3> stage_weights{
    {{0.05, 0.7, 0.2, 0.05}, {0.05, 0, 0.9, 0.05}, {0.05, 0.85, 0, 0.1}}};

void pad_to_quadrangles(dense2D<unsigned>& faces) {
  // A matrix of triangles alone gets a fourth row of `no_id`, so that both kinds of face have four
  // slots.
  if (faces.rows() != 4 && !faces.resize(4, faces.cols(), no_id)) throw std::bad_alloc();
}

}  // namespace

void run_h8(const mesher::settings_type& settings, run_data& data) {
  // The mode is used as an index without a check, so it must be 0, 1 or 2.
  const root_context context(data, {settings.display_hdl, settings.interrupt_hdl, settings.pass_thru},
                             stage_weights[settings.mode], {settings.progress_start, settings.progress_width});
  // Comes before the branch, so that every mode sees four rows.
  pad_to_quadrangles(data.connectB);
  if (settings.mode == tetrahedra_only) {
    run_tetrahedral_mode(settings.strictness > 0, data, context.stage_context(meshing_stage));
  } else {
    delaunay_h8 engine(settings, data, context);
    if (settings.mode == fill_domain)
      run_h8_steps(engine);
    else
      run_h8_regularize_steps(engine);
  }
  // An exception from any step skips this.
  context.complete();
}

delaunay_h8::delaunay_h8(const mesher::settings_type& run_settings, run_data& record, const run_context& run)
    : settings(run_settings),
      data(record),
      context(run),
      input_node_count(record.pos.cols()),
      walls(gridkit::to_records<face>(record.connectB)) {}

void delaunay_h8::load_input_nodes() {
  if (!mesh.load_nodes(gridkit::to_points(data.pos))) context.raise_error(errors::no_memory_for_nodes);
}

void delaunay_h8::load_hard_entities(track_opposites track) {
  // After an interruption the hard input stays unbuilt and its counts are not updated.
  if (context.check_interruption()) return;
  mesh.hard_input.build(data.isolated_nodes, gridkit::to_records<edge>(data.connectE), walls, track);
  // Must precede the test below, which reads the count it stores. The record thus has the counts
  // even when the limit is exceeded.
  count_hard_input();
  if (data.hard_nodes_in > settings.nodes_limit) context.raise_error(errors::too_many_hard_nodes);
}

void delaunay_h8::count_hard_input() {
  data.hard_nodes_in = mesh.hard_input.hard_node_count();
  data.hard_edges_in = mesh.hard_input.edges().size();
  data.hard_faces_in = mesh.hard_input.faces().size();
}

void delaunay_h8::set_node_sizes(std::span<const double> derived) {
  // Order matters: the sizes from the record go on last, so they prevail over derived ones where
  // both are positive.
  overlay_positive_sizes(mesh.sizes(), derived);
  overlay_positive_sizes(mesh.sizes(), data.metrics);
}

void delaunay_h8::sizes_from_background(id_span nodes) {
  // Without a background there is nothing to look up, and the nodes keep their sizes.
  if (background == nullptr || nodes.empty() || context.check_interruption()) return;
  for (node_id node : nodes)
    if (const auto size = background->size_at_point_chain(mesh.point(node))) mesh.set_size(node, *size);
}

}  // namespace quor::brickwork
