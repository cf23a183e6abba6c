#include "delaunay/recovery/edge_recovery.hpp"

#include "geometry/segments.hpp"
#include "kernel/node_moves.hpp"
#include "mesh/element_sets.hpp"

namespace quor::brickwork {
namespace {

/// For a second look at an edge whose crossings were unclear.
constexpr double loose_tolerance = 1e-11;

}  // namespace

id_type edge_recovery::recover_edges(std::vector<edge>& edges, id_type& set_aside, node_budget allowance,
                                     id_list& steiner_nodes) {
  return round_.run(edges, set_aside, steiner_nodes, [&](const edge& e, id_list& new_nodes, blockers& found) {
    const recovery_result first = recover_edge(e, crossing_tolerance, allowance, new_nodes, found);
    if (first != recovery_result::unclear) return first;
    const recovery_result second = recover_edge(e, loose_tolerance, allowance, new_nodes, found);
    return second == recovery_result::present ? second : recovery_result::postponed;
  });
}

recovery_result edge_recovery::try_make_edge(const edge& e, node_budget allowance, id_list& new_nodes) {
  return recover_edge(e, crossing_tolerance, allowance, new_nodes, unrecorded_);
}

/// Each stage that falls short is tried again from the other end, while the allowance lasts.
recovery_result edge_recovery::recover_edge(const edge& e, double relative_tolerance, node_budget allowance,
                                            id_list& new_nodes, blockers& found) {
  found.clear();
  if (site_.has_failed()) return recovery_result::postponed;
  if (!site_.has_nodes(e)) return recovery_result::blocked;
  if (site_.has_edge(e)) return recovery_result::present;
  const double tolerance = relative_tolerance * site_.length(e);
  allowance = site_.affordable(allowance);

  auto failure = clear_crossing_edges(e, tolerance, allowance, new_nodes, found);
  if (failure == recovery_result::postponed && !allowance.exhausted())
    failure = clear_crossing_edges(reversed(e), tolerance, allowance, new_nodes, found);
  if (failure) return *failure;

  const recovery_result result = pipe_.remove_edge_crossings(e, tolerance, allowance, new_nodes, found.faces);
  if (result != recovery_result::postponed) return result;
  // The segment meets no edge and no face, and still the edge is missing: rounding has hidden something.
  if (pipe_.crossed_faces() == 0) return recovery_result::unclear;
  if (allowance.exhausted()) return result;
  return pipe_.remove_edge_crossings(reversed(e), tolerance, allowance, new_nodes, found.faces);
}

/// Nothing when no crossing edge is left.
std::optional<recovery_result> edge_recovery::clear_crossing_edges(const edge& e, double tolerance,
                                                                   node_budget& allowance, id_list& new_nodes,
                                                                   blockers& found) {
  finder_.edges_crossing_segment(e, tolerance, crossing_);
  for (const edge& other : crossing_)
    if (mesh_.hard_input.is_hard_edge(other)) found.edges.push_back(other);
  if (!found.edges.empty()) return recovery_result::blocked;

  find_nodes_on_segment(e, tolerance, found.nodes);
  if (!found.nodes.empty()) return recovery_result::blocked;
  if (clear_nodes_on_segment(e, tolerance)) finder_.edges_crossing_segment(e, tolerance, crossing_);

  for (;; allowance.spend()) {
    if (remover_.remove_blocking_edges(crossing_, e, tolerance).blocked) return recovery_result::blocked;
    if (crossing_.empty()) return std::nullopt;
    if (allowance.exhausted() || !split_a_crossing_edge(e, tolerance, new_nodes)) return recovery_result::postponed;
  }
}

bool edge_recovery::split_a_crossing_edge(const edge& e, double tolerance, id_list& new_nodes) {
  for (auto other = crossing_.begin(); other != crossing_.end(); ++other) {
    if (const auto node = remover_.split_crossing_edge(*other, e, tolerance)) {
      new_nodes.push_back(*node);
      site_.spare_nodes.spend();
      crossing_.erase(other);
      return true;
    }
  }
  return false;
}

/// Looks among the ends of the crossing edges. The nodes that may not move are appended to `held`.
void edge_recovery::find_nodes_on_segment(const edge& e, double tolerance, id_list& held) {
  nodes_of_elements(crossing_, on_segment_);
  std::erase_if(on_segment_, [&](node_id n) {
    const double dist2 = point_segment_dist2(mesh_.point(e[0]), mesh_.point(e[1]), mesh_.point(n)).dist2;
    return has_node(e, n) || !(dist2 < tolerance * tolerance);
  });
  for (node_id n : on_segment_)
    if (site_.is_held(n)) held.push_back(n);
}

/// Tells whether a node has gone or moved.
bool edge_recovery::clear_nodes_on_segment(const edge& e, double tolerance) {
  const std::size_t at_first = on_segment_.size();
  for (std::size_t before = 0; before != on_segment_.size();) {
    before = on_segment_.size();
    collapser_.remove_nodes_by_collapse(on_segment_);
    std::size_t kept = 0;
    for (node_id n : on_segment_)
      if (!jitter_node(n, e, tolerance)) on_segment_[kept++] = n;
    on_segment_.resize(kept);
  }
  return on_segment_.size() != at_first;
}

/// Moves a node to the centre of its star or, if the line of `e` passes through the free ball around that centre, to
/// the middle of the ball's wider part.
bool edge_recovery::jitter_node(node_id node, const edge& e, double tolerance) {
  const centred_point centre = mover_.star_centre(node);
  if (!(centre.smallest > tolerance * tolerance)) return false;

  vec3 position = centre.position;
  const vec3 along = mesh_.point(e[1]) - mesh_.point(e[0]), to_start = mesh_.point(e[0]) - position;
  const vec3 to_line = to_start - (dot(to_start, along) / squared_norm(along)) * along;
  if (centre.smallest > squared_norm(to_line)) {
    const double gap = norm(to_line), radius = std::sqrt(centre.smallest), shift = (gap - radius) / 2;
    position += gap > 0 ? (shift / gap) * to_line : shift * normalised(jitter_point({}, -1, 1, site_.random));
    if ((gap + radius) / 2 < tolerance) return false;
  }
  return mover_.move_if_better(position, 0);
}

}  // namespace quor::brickwork
