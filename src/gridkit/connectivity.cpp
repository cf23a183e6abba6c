/*
 * Derives edges, neighbours and node-to-tetrahedron links from plain lists of elements. Edges come
 * from visiting the elements around each node; neighbours come from sorting all facets, so that
 * equal ones stand side by side. The templates do this work for each kind of element, and the
 * public overloads pick the instance.
 */
#include "gridkit/connectivity.hpp"

#include <algorithm>
#include <tuple>

#include "geometry/node_graph.hpp"

namespace quor::gridkit {
namespace {

template <solid Element>
std::vector<edge> distinct_edges(std::span<const Element> elements) {
  const compressed_rows node_elements = node_elements_csr(elements);
  // Slot n holds the last node from which n was reached. The stamp changes with `node`, so nothing
  // has to be cleared between rounds.
  id_list last_seen_from(node_elements.size(), no_id);
  std::vector<edge> edges;
  for (node_id node = 0; node < node_elements.size(); ++node)
    for (element_id e : node_elements[node])
      for (node_id other : node_neighbours(elements[e], node_index(elements[e], node).value())) {
        // Two elements that share edge (2, 7) both offer it at node 2: the first stamps slot 7
        // with 2 and the second is skipped. At node 7 the test `other <= node` drops it.
        if (other <= node || last_seen_from[other] == node) continue;
        last_seen_from[other] = node;
        edges.push_back({node, other});
      }
  return edges;
}

/// A side of a triangle or a face of a tetrahedron.
template <std::size_t Corners>
struct facet {
  std::array<node_id, Corners> nodes;  ///< Ascending, with `no_id` in place of the opposite node.
  id_type simplex;
  unsigned opposite;
};

template <std::size_t Corners, class Simplex>
std::vector<facet<Corners>> sorted_facets(std::span<const Simplex> simplices) {
  std::vector<facet<Corners>> facets;
  facets.reserve(Corners * simplices.size());
  for (id_type s = 0; s < simplices.size(); ++s)
    for (unsigned k = 0; k < Corners; ++k) {
      std::array<node_id, Corners> nodes = simplices[s];
      // Each facet has one blank slot, so two of them compare equal just when their other nodes
      // agree, in whatever order they were listed.
      nodes[k] = no_id;
      std::ranges::sort(nodes);
      facets.push_back({nodes, s, k});
    }
  // Simplex and slot break ties, which fixes the order in which twins name each other.
  std::ranges::sort(facets, {}, [](const facet<Corners>& f) { return std::tie(f.nodes, f.simplex, f.opposite); });
  return facets;
}

template <std::size_t Corners, class Simplex>
std::vector<std::array<id_type, Corners>> simplex_neighbours(std::span<const Simplex> simplices) {
  const auto facets = sorted_facets<Corners>(simplices);
  std::vector<std::array<id_type, Corners>> neighbours(simplices.size());
  // Start of the current run of equal facets. A run of one leads back to itself and yields
  // `no_id`; a run from simplices 3, 5 and 8 links 3 to 5, 5 to 8 and 8 to 3.
  std::size_t first_twin = 0;
  for (std::size_t k = 0; k < facets.size(); ++k) {
    const bool last_twin = k + 1 == facets.size() || facets[k + 1].nodes != facets[k].nodes;
    const std::size_t next = last_twin ? first_twin : k + 1;
    neighbours[facets[k].simplex][facets[k].opposite] = next == k ? no_id : facets[next].simplex;
    if (last_twin) first_twin = k + 1;
  }
  return neighbours;
}

}  // namespace

std::vector<edge> copy_edges(std::span<const element> elements) { return distinct_edges(elements); }
std::vector<edge> copy_edges(std::span<const tet> tets) { return distinct_edges(tets); }

std::vector<std::array<face_id, 3>> get_neighbors(std::span<const triangle> triangles) {
  return simplex_neighbours<3>(triangles);
}
std::vector<std::array<element_id, 4>> get_neighbors(std::span<const tet> tets) { return simplex_neighbours<4>(tets); }

id_list get_ancestors(std::span<const tet> tets, id_type node_count) {
  // Node ids index this list directly, so `node_count` must exceed every id in `tets`.
  id_list ancestors(node_count, no_id);
  for (element_id t = 0; t < tets.size(); ++t)
    for (node_id node : tets[t]) ancestors[node] = t;
  return ancestors;
}

}  // namespace quor::gridkit
