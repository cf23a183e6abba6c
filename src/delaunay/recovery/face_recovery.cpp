/*
 * Recovers missing triangles in steps of rising cost: first the sides, then removal of the
 * piercing edges with shifts of free nodes between the sweeps, and at last cuts that add nodes.
 * `recover_face` sets the triangle and the tolerance that the later steps read, and `crossing_`
 * hands the edges still in the way from step to step. An empty `crossing_` is no proof of success,
 * so the mesh is searched for the triangle before it is reported present.
 */
#include "delaunay/recovery/face_recovery.hpp"

#include <algorithm>

#include "geometry/predicates.hpp"
#include "mesh/carrying_tets.hpp"

namespace quor::brickwork {
namespace {

/// Sides that are still missing get a second, free attempt while they have cost fewer nodes than this.
constexpr std::size_t cheap_sides = 10;

/// Relocation ends after so many passes in a row that removed no edge.
constexpr unsigned most_idle_passes = 3;

/// One attempt at a triangle ends once its cuts exceed both this number and one in `edges_per_cut` crossing edges.
constexpr std::size_t few_cuts = 10, edges_per_cut = 10;

/// A cut keeps this share of the edge from its ends.
constexpr double end_margin = 1e-12;

}  // namespace

id_type face_recovery::recover_faces(std::vector<triangle>& faces, id_type& set_aside, node_budget allowance,
                                     id_list& steiner_nodes) {
  return round_.run(faces, set_aside, steiner_nodes, [&](const triangle& t, id_list& new_nodes, blockers& found) {
    return recover_with_sides(t, allowance, new_nodes, found);
  });
}

recovery_result face_recovery::recover_with_sides(const triangle& t, node_budget allowance, id_list& new_nodes,
                                                  blockers& found) {
  if (site_.has_failed()) return recovery_result::postponed;
  if (find_tet_of_triangle(mesh_, t)) return recovery_result::present;

  sides_.clear();
  append(sides_, sides_of(t));
  // Counts the sides that can never be made. After the round, `sides_` holds just the sides that
  // are still missing.
  id_type blocked = 0;
  const id_type made = edges_.recover_edges(sides_, blocked, allowance, new_nodes);
  // A side that was made has changed the mesh and may have opened the way for the others, so they
  // are tried again with a budget of 0. Without such a change there is no second attempt.
  if (made > 0 && blocked == 0 && !sides_.empty() && new_nodes.size() < cheap_sides)
    edges_.recover_edges(sides_, blocked, node_budget(0), new_nodes);
  if (blocked > 0) return recovery_result::blocked;
  if (!sides_.empty()) return recovery_result::postponed;

  // The sides draw on the triangle's own allowance: if it is 5 and they cost 2 nodes, 3 are left
  // for the face.
  allowance.spend(count_of(new_nodes));
  return recover_face(t, site_.affordable(allowance), new_nodes, found);
}

bool face_recovery::is_present() const { return find_tet_of_triangle(mesh_, face_).has_value(); }

recovery_result face_recovery::recover_face(const triangle& t, node_budget allowance, id_list& new_nodes,
                                            blockers& found) {
  face_ = t;
  if (!site_.has_nodes(t)) return recovery_result::blocked;
  if (is_present()) return recovery_result::present;
  if (!is_framed(site_, t)) return recovery_result::postponed;

  // Scaled by the shortest side, so that the test does not depend on the size of the model. The
  // search and the classification of nodes share this value.
  tolerance_ = site_.shortest_side(t) * crossing_tolerance;
  find_crossings();
  for (const edge& e : crossing_)
    if (mesh_.hard_input.is_hard_edge(e)) found.edges.push_back(e);
  if (!found.edges.empty()) return recovery_result::blocked;

  recovery_result result = recover_face_by_relocation(found.nodes);
  // The known crossings are gone but the triangle is still missing, so a fresh search may find
  // edges that the sweeps brought in.
  if (result == recovery_result::postponed && crossing_.empty()) {
    find_crossings();
    result = recover_face_by_relocation(found.nodes);
  }
  if (result != recovery_result::postponed || allowance.exhausted() || crossing_.empty()) return result;

  const bool has_cut = cut_crossing_edges(allowance, new_nodes);
  if (crossing_.empty() && is_present()) return recovery_result::present;
  if (!has_cut) return recovery_result::postponed;
  if (crossing_.size() <= 1) find_crossings();
  result = recover_face_by_relocation(found.nodes);
  // After cuts, even a blocked result is reported as postponed.
  return result == recovery_result::present ? result : recovery_result::postponed;
}

/// By ascending key. Keys that differ only by rounding are equal, and leave their edges in order.
void face_recovery::sort_crossings(auto&& key_of) {
  ranking_.clear();
  // The second member is the edge's old position, which breaks ties. Squared lengths 4, 9, 9 give
  // the keys -4, -9, -9 and the order 1, 2, 0.
  for (const edge& e : crossing_) ranking_.emplace_back(static_cast<float>(key_of(e)), count_of(ranking_));
  std::ranges::sort(ranking_);
  spare_edges_ = crossing_;
  for (std::size_t i = 0; i < ranking_.size(); ++i) crossing_[i] = spare_edges_[ranking_[i].second];
}

// ---- Without new nodes

removal_sweep face_recovery::remove_longest_first() {
  sort_crossings([this](const edge& e) { return -node_dist2(mesh_.points(), e[0], e[1]); });
  return remover_.remove_blocking_edges(crossing_, face_, tolerance_);
}

// `blocking_nodes` must come in empty, because any content ends the first pass as blocked.
recovery_result face_recovery::recover_face_by_relocation(id_list& blocking_nodes) {
  if (remove_longest_first().blocked) return recovery_result::blocked;

  const height_scale scale(mesh_.points(), face_);
  for (unsigned idle = 0; !crossing_.empty() && idle < most_idle_passes;) {
    levels_.classify_crossing_nodes(crossing_, scale, tolerance_);
    // A protected node on the plane is an obstacle only inside the triangle; the triangle's own
    // corners and nodes beyond its sides are passed over.
    for (node_id n : levels_.on_plane.protected_nodes)
      if (!has_node(face_, n) &&
          locate_in_triangle(mesh_.points(), face_, mesh_.point(n), tolerance_) == location::inside)
        blocking_nodes.push_back(n);
    if (!blocking_nodes.empty()) return recovery_result::blocked;

    const bool any_on_plane = !levels_.on_plane.free_nodes.empty();
    // With no free node on any level, no shift can change the outcome.
    if (!any_on_plane && levels_.upper.free_nodes.empty() && levels_.lower.free_nodes.empty()) break;
    levels_.move_nodes_off_face(scale);
    // Nodes that leave the plane change which edges pierce the triangle, so the old list no longer
    // holds.
    if (any_on_plane) find_crossings();
    levels_.classify_crossing_nodes(crossing_, scale, tolerance_);
    levels_.level_nodes(scale);
    // Any removal restarts the count: sweeps that remove 2, 0, 1, 0, 0, 0 edges end the loop after
    // the sixth.
    idle = remove_longest_first().removed > 0 ? 0 : idle + 1;
  }
  return is_present() ? recovery_result::present : recovery_result::postponed;
}

// ---- With new nodes

/// Cuts the edges that reach farthest from the triangle first, and removes what can be removed after each cut. Tells
/// whether it made a cut.
bool face_recovery::cut_crossing_edges(node_budget allowance, id_list& new_nodes) {
  const height_scale scale(mesh_.points(), face_);
  levels_.classify_crossing_nodes(crossing_, scale, tolerance_);
  // A cut needs each end clearly above or below the plane, and at least two nodes on one side.
  if (levels_.on_plane.count() > 0 || (levels_.upper.count() < 2 && levels_.lower.count() < 2)) return false;

  const auto height = [&](node_id n) { return scale.height(mesh_.point(n)); };
  // `cut_edge` relies on this direction: `e[0]` is the lower end.
  for (edge& e : crossing_)
    if (height(e[0]) > height(e[1])) e = reversed(e);
  // An edge from -1 to 5 has the key -5 and goes before one from -3 to 2, whose key is -3.
  sort_crossings([&](const edge& e) { return std::min(height(e[0]), -height(e[1])); });
  // Where all nodes of a level are protected, half the height leaves room for a cut even on the
  // edge to the nearest one.
  const auto cut_height = [](const node_level& level) { return level.nearest * (level.free_nodes.empty() ? 0.5 : 1); };
  const cut_heights heights{cut_height(levels_.upper), cut_height(levels_.lower)};

  // The loop stops once the cuts exceed this: 50 edges give 10 and so up to 11 cuts, 300 edges
  // give 30 and up to 31.
  const std::size_t most_cuts = std::max(few_cuts, crossing_.size() / edges_per_cut);
  std::size_t cuts = 0;
  for (auto next = crossing_.begin(); next != crossing_.end() && !allowance.exhausted() && cuts <= most_cuts;) {
    if (!remover_.take_edge(*next)) break;
    const auto node = cut_edge(*next++, scale, heights);
    if (!node) continue;
    new_nodes.push_back(*node);
    allowance.spend();
    site_.spare_nodes.spend();
    ++cuts;
    // The sweep changes `crossing_` and with it the meaning of `next`, so the edges still ahead
    // are noted first. If c and d are ahead and the sweep removes c, the search resumes at d.
    spare_edges_.assign(next, crossing_.end());
    remover_.remove_blocking_edges(crossing_, face_, tolerance_);
    next = std::ranges::find_first_of(crossing_, spare_edges_);
  }
  return cuts > 0;
}

/// Cuts the edge in hand, which runs upwards, and leaves in `e` the part of it that still crosses.
std::optional<node_id> face_recovery::cut_edge(edge& e, const height_scale& scale, const cut_heights& cuts) {
  const vec3 low = mesh_.point(e[0]), high = mesh_.point(e[1]);
  const double excess_above = scale.height(high) - cuts.upper, excess_below = cuts.lower - scale.height(low);
  // The end that sticks out farther is cut, unless its side has a single node.
  const bool prefers_above = (excess_below < excess_above && levels_.upper.count() > 1) || levels_.lower.count() == 1;
  const bool above = prefers_above && excess_above > 0;
  if (!above && !(excess_below > 0)) return std::nullopt;

  const double rise = dot(high - low, scale.up);
  if (rise == 0) return std::nullopt;
  // For an edge from -3 to 2 cut at -1, the share is 2 / 5 = 0.4 from the low end. Written this
  // way, the test below also refuses a share that is not a number.
  const double share = dot(scale.at(above ? cuts.upper : cuts.lower) - low, scale.up) / rise;
  if (!(share > end_margin && share < 1 - end_margin)) return std::nullopt;

  const auto node = remover_.split_at(low + share * (high - low));
  if (node) e[above ? 1 : 0] = *node;
  return node;
}

}  // namespace quor::brickwork
