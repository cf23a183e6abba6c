// Makes a missing edge in two stages: first the edges that cross it go, then the faces.
#pragma once

#include <optional>
#include <vector>

#include "delaunay/recovery/crossing_edges.hpp"
#include "delaunay/recovery/crossings.hpp"
#include "delaunay/recovery/node_collapser.hpp"
#include "delaunay/recovery/pipe_clearer.hpp"
#include "delaunay/recovery/recovery_round.hpp"
#include "optim/star_mover.hpp"

namespace quor::brickwork {

class edge_recovery {
public:
  edge_recovery(recovery_site& site, node_collapser& collapser) : site_(site), collapser_(collapser) {}

  /// A `recovery_round` in which each edge may cost `allowance` Steiner nodes.
  id_type recover_edges(std::vector<edge>& edges, id_type& set_aside, node_budget allowance, id_list& steiner_nodes);

  /// A single attempt, which records no conflict and collapses no node.
  recovery_result try_make_edge(const edge& e, node_budget allowance, id_list& new_nodes);

private:
  recovery_result recover_edge(const edge& e, double relative_tolerance, node_budget allowance, id_list& new_nodes,
                               blockers& found);
  std::optional<recovery_result> clear_crossing_edges(const edge& e, double tolerance, node_budget& allowance,
                                                      id_list& new_nodes, blockers& found);
  bool split_a_crossing_edge(const edge& e, double tolerance, id_list& new_nodes);
  void find_nodes_on_segment(const edge& e, double tolerance, id_list& held);
  bool clear_nodes_on_segment(const edge& e, double tolerance);
  bool jitter_node(node_id node, const edge& e, double tolerance);

  recovery_site& site_;
  node_collapser& collapser_;
  delaunay_mgr& mesh_ = site_.mesh;
  crossing_finder finder_{mesh_};
  crossing_edge_remover remover_{site_};
  pipe_clearer pipe_{site_, finder_};
  star_mover mover_{mesh_};
  recovery_round<edge> round_{site_, collapser_};

  std::vector<edge> crossing_;
  id_list on_segment_;  ///< The free nodes that lie on the missing edge.
  blockers unrecorded_;
};

}  // namespace quor::brickwork
