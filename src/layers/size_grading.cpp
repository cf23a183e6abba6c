/*
 * Gathers the inside tetrahedra with a recent enough mark, sets the released nodes among theirs to
 * the target size, and grades the sizes over the graph of these tetrahedra with only the released
 * nodes free.
 */
#include "layers/size_grading.hpp"

#include <vector>

#include "geometry/size_gradation.hpp"

namespace quor::brickwork {

void grade_sizes_near_elements(tet_mesh& tets, mark_type since, id_span wave_nodes, id_span pending_nodes,
                               const size_target& target) {
  std::vector<tet> recent;
  for (element_id t = 0; t < tets.element_count(); ++t)
    if (tets.mark(t) >= since && tets.is_inside(t)) recent.push_back(tets.element(t));
  const local_numbering numbering = compact_indices(recent);

  bit_vector free;
  const auto release = [&](node_id node) {
    // A node beyond the table or without a local number touches none of the recent tetrahedra and
    // keeps its size.
    if (node >= numbering.local_ids.size() || numbering.local_ids[node] == no_id) return;
    free.set(numbering.local_ids[node]);
    tets.set_size(node, target.size);
  };
  for (node_id node : wave_nodes) release(node);
  for (node_id node : pending_nodes) release(node);

  const compressed_rows graph = node_graph_csr(recent);
  grade_node_sizes(tets.points(), {graph, numbering.global_ids, free}, target.gradation_limit, tets.sizes());
}

}  // namespace quor::brickwork
