// The steps that regularise a mesh given by the caller.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "core/stopwatch.hpp"
#include "geometry/primitives.hpp"
#include "gridkit/connectivity.hpp"
#include "gridkit/conversions.hpp"
#include "hexdom/delaunay_h8.hpp"
#include "hexdom/finalisation.hpp"
#include "hexdom/regularisation.hpp"
#include "kernel/background_mesh.hpp"
#include "mesh/element_sets.hpp"
#include "mesh/node_sizes.hpp"
#include "mesh/qualities.hpp"

namespace quor::brickwork {
namespace {

/// False when the store cannot stand for the given mesh, which then stays in the record as it is.
bool load_given_mesh(delaunay_h8& engine) {
  run_data& data = engine.data;
  engine.load_input_nodes();
  if (data.error_raised()) return false;
  if (!engine.mesh.load_elements(gridkit::to_records<element>(data.connectM), 0)) {
    engine.context.raise_error(errors::no_memory_for_given_elements);
    return false;
  }
  const double volume = volume6(engine.mesh) / 6;
  if (!std::isfinite(volume) || !std::ranges::all_of(data.colors, is_valid_tag)) {
    engine.context.raise_error(errors::given_mesh_not_valid);
    return false;
  }
  for (element_id e = 0; e < data.colors.size(); ++e) engine.mesh.set_tag(e, data.colors[e]);
  data.volume = volume;
  return true;
}

/// A quadrangle that meets triangles, or half of another quadrangle, is linked to nothing: all look like outer faces.
bool has_half_met_quadrangle(std::span<const face> unlinked) {
  triangle_set triangles;
  for (const face& f : unlinked)
    if (is_triangle(f)) triangles.insert(as_triangle(f));
  for (const face& f : unlinked) {
    if (is_triangle(f)) continue;
    for (unsigned corner = 0; corner < 4; ++corner)
      if (triangles.contains(corner_triangle(f, corner))) return true;
    for (unsigned corner = 0; corner < 4; ++corner) triangles.insert(corner_triangle(f, corner));
  }
  return false;
}

void link_and_check(delaunay_h8& engine) {
  mixed_mesh& mesh = engine.mesh;
  if (engine.data.volume <= 0) engine.context.raise_error(errors::given_mesh_not_valid);
  mesh.rebuild_node_elements();
  if (!mesh.build_neighbours() || has_half_met_quadrangle(boundary_faces(mesh)))
    engine.context.raise_error(errors::given_mesh_not_conformal);
}

/// The outer faces and those between two colours become walls. If the caller did not list them all, it gets the list.
void register_boundary(delaunay_h8& engine) {
  hard_entities<face>& hard = engine.mesh.hard_input;
  if (hard.add_hard_faces(interface_faces(engine.mesh, interface_sides::lower_id)) != 0) {
    engine.walls.assign(hard.faces().begin(), hard.faces().end());
    if (!gridkit::assign(engine.data.connectB, engine.walls)) throw std::bad_alloc();
  }
  engine.count_hard_input();
}

/// Null when the caller gave none, or one that is not valid.
std::unique_ptr<background_mesh> load_background(delaunay_h8& engine) {
  if (engine.data.background_mesh.empty() || engine.context.check_interruption()) return nullptr;
  auto background = background_mesh::load(engine.mesh.points(), engine.mesh.sizes(),
                                          gridkit::to_records<tet>(engine.data.background_mesh), {});
  if (!background) engine.context.raise_error(errors::bad_background_mesh);
  return background;
}

void follow_background(delaunay_h8& engine, background_mesh& background) {
  engine.background = &background.walker();
  id_list nodes = all_ids(engine.mesh.node_count());
  engine.mesh.keep_attached_nodes(nodes);
  engine.sizes_from_background(nodes);
}

/// The index takes only what lies in its box.
void index_soft_nodes(mixed_mesh& mesh, id_span nodes) {
  if (nodes.empty()) return;
  const bounding_box box = node_box(mesh.points(), nodes);
  mesh.loose_nodes.reset_box(box.low, box.high);
  mesh.index_loose_nodes(nodes);
}

void finalise(delaunay_h8& engine) {
  if (!engine.data.error_raised()) engine.context.display(0, "Finalize mesh.\n");
  check_lowest_quality(engine, errors::given_degenerate_element, warnings::given_poor_quality);
  if (!export_mesh(engine.mesh, engine.input_node_count, 0, engine.data))
    engine.context.raise_error(errors::no_memory_for_given_export);
  compute_edge_qualities(engine);
  measure_volumes(engine.data);
}

}  // namespace

void run_h8_regularize_steps(delaunay_h8& engine) {
  mixed_mesh& mesh = engine.mesh;
  const run_context& context = engine.context;
  if (!load_given_mesh(engine)) return;
  link_and_check(engine);
  engine.load_hard_entities(track_opposites::no);
  if (!context.check_interruption()) register_boundary(engine);
  // A run that has stopped still hands back the caller's sizes.
  std::vector<double> sizes;
  try {
    if (!context.check_interruption())
      sizes = node_sizes_from_edges(mesh.points(), gridkit::copy_edges(mesh.elements()));
  } catch (const std::bad_alloc&) {
    context.raise_error(errors::no_memory_for_given_sizes);
  }
  engine.set_node_sizes(sizes);
  const auto background = load_background(engine);
  if (background) follow_background(engine, *background);
  index_soft_nodes(mesh, engine.data.soft_nodes);
  engine.data.Qmin_in = update_qualities(mesh, measured_elements::live);
  context.complete_stage(loading_stage);

  const stopwatch watch;
  if (engine.settings.optim_level > 0 && !context.check_interruption()) {
    context.display(0, "Regularize mesh.\n");
    mesh.adjacency().set_conforming_mode(true);
    conformity_state state{.wall_quads_wanted = true, .conformal = true};
    regularize_h8(engine, state);
  }
  context.complete_stage(regularisation_stage);
  engine.data.optim_time = watch.seconds();
  finalise(engine);
}

}  // namespace quor::brickwork
