/*
 * Checks node sizes, limits how they vary over a mesh, and measures edges by them. Variation along
 * faces or edges is capped by one search over the node graph, shared by three overloads. Gradation
 * over tetrahedra cuts out the patch around the listed nodes, gives it local ids and passes it to
 * `grade_node_sizes`. A size that is not positive means that the node has none.
 */
#include "gridkit/metrics.hpp"

#include <functional>
#include <queue>
#include <utility>

#include "geometry/size_gradation.hpp"
#include "gridkit/connectivity.hpp"

namespace quor::gridkit {
namespace {

/// A shortest-path search: the smallest size not yet handled is final, and caps its neighbours.
template <class Record>
void cap_variations(std::span<const Record> records, double bound, std::span<double> sizes) {
  // Below 1, two neighbours could lower each other without end.
  assert(bound >= 1);
  const compressed_rows neighbours = node_graph_csr(records);
  using sized_node = std::pair<double, node_id>;
  std::priority_queue<sized_node, std::vector<sized_node>, std::greater<>> lowered;
  const auto cap_neighbours = [&](node_id node) {
    // On a chain with sizes 1, 10, 10 and bound 2, the second node falls to 2 and the third to 4.
    // A size of 0 is never above the cap, so nodes without a size stay as they are.
    const double cap = bound * sizes[node];
    for (node_id other : neighbours[node])
      if (sizes[other] > cap) {
        sizes[other] = cap;
        lowered.emplace(cap, other);
      }
  };

  // Every node with a size is a source; the queue receives just those that get lowered.
  for (node_id node = 0; node < neighbours.size(); ++node)
    if (sizes[node] > 0) cap_neighbours(node);
  while (!lowered.empty()) {
    const auto [size, node] = lowered.top();
    lowered.pop();
    // A node lowered twice is queued twice. The entry with the older, larger size no longer
    // matches and is dropped; exact comparison works because both hold the same stored double.
    if (size == sizes[node]) cap_neighbours(node);
  }
}

void count_lengths(point_span points, std::span<const edge> edges, size_span sizes, sundry::histogram& lengths) {
  lengths.clear_hits();
  for (const auto& [a, b] : edges)
    lengths.process(std::max(a, b) < sizes.size() ? metric_edge_length(sizes, points, a, b) : 0.0);
}

}  // namespace

bool are_valid_metrics(id_span nodes, size_span sizes) {
  // A NaN fails the test against 0, infinity fails `isfinite`, and an empty list passes.
  return std::ranges::all_of(
      nodes, [sizes](node_id node) { return node < sizes.size() && sizes[node] > 0 && std::isfinite(sizes[node]); });
}

void bound_metric_variations(std::span<const face> faces, double bound, std::span<double> sizes) {
  cap_variations(faces, bound, sizes);
}
void bound_metric_variations(std::span<const triangle> triangles, double bound, std::span<double> sizes) {
  cap_variations(triangles, bound, sizes);
}
void bound_metric_variations(std::span<const edge> edges, double bound, std::span<double> sizes) {
  cap_variations(edges, bound, sizes);
}

void bound_metric_gradations(point_span points, std::span<const tet> tets, id_span nodes, double limit,
                             std::span<double> sizes) {
  bit_vector listed;
  for (node_id node : nodes) listed.set(node);

  std::vector<tet> patch;
  // Taken by copy, since slots are blanked below and the caller's list must stay intact.
  for (tet t : tets) {
    if (!listed.any_of(t)) continue;
    // The negated test also blanks a node whose size is NaN.
    std::ranges::replace_if(
        t, [sizes](node_id node) { return !(sizes[node] > 0); }, no_id);
    patch.push_back(t);
  }

  const id_list global_ids = compact_indices(patch).global_ids;
  bit_vector free;
  // Translates the listed nodes to local ids; the other nodes of the patch are left out of `free`.
  for (id_type local = 0; local < global_ids.size(); ++local)
    if (listed.test(global_ids[local])) free.set(local);
  grade_node_sizes(points, {node_graph_csr(patch), global_ids, free}, limit, sizes);
}

void edge_qualities(point_span points, std::span<const element> elements, size_span sizes, sundry::histogram& lengths) {
  count_lengths(points, copy_edges(elements), sizes, lengths);
}
void edge_qualities(point_span points, std::span<const tet> tets, size_span sizes, sundry::histogram& lengths) {
  count_lengths(points, copy_edges(tets), sizes, lengths);
}

}  // namespace quor::gridkit
