/*
 * Turns the working mesh into the caller's arrays and works out the figures that go with them.
 * export_mesh() gives nodes and elements their output columns, fills a separate set of arrays and
 * moves that into the record once it is complete. check_lowest_quality() reads the working mesh
 * and does not need the export, whereas the hard entity counts, edge qualities and volumes depend
 * on the exported arrays and come after it. Because elements are grouped by shape,
 * measure_volumes() finds each group from the counts alone.
 */
#include "hexdom/finalisation.hpp"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "geometry/primitives.hpp"
#include "gridkit/conversions.hpp"
#include "gridkit/metrics.hpp"
#include "mesh/ball_table.hpp"
#include "optim/schedule.hpp"

namespace quor::brickwork {
namespace {

/// The ids that a node or an element has in the output; `no_id` for one that is left out.
struct output_numbering {
  id_list nodes, elements;
  id_type node_count = 0, element_count = 0;
  shape_counts blocks;

  output_numbering(const mixed_mesh& mesh, id_type input_node_count)
      : nodes(mesh.node_count(), no_id), elements(mesh.element_count(), no_id) {
    bit_vector used;
    for (element_id e = 0; e < mesh.element_count(); ++e) {
      if (!mesh.is_inside(e)) continue;
      ++blocks[shape_of(mesh.element(e))];
      for (node_id node : nodes_of(mesh.element(e))) used.set(node);
    }
    // Ids are given in ascending order, so input nodes keep theirs and the added ones close up
    // behind them. With 4 input nodes and elements on nodes 0, 1, 2, 5 and 6, node 3 stays 3, node
    // 4 is left out, and 5 and 6 become 4 and 5.
    for (node_id node = 0; node < mesh.node_count(); ++node)
      if (node < input_node_count || used.test(node)) nodes[node] = node_count++;

    shape_counts next;
    // `next` holds the first free column of each block. Two hexahedra, one wedge, no pyramid and
    // three tetrahedra give the starts 0, 2, 3 and 3, and 6 elements in all.
    for (shape kind : {shape::H8, shape::W6, shape::P5, shape::T4}) {
      next[kind] = element_count;
      element_count += blocks[kind];
    }
    for (element_id e = 0; e < mesh.element_count(); ++e)
      if (mesh.is_inside(e)) elements[e] = next[shape_of(mesh.element(e))]++;
  }
};

/// The arrays of a record that describe the mesh, filled apart from it so that it gets all of them or none.
struct mesh_arrays {
  dense2D<double> pos;
  dense1D<double> metrics, shape_qualities;
  dense2D<unsigned> connectM, neighbors;
  dense1D<unsigned> colors, element_of_node;

  // Stops at the first array that cannot be had. `pos` already holds the caller's nodes, and
  // write_nodes() relies on their columns surviving the resize. Filling `element_of_node` with
  // `no_id` marks nodes that no element will claim.
  bool allocate(id_type nodes, id_type elements) {
    return pos.resize(3, nodes) && metrics.resize(nodes) && element_of_node.resize(nodes, no_id) &&
           connectM.resize(gridkit::slot_count<element>, elements) &&
           neighbors.resize(mixed_mesh::max_faces, elements) && colors.resize(elements) &&
           shape_qualities.resize(elements);
  }

  void write_nodes(const mixed_mesh& mesh, const output_numbering& ids, id_type unmoved_nodes) {
    for (node_id node = 0; node < mesh.node_count(); ++node) {
      const node_id column = ids.nodes[node];
      if (column == no_id) continue;
      metrics[column] = mesh.size(node);
      // The size is written for every exported node, but the coordinates of the first
      // `unmoved_nodes` are skipped.
      if (node < unmoved_nodes) continue;
      const vec3& point = mesh.point(node);
      std::ranges::copy(std::array{point.x, point.y, point.z}, pos.col(column).begin());
    }
  }

  void write_elements(const mixed_mesh& mesh, const output_numbering& ids) {
    for (element_id e = 0; e < mesh.element_count(); ++e) {
      const element_id column = ids.elements[e];
      if (column == no_id) continue;
      std::ranges::copy(mesh.element(e), connectM.col(column).begin());
      renumber_ids(connectM.col(column), ids.nodes);
      std::ranges::copy(mesh.neighbours(e), neighbors.col(column).begin());
      renumber_ids(neighbors.col(column), ids.elements);
      colors[column] = mesh.tag(e);
      shape_qualities[column] = mesh.quality(e);
    }
    // Later columns overwrite earlier ones, so a node ends up with the highest column that uses
    // it: one shared by columns 2 and 7 gets 7.
    for (element_id column = 0; column < connectM.cols(); ++column)
      for (node_id node : connectM.col(column))
        if (node != no_id) element_of_node[node] = column;
  }

