// The steps that regularise a mesh given by the caller.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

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

/// An edge of an element, with its lower node first.
struct edge_of_element {
  edge along;
  element_id element;
  unsigned index;
};

std::vector<edge_of_element> edges_by_nodes(std::span<const element> elements) {
  std::vector<edge_of_element> edges;
  for (element_id e = 0; e < elements.size(); ++e)
    for (unsigned k = 0; k < edge_count(elements[e]); ++k) {
      const edge along = element_edge(elements[e], k);
      edges.push_back({along[0] < along[1] ? along : reversed(along), e, k});
    }
  std::ranges::sort(edges, {}, [](const edge_of_element& e) { return std::pair(e.along, e.element); });
  return edges;
}

/// The mean of the nodes of the face that are not on the edge. Two faces that share these nodes get the same point.
vec3 point_beside(point_span points, const face& f, const edge& along) {
  vec3 sum;
  unsigned count = 0;
  for (node_id n : nodes_of(f))
    if (n != along[0] && n != along[1]) {
      sum += points[n];
      ++count;
    }
  return count == 0 ? points[along[0]] : sum / count;
}

/// What an element fills around one of its edges, seen from the edge's lower node: the angle that turns from a point
/// of one face beside the edge to a point of the other.
struct edge_angle {
  vec3 from, to;
};

edge_angle angle_at(point_span points, const element& e, unsigned k) {
  const edge along = element_edge(e, k);
  const auto [first, second] = edge_faces(e, k);
  // Seen from the edge's first node, a positive element turns from its second face to its first.
  const edge_angle angle{point_beside(points, element_face(e, second), along),
                         point_beside(points, element_face(e, first), along)};
  return along[0] < along[1] ? angle : edge_angle{angle.to, angle.from};
}

/// Elements that lie side by side around an edge fill angles that do not overlap, or some of the domain is covered
/// twice though no face may be met from one side twice. Where an element is flat, inverted or bent back at the edge,
/// the mesh is tangled there: that is left to the regularisation, and reported if it stays.
bool has_overlapping_elements(point_span points, std::span<const element> elements) {
  const std::vector<edge_of_element> edges = edges_by_nodes(elements);
  std::vector<edge_angle> around;
  for (auto group = edges.begin(); group != edges.end();) {
    const edge along = group->along;
    around.clear();
    for (; group != edges.end() && group->along == along; ++group)
      around.push_back(angle_at(points, elements[group->element], group->index));
    const vec3 &a = points[along[0]], &b = points[along[1]];
    const auto turns = [&](const vec3& from, const vec3& to) { return tet_volume6(a, b, from, to) > 0; };
    const auto holds = [&](const edge_angle& angle, const vec3& p) {
      return turns(angle.from, p) && turns(p, angle.to);
    };
    if (!std::ranges::all_of(around, [&](const edge_angle& angle) { return turns(angle.from, angle.to); })) continue;
    for (auto c = around.begin(); c != around.end(); ++c)
      for (auto d = std::next(c); d != around.end(); ++d)
        if (holds(*c, d->from) || holds(*c, d->to) || holds(*d, c->from) || holds(*d, c->to)) return true;
  }
  return false;
}

void link_and_check(delaunay_h8& engine) {
  mixed_mesh& mesh = engine.mesh;
  if (engine.data.volume <= 0) engine.context.raise_error(errors::given_mesh_not_valid);
  mesh.rebuild_node_elements();
  if (!mesh.build_neighbours() || has_half_met_quadrangle(boundary_faces(mesh)) ||
      has_overlapping_elements(mesh.points(), mesh.elements()))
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
