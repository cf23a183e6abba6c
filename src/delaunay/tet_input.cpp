/*
 * Copies the input out of the record, gives its nodes new ids, and later takes the results back to
 * the old ones. The list returned by `renumber_input_nodes` links the two: its entry at a new id
 * is the old id, and `restore_input_numbering` needs that same list after the run.
 */
#include "delaunay/tet_input.hpp"

#include "core/id_lists.hpp"
#include "geometry/node_graph.hpp"
#include "gridkit/conversions.hpp"
#include "gridkit/indices.hpp"

namespace quor::brickwork {
namespace {

// With 6 nodes, one triangle (4, 1, 3) and the isolated node 0, the order is 2, 5, then 1, 3 and 4
// as the bandwidth ordering puts them, then 0. A node used by several hard entities keeps its
// first place.
id_list node_order(const tet_input& input) {
  id_list hard;
  bit_vector listed;
  const auto list_once = [&](id_span nodes) {
    for (node_id node : nodes)
      if (listed.insert(node)) hard.push_back(node);
  };
  list_once(bandwidth_ordering(node_graph_csr(input.triangles)));
  for (const edge& e : input.edges) list_once(e);
  list_once(input.isolated_nodes);

  id_list order;
  listed.for_each_clear(input.node_count, [&](node_id node) { order.push_back(node); });
  append(order, hard);
  return order;
}

void apply_node_map(tet_input& input, id_span new_ids) {
  gridkit::change_indices(input.triangles, new_ids);
  gridkit::change_indices(input.edges, new_ids);
  gridkit::change_indices(input.isolated_nodes, new_ids);
  gridkit::change_indices(input.soft_nodes, new_ids);
  gridkit::change_indices(input.background, new_ids);
  // Missing sizes are filled with 0 first, since the permutation needs one for each node.
  input.sizes.resize(input.node_count);
  gridkit::permutation(input.sizes, new_ids);
}

}  // namespace

tet_input::tet_input(const run_data& data)
    : node_count(data.pos.cols()),
      triangles(gridkit::to_records<triangle>(data.connectB)),
      edges(gridkit::to_records<edge>(data.connectE)),
      isolated_nodes(gridkit::to_vector(data.isolated_nodes)),
      soft_nodes(gridkit::to_vector(data.soft_nodes)),
      background(gridkit::to_records<tet>(data.background_mesh)),
      sizes(gridkit::to_vector(data.metrics)) {}

id_list renumber_input_nodes(tet_input& input) {
  id_list old_ids = node_order(input);
  id_list new_ids = all_ids(input.node_count);
  // Inverts the list: entry `old_ids[i]` becomes i. From {2, 0, 1} comes {1, 2, 0}.
  gridkit::permutation(new_ids, old_ids);
  apply_node_map(input, new_ids);
  return old_ids;
}

void restore_input_numbering(run_data& data, id_span old_ids, bool has_mesh) {
  renumber_ids(data.discarded_nodes, old_ids);
  // Old ids come out in a different order, so the list is sorted again.
  std::ranges::sort(data.discarded_nodes);
  if (!has_mesh) return;

  for (unsigned j = 0; j < data.connectM.cols(); ++j) renumber_ids(data.connectM.col(j), old_ids);
  gridkit::permutation(data.metrics, old_ids);
  gridkit::permutation(data.element_of_node, old_ids);
  // The points are copied first, because writing in place would overwrite some not yet moved.
  // Nodes beyond the size of `old_ids` were added by the run and keep their places.
  const std::vector<vec3> points = gridkit::to_points(data.pos);
  for (node_id node = 0; node < old_ids.size(); ++node)
    for (unsigned axis = 0; axis < 3; ++axis) data.pos(axis, old_ids[node]) = points[node][axis];
}

}  // namespace quor::brickwork
