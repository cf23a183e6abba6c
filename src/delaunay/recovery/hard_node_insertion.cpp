/*
 * Puts missing hard nodes into the mesh, where nodes compete for room by the position of the first
 * input entity that uses them. Rivals are taken out first, and the hard ones among them join the
 * list to be inserted again. The point index must follow each removal and insertion, since later
 * searches for near nodes read it. What could not be inserted is left in `nodes` and recorded in
 * `hard_work`.
 */
#include "delaunay/recovery/hard_node_insertion.hpp"

#include <algorithm>

#include "core/guards.hpp"

namespace quor::brickwork {
namespace {

/// Appends the hard nodes that it takes out to `nodes`.
node_exchange make_room(delaunay_mgr& mesh, node_collapser& collapser, id_list& nodes, id_span owners) {
  node_octree& index = mesh.locator.index();
  id_list rivals;
  for (node_id node : nodes)
    if (const auto rival = index.nearest_node_after(mesh.point(node), mesh.node_elements(), owners, node))
      rivals.push_back(*rival);

  node_exchange exchange{.changes = count_of(rivals)};
  // One removal can make another possible, so passes go on until none takes a rival out.
  for (std::size_t before = 0; before != rivals.size();) {
    before = rivals.size();
    std::size_t kept = 0;
    for (node_id rival : rivals) {
      // Two nodes may name the same rival, which is already gone the second time.
      if (!mesh.is_attached(rival)) continue;
      if (!collapser.detach_node(rival)) {
        rivals[kept++] = rival;
        continue;
      }
      index.remove(rival);
      if (owners[rival] == no_id) continue;
      nodes.push_back(rival);
      exchange.balance -= owners[rival];
    }
    rivals.resize(kept);
  }
  exchange.changes -= count_of(rivals);
  return exchange;
}

void record_refused_nodes(delaunay_mgr& mesh, id_span refused) {
  mesh.hard_work.clear_hard_nodes();
  for (node_id node : refused) {
    mesh.hard_work.add_hard_node(node);
    const auto nearest = mesh.locator.index().nearest_node(mesh.point(node), mesh.node_elements());
    if (nearest && mesh.hard_input.is_hard_node(*nearest)) mesh.hard_work.add_hard_node(*nearest);
  }
}

}  // namespace

// With two faces and one edge, the faces are 0 and 1, the edge is 2 and single nodes start at 3. A
// node of face 1 and the edge keeps 1. `no_id` must compare greater than every position.
id_list hard_node_owners(const boundary_entities& input, id_type node_count) {
  id_list owners(node_count, no_id);
  id_type position = 0;
  const auto claim = [&](id_span nodes) {
    for (node_id node : nodes) owners[node] = std::min(owners[node], position);
    ++position;
  };
  for (const triangle& t : input.faces) claim(t);
  for (const edge& e : input.edges) claim(e);
  for (const node_id& node : input.nodes) claim({&node, 1});
  return owners;
}

node_exchange insert_hard_nodes(delaunay_mgr& mesh, node_collapser& collapser, id_list& nodes, id_span owners) {
  std::erase_if(nodes, [&](node_id n) { return owners[n] == no_id || mesh.is_attached(n); });
  // Returns before `hard_work` is touched, so its earlier nodes stay.
  if (nodes.empty()) return {};
  node_exchange exchange = make_room(mesh, collapser, nodes, owners);

  const scoped_value unguarded(mesh.cavity_mode, cavity_guard::none);
  // Nodes of earlier entities go in first; the id settles ties and keeps the order reproducible.
  std::ranges::sort(nodes, {}, [&](node_id n) { return std::pair(owners[n], n); });
  // Takes the list out of `nodes`, which is refilled with the refused ones during the loop.
  for (node_id node : std::exchange(nodes, {})) {
    if (!mesh.insert_node(node)) {
      nodes.push_back(node);
      continue;
    }
    mesh.locator.index().insert(node);
    ++exchange.changes;
    exchange.balance += owners[node];
  }
  record_refused_nodes(mesh, nodes);
  return exchange;
}

}  // namespace quor::brickwork
