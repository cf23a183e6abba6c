// The nodes, edges and faces of sets of elements, and filters on such sets.
// A set is a list of ids with its store (a `tet_mesh` or a `mixed_mesh`), or a range of `tet` or `element` records.
#pragma once

#include <algorithm>

#include "core/id_lists.hpp"
#include "core/stamp_array.hpp"
#include "mesh/mixed_mesh.hpp"
#include "mesh/node_keys.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

/// Calls `visit(record)` for each listed element; `no_id` is skipped.
void for_each_listed(const auto& mesh, id_span ids, auto&& visit) {
  for (element_id e : ids)
    if (e != no_id) visit(mesh.element(e));
}

// ---- Nodes

/// Appends the nodes of the elements, repeats included.
void append_element_nodes(const std::ranges::range auto& records, id_list& nodes) {
  for (const auto& record : records) append(nodes, nodes_of(record));
}
void append_element_nodes(const auto& mesh, id_span ids, id_list& nodes) {
  for_each_listed(mesh, ids, [&](const auto& record) { append(nodes, nodes_of(record)); });
}

/// Replaces `nodes` by the distinct nodes of the elements (or of faces), ascending.
void nodes_of_elements(const std::ranges::range auto& records, id_list& nodes) {
  nodes.clear();
  append_element_nodes(records, nodes);
  sort_unique(nodes);
}
void nodes_of_elements(const auto& mesh, id_span ids, id_list& nodes) {
  nodes.clear();
  append_element_nodes(mesh, ids, nodes);
  sort_unique(nodes);
}

void insert_listed_element_nodes(const auto& mesh, id_span ids, unique_index_set& nodes) {
  for_each_listed(mesh, ids, [&](const auto& record) {
    for (node_id node : nodes_of(record)) nodes.insert(node);
  });
}

/// Appends the nodes of the elements that do not carry the current stamp, and stamps them.
void collect_unmarked_nodes(const auto& mesh, id_span ids, stamp_array& stamps, id_list& nodes) {
  for_each_listed(mesh, ids, [&](const auto& record) {
    for (node_id node : nodes_of(record)) stamps.append_unique(nodes, node);
  });
}

/// Replaces `nodes` by the nodes of the elements that carry the current stamp, and takes the stamp off them.
void collect_marked_nodes(const auto& mesh, id_span ids, stamp_array& stamps, id_list& nodes) {
  nodes.clear();
  for_each_listed(mesh, ids, [&](const auto& record) {
    for (node_id node : nodes_of(record)) {
      if (!stamps.is_marked(node)) continue;
      stamps.unmark(node);
      nodes.push_back(node);
    }
  });
}

// ---- Edges

/// Appends the nodes that an edge of the element joins to `node`, if the element holds it.
void neighbours_in_element(const solid auto& record, node_id node, id_list& neighbours) {
  if (const auto corner = node_index(record, node))
    for (node_id other : node_neighbours(record, *corner)) neighbours.push_back(other);
}

/// The same for several elements, repeats included.
void neighbours_in_elements(const std::ranges::range auto& records, node_id node, id_list& neighbours) {
  for (const auto& record : records) neighbours_in_element(record, node, neighbours);
}

/// Appends the neighbours of local node `corner` that do not carry the current stamp, and stamps them.
void node_neighbours_unique(const solid auto& record, unsigned corner, stamp_array& stamps, id_list& neighbours) {
  for (node_id other : node_neighbours(record, corner)) stamps.append_unique(neighbours, other);
}

void insert_element_edges(const auto& mesh, id_span ids, edge_set& edges) {
  for_each_listed(mesh, ids, [&](const auto& record) {
    for (const edge& e : edges_of(record)) edges.insert(e);
  });
}

// ---- Faces, each turning counter-clockwise seen from inside its element, in the order of the elements

enum class interface_sides : bool {
  lower_id,  ///< A face between two subdomains is given once, by the element of lower id.
  both,
};

/// The faces of live elements that have no neighbour.
std::vector<triangle> boundary_faces(const tet_mesh& mesh);
std::vector<face> boundary_faces(const mixed_mesh& mesh);

/// The same for a loose set of tetrahedra and the links within it.
std::vector<triangle> boundary_faces(std::span<const tet> tets, std::span<const tet_mesh::neighbour_row> neighbours);

/// The boundary faces, and the faces between elements of different tags.
std::vector<triangle> interface_faces(const tet_mesh& mesh, interface_sides sides);
std::vector<face> interface_faces(const mixed_mesh& mesh, interface_sides sides);

// ---- Shapes

struct elements_by_shape {
  id_list tets, pyramids, wedges, hexes;
};

/// Replaces the four lists by the listed elements of each shape, in their order. Freed elements are skipped.
void classify_elements(const mixed_mesh& mesh, id_span ids, elements_by_shape& classes);

inline shape_counts count_element_kinds(const mixed_mesh& mesh, id_span ids) {
  shape_counts counts;
  for_each_listed(mesh, ids, [&](const element& record) { ++counts[shape_of(record)]; });
  return counts;
}

// ---- Filters, which keep the order

/// Keeps the elements all of whose nodes are hard nodes of the input.
void keep_elements_on_hard_nodes(const auto& mesh, id_list& ids) {
  std::erase_if(ids, [&](element_id e) { return !mesh.hard_input.all_hard(nodes_of(mesh.element(e))); });
}

/// Drops the elements that were made or freed in the current round.
void drop_marked(const auto& mesh, id_list& ids) {
  std::erase_if(ids, [&](element_id e) { return mesh.is_recent(e); });
}

}  // namespace quor::brickwork
