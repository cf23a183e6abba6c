// A mesh seen as a graph. `records` are edges, faces or elements, in a vector or a span; `no_id` slots are skipped.
#pragma once

#include <algorithm>
#include <numeric>

#include "core/ids.hpp"

namespace quor::brickwork {

/// Lists of ids, stored one after the other.
struct compressed_rows {
  id_list offsets{0};
  id_list ids;

  id_type size() const { return count_of(offsets) - 1; }
  id_span operator[](id_type row) const { return {ids.data() + offsets[row], offsets[row + 1] - offsets[row]}; }
};

/// One more than the largest node id in use; 0 when there is none.
id_type node_id_limit(const auto& records) {
  id_type limit = 0;
  for (const auto& record : records)
    for (node_id node : record)
      if (node != no_id) limit = std::max(limit, node + 1);
  return limit;
}

/// For each node, the records that hold it, ascending, once for each slot that it fills.
compressed_rows node_elements_csr(const auto& records) {
  // The counts are kept two places on, so that filling the rows leaves each start in its place.
  compressed_rows rows{id_list(std::size_t{node_id_limit(records)} + 2), {}};
  for (const auto& record : records)
    for (node_id node : record)
      if (node != no_id) ++rows.offsets[node + 2];
  std::partial_sum(rows.offsets.begin(), rows.offsets.end(), rows.offsets.begin());
  rows.ids.resize(rows.offsets.back());
  for (element_id e = 0; e < records.size(); ++e)
    for (node_id node : records[e])
      if (node != no_id) rows.ids[rows.offsets[node + 1]++] = e;
  rows.offsets.pop_back();
  return rows;
}

/// For each node, the other nodes that share a record with it, once each, in order of first appearance.
compressed_rows node_graph_csr(const auto& records) {
  const compressed_rows node_elements = node_elements_csr(records);
  compressed_rows graph;
  graph.offsets.reserve(node_elements.offsets.size());
  id_list last_seen_from(node_elements.size(), no_id);
  for (node_id node = 0; node < node_elements.size(); ++node) {
    last_seen_from[node] = node;
    for (element_id e : node_elements[node])
      for (node_id other : records[e]) {
        if (other == no_id || last_seen_from[other] == node) continue;
        last_seen_from[other] = node;
        graph.ids.push_back(other);
      }
    graph.offsets.push_back(count_of(graph.ids));
  }
  return graph;
}

struct local_numbering {
  id_list global_ids;  ///< By local id.
  id_list local_ids;   ///< By global id, up to the largest in use; `no_id` for those that do not occur.
};

/// Renumbers the nodes of the records from 0, in order of first appearance.
local_numbering compact_indices(auto& records) {
  local_numbering numbering{{}, id_list(node_id_limit(records), no_id)};
  for (auto& record : records)
    for (node_id& node : record) {
      if (node == no_id) continue;
      node_id& local = numbering.local_ids[node];
      if (local == no_id) {
        local = count_of(numbering.global_ids);
        numbering.global_ids.push_back(node);
      }
      node = local;
    }
  return numbering;
}

/// The nodes that have a neighbour, component by component, in an order that keeps neighbours close together.
id_list bandwidth_ordering(const compressed_rows& graph);

}  // namespace quor::brickwork
