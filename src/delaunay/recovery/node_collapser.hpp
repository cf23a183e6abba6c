#pragma once

#include <vector>

#include "delaunay/recovery/recovery_site.hpp"
#include "optim/optimiser.hpp"

namespace quor::brickwork {

struct collapse_options {
  /// Tries more neighbours, accepts any valid result, and goes on in rounds while they pay.
  bool repeat = false;
};

/// Takes nodes out of the mesh by moving each onto a neighbour. Edges and faces without the node are not touched.
class node_collapser {
public:
  explicit node_collapser(recovery_site& site) : site_(site), mesh_(site.mesh) {}

  /// Frees the nodes that it collapses. Keeps in the list those that stay in the mesh, and returns how many left it.
  /// Does nothing once the run has stopped.
  id_type remove_nodes_by_collapse(id_list& nodes, const collapse_options& options = {});

  /// Collapses any inner node, even a hard one, onto its nearest neighbour that leaves valid tetrahedra. It stays in
  /// the store.
  bool detach_node(node_id node);

private:
  bool remove_node(node_id node, const collapse_options& options);
  /// Needs the node's ball in `ball_`.
  bool collapse_node_th4(node_id node, id_type most_targets, double threshold);

  recovery_site& site_;
  delaunay_mgr& mesh_;
  id_list ball_, neighbours_, new_ids_;
  std::vector<ranked_id> ranking_;
  std::vector<tet> old_tets_, new_tets_;
  std::vector<double> qualities_;
};

}  // namespace quor::brickwork
