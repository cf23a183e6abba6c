// Gets rid of the edges that cross a missing edge or triangle: by edge removal, or by a node beside the crossing.
#pragma once

#include <optional>
#include <vector>

#include "delaunay/recovery/recovery_site.hpp"
#include "optim/analytic_centre.hpp"

namespace quor::brickwork {

struct removal_sweep {
  /// The edges that have left the list, those dropped after a blocking one included.
  id_type removed = 0;
  /// An edge can never go: it is hard, or its shell is open, frozen or in two subdomains. The list ends with it.
  bool blocked = false;
};

/// Tolerances are distances. An operation that fails leaves the mesh as it was.
class crossing_edge_remover {
public:
  explicit crossing_edge_remover(recovery_site& site) : site_(site), mesh_(site.mesh) {}

  /// Removes listed edges for as long as that can be done without a new edge that crosses `missing`, an `edge` or a
  /// `triangle`. The edges that stay are kept in the list, in order.
  template <class Entity>
  removal_sweep remove_blocking_edges(std::vector<edge>& crossing, const Entity& missing, double tolerance);

  /// Replaces the edge by a new node, placed so that none of its edges comes near `missing`.
  std::optional<node_id> split_crossing_edge(const edge& e, const edge& missing, double tolerance);

  /// Makes `e` the edge in hand. False unless it is an edge whose shell may be replaced.
  bool take_edge(const edge& e);
  /// Replaces the edge in hand by a new node at `position`.
  std::optional<node_id> split_at(const vec3& position);

private:
  template <class Entity>
  bool remove_edge(const Entity& missing, double tolerance);
  std::optional<vec3> place_split_node(const edge& missing, double tolerance);
  double clearance(const vec3& position, const edge& missing, double to_beat) const;

  recovery_site& site_;
  delaunay_mgr& mesh_;
  edge axis_{};
  id_list shell_, ring_, joined_, new_ids_;
  std::vector<triangle> hull_;
  std::vector<tet> new_tets_;
  std::vector<double> qualities_;
  analytic_centre centre_{0.01};
};

}  // namespace quor::brickwork
