// Shrinks a cavity until filling it gives a valid mesh that still has its nodes and its hard entities.
#include <algorithm>

#include "geometry/predicates.hpp"
#include "geometry/quality.hpp"
#include "kernel/insertion_cavity.hpp"

namespace quor::brickwork {

bool insertion_cavity::shrink(cavity_guard guard) {
  walls_.clear();
  inner_hard_faces_.clear();
  for (element_id t : tets_)
    for (unsigned k = 0; k < 4; ++k)
      if (!is_member(mesh_.neighbour(t, k))) add_wall(t, k);
  if (guard != cavity_guard::none && !mesh_.hard_input.faces().empty()) guard_hard_faces();

  // A smaller cavity has no new inner edge, so the search for one ends when it first finds none.
  bool seek_hard_edge = guard == cavity_guard::hard_faces_and_edges;
  while (true) {
    while (drop_hidden_tets()) update_walls();
    if (tets_.empty()) return false;

    std::optional<defect> found = seek_hard_edge ? find_inner_hard_edge() : std::nullopt;
    seek_hard_edge = found.has_value();
    if (!found) found = find_topology_defect();
    if (!found) return true;

    const auto given_up = pick_tet(*found);
    if (!given_up) return false;
    mesh_.stamps().unmark(*given_up);
    update_walls();
  }
}

// ---- Walls

void insertion_cavity::add_wall(element_id owner, unsigned k) {
  const triangle nodes = element_face(mesh_.element(owner), k);
  walls_.push_back({owner, mesh_.neighbour(owner, k), nodes, quality_t4(mesh_.points(), joined_to(nodes))});
}

/// Makes a hard face between two members a wall of both. The node sees it from one side at most, and the other goes.
void insertion_cavity::guard_hard_faces() {
  for (element_id t : tets_) {
    const tet& nodes = mesh_.element(t);
    if (mesh_.hard_input.count_hard_nodes(nodes) < 3) continue;
    for (unsigned k = 0; k < 4; ++k) {
      const element_id other = mesh_.neighbour(t, k);
      if (other > t || !is_member(other) || !mesh_.hard_input.is_hard_face(element_face(nodes, k))) continue;
      inner_hard_faces_.insert(element_face(nodes, k));
      add_wall(t, k);
      add_wall(other, mesh_.neighbour_slot(other, t));
      wall &front = walls_[walls_.size() - 2], &back = walls_.back();
      if (front.quality == 0 || back.quality == 0) front.quality = back.quality = 0;
    }
  }
}

/// Unmarks the owners of the walls that the node does not see from inside, and tells whether there were any.
bool insertion_cavity::drop_hidden_tets() {
  bool dropped = false;
  for (const wall& w : walls_) {
    if (w.quality > negligible_quality) continue;
    mesh_.stamps().unmark(w.owner);
    dropped = true;
  }
  return dropped;
}

/// Brings the lists up to date after members were unmarked.
void insertion_cavity::update_walls() {
  std::erase_if(walls_, [&](const wall& w) { return !is_member(w.owner); });
  for (element_id t : tets_) {
    if (is_member(t)) continue;
    for (unsigned k = 0; k < 4; ++k) {
      const element_id other = mesh_.neighbour(t, k);
      if (is_member(other) && !inner_hard_faces_.contains(element_face(mesh_.element(t), k)))
        add_wall(other, mesh_.neighbour_slot(other, t));
    }
  }
  std::erase_if(tets_, [&](element_id t) { return !is_member(t); });
}

// ---- Defects

/// The least of the hard edges that lie on no wall.
std::optional<insertion_cavity::defect> insertion_cavity::find_inner_hard_edge() {
  if (walls_.size() + 4 > 4 * tets_.size()) return std::nullopt;

  edges_.clear();
  // An inner edge has several members around it, so the first can be spared.
  for (element_id t : id_span(tets_).subspan(1)) {
    const tet& nodes = mesh_.element(t);
    if (mesh_.hard_input.count_hard_nodes(nodes) < 2) continue;
    for (unsigned k = 1; k < 4; ++k) {
      if (!is_member(mesh_.neighbour(t, k))) continue;
      for (unsigned j = 0; j < k; ++j) {
        if (!is_member(mesh_.neighbour(t, j))) continue;
        const auto [from, to] = tet_edge_positions(k, j);
        if (const edge shared{nodes[from], nodes[to]}; mesh_.hard_input.is_hard_edge(shared)) edges_.insert(shared);
      }
    }
  }
  for (const wall& w : walls_) {
    if (edges_.empty()) break;
    for (const edge& side : sides_of(w.nodes)) edges_.erase(side);
  }
  if (edges_.empty()) return std::nullopt;
  const edge least = *std::ranges::min_element(edges_);
  return defect{least[0], least[1]};
}

/// A node inside the cavity, or walls that do not make a sphere.
std::optional<insertion_cavity::defect> insertion_cavity::find_topology_defect() {
  const defect not_a_sphere;
  const std::size_t tet_count = tets_.size(), wall_count = walls_.size();
  // With fewer than three inner faces, the members form a chain.
  if (4 * tet_count < wall_count + 6) return std::nullopt;
  if (wall_count > 2 * tet_count + 2 || wall_count % 2 != 0) return not_a_sphere;

  wall_nodes_.new_stamp();
  std::size_t node_count = 0;
  for (const wall& w : walls_) node_count += wall_nodes_.mark_ids(w.nodes);
  if (2 * node_count != wall_count + 4) return not_a_sphere;

  for (element_id t : id_span(tets_).subspan(1))
    for (unsigned k = 4; k-- > 0;)
      if (const node_id node = mesh_.element(t)[k]; !wall_nodes_.is_marked(node)) return defect{node};

  constexpr double nearly_flat = 1e-10;
  const bool doubtful = std::ranges::any_of(walls_, [](const wall& w) { return w.quality < nearly_flat; });
  if (doubtful && has_pinched_edge()) return not_a_sphere;
  return std::nullopt;
}

/// Whether more than two walls meet at some edge.
bool insertion_cavity::has_pinched_edge() {
  edges_.clear();
  for (const wall& w : walls_)
    for (const edge& side : sides_of(w.nodes)) edges_.insert(side);
  return 2 * edges_.size() != 3 * walls_.size();
}

/// Of the members at the defect that do not hold the new node, the one with most walls, and then the poorest.
std::optional<element_id> insertion_cavity::pick_tet(const defect& nodes) const {
  const point_span points = mesh_.points();
  std::optional<element_id> best;
  unsigned most_walls = 0;
  double least_quality = 1;
  for (element_id t : tets_) {
    const tet& candidate = mesh_.element(t);
    if (!std::ranges::all_of(nodes, [&](node_id node) { return has_node(candidate, node); })) continue;
    if (locate_in_unit_tet(tet_local_coords(points, candidate, points[node_]), 0) == location::inside) continue;

    // No hard face lies between two members any more, so the walls are the faces towards other tetrahedra.
    unsigned wall_count = 0;
    for (element_id other : mesh_.neighbours(t)) wall_count += is_member(other) ? 0U : 1U;
    const double quality = quality_t4(points, candidate);
    if (wall_count > most_walls || (wall_count == most_walls && quality < least_quality)) {
      best = t;
      most_walls = wall_count;
      least_quality = quality;
    }
  }
  return best;
}

}  // namespace quor::brickwork