  void move_into(run_data& data) {
    data.pos = std::move(pos);
    data.metrics = std::move(metrics);
    data.element_of_node = std::move(element_of_node);
    data.connectM = std::move(connectM);
    data.neighbors = std::move(neighbors);
    data.colors = std::move(colors);
    data.shape_qualities = std::move(shape_qualities);
  }
};

void count_exported(const shape_counts& blocks, run_data& data) {
  data.elements_count = data.connectM.cols();
  data.hexes_count = blocks.hexes;
  data.wedges_count = blocks.wedges;
  data.pyramids_count = blocks.pyramids;
  data.tets_count = blocks.tets;
  data.nodes_count = data.pos.cols();
  data.used_nodes_count = data.nodes_count - static_cast<id_type>(std::ranges::count(data.element_of_node, no_id));
  // This is the highest colour plus one, not the number of colours in use: colours 0 and 2 alone
  // give 3. Without elements the count is left alone, as there is no maximum to read.
  if (!data.colors.empty()) data.subdomains_count = *std::ranges::max_element(data.colors) + 1;
  data.histo_QS.clear_hits();
  data.histo_QS.process(data.shape_qualities);
}

/// A side of a missing face stays hard when an element still has it.
void forget_missing_faces(delaunay_h8& engine) {
  mixed_mesh& mesh = engine.mesh;
  id_list nodes;
  for (face_id column : engine.data.missing_faces) append(nodes, nodes_of(engine.walls[column]));
  if (nodes.empty()) return;

  // Only the nodes of missing faces are asked about below, so the table covers just these.
  ball_table balls;
  balls.build(mesh, nodes);
  for (face_id column : engine.data.missing_faces) {
    mesh.hard_input.erase_hard_face(engine.walls[column]);
    for (const edge& side : sides_of(engine.walls[column]))
      if (!balls.has_edge(mesh, side)) mesh.hard_input.erase_hard_edge(side);
  }
}

}  // namespace

void check_lowest_quality(delaunay_h8& engine, const error& degenerate, const warning& poor) {
  // Written as a negation so that a NaN volume returns here too; `Qmin` then keeps its value.
  if (!(engine.data.volume > 0)) return;
  const mixed_mesh& mesh = engine.mesh;
  std::optional<double> lowest;
  for (element_id e = 0; e < mesh.element_count(); ++e)
    if (mesh.is_inside(e)) lowest = std::min(lowest.value_or(mesh.quality(e)), mesh.quality(e));

  // With no element inside, the lowest quality counts as 0. The two tests below are independent,
  // so a value under both limits raises the error and the warning.
  engine.data.Qmin = lowest.value_or(0);
  if (engine.data.Qmin < negligible_quality) engine.context.raise_error(degenerate);
  if (engine.data.Qmin < poor_quality) engine.context.raise_warning(poor);
}

bool export_mesh(const mixed_mesh& mesh, id_type input_node_count, id_type unmoved_nodes, run_data& data) {
  const output_numbering ids(mesh, input_node_count);
  mesh_arrays arrays;
  arrays.pos = data.pos;
  // The node count falls short when the mesh holds fewer nodes than the caller gave, as every
  // input node it does hold is numbered. Returning here leaves the record untouched.
  if (ids.node_count < input_node_count || !arrays.allocate(ids.node_count, ids.element_count)) return false;
  arrays.write_nodes(mesh, ids, unmoved_nodes);
  arrays.write_elements(mesh, ids);
  arrays.move_into(data);

  count_exported(ids.blocks, data);
  data.hard_nodes_total = mesh.hard_input.hard_node_count();
  data.hard_edges_total = mesh.hard_input.edges().size();
  data.hard_faces_total = mesh.hard_input.faces().size();
  return true;
}

void count_hard_entities(delaunay_h8& engine) {
  run_data& data = engine.data;
  data.hard_nodes_total = data.hard_edges_total = data.hard_faces_total = 0;
  if (data.connectM.empty()) return;

  hard_entities<face>& hard = engine.mesh.hard_input;
  // The record lists lost edges as columns of `connectE`, so their nodes are looked up there.
  for (id_type column : data.discarded_edges) hard.erase_hard_edge(gridkit::record_at<edge>(data.connectE, column));
  forget_missing_faces(engine);
  data.hard_nodes_total = hard.hard_node_count() - data.discarded_nodes.size();
  // Lost edges and faces have left the registry by now, but discarded nodes have not been erased
  // from it, so they are subtracted.
  data.hard_edges_total = hard.edges().size() + hard.opposite_edges().size();
  data.hard_faces_total = hard.faces().size() + hard.opposite_faces().size();
}

void compute_edge_qualities(delaunay_h8& engine) {
  if (!engine.settings.compute_edge_qualities || engine.context.check_interruption()) return;
  run_data& data = engine.data;
  try {
    // Points, elements and sizes all come from the record, so that they share the exported
    // numbering. Running out of memory here costs only this histogram and raises an error.
    gridkit::edge_qualities(gridkit::to_points(data.pos), gridkit::to_records<element>(data.connectM), data.metrics,
                            data.histo_QH);
  } catch (const std::bad_alloc&) {
    engine.context.raise_error(errors::no_memory_for_edge_qualities);
  }
}

void measure_volumes(run_data& data) {
  const std::vector<vec3> points = gridkit::to_points(data.pos);
  const auto block_volume = [&](element_id first, id_type count) {
    double sum = 0;
    for (element_id e = first; e < first + count; ++e)
      sum += element_volume6(points, gridkit::record_at<element>(data.connectM, e));
    return sum / 6;
  };
  // Follows the block order set by output_numbering: with 2 hexahedra, 1 wedge, no pyramid and 3
  // tetrahedra, the wedge is column 2 and the tetrahedra are columns 3 to 5.
  const element_id first_pyramid = data.hexes_count + data.wedges_count;
  data.volume_wedges = block_volume(data.hexes_count, data.wedges_count);
  data.volume_pyramids = block_volume(first_pyramid, data.pyramids_count);
  data.volume_tets = block_volume(first_pyramid + data.pyramids_count, data.tets_count);

  // A volume of 10 with 1, 0.5 and 2.5 in the other blocks leaves 6 for the hexahedra. A negative
  // rest, or one without any hexahedron to hold it, is reported as 0.
  const double rest = data.volume - data.volume_wedges - data.volume_pyramids - data.volume_tets;
  if (data.warning_code == interruption_code)
    data.volume_hexes = block_volume(0, data.hexes_count);
  else
    data.volume_hexes = rest > 0 && data.hexes_count > 0 ? rest : 0;
}

}  // namespace quor::brickwork
