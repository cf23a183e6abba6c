// The growth of the cavity and its replacement. Its correction is in cavity_correction.cpp.
#include "kernel/insertion_cavity.hpp"

#include <bit>
#include <utility>

#include "core/prefetch.hpp"
#include "geometry/local_coords.hpp"

namespace quor::brickwork {
void insertion_cavity::grow(node_id node, id_span seeds, const bit_vector* frozen, double tolerance) {
  stamp_array& stamps = mesh_.stamps();
  const point_span points = mesh_.points();
  node_ = node;
  tets_.clear();
  stamps.new_stamp(2);
  for (element_id seed : seeds)
    if (stamps.visit(seed, member_state)) tets_.push_back(seed);
  for (element_id seed : tets_) mesh_.prefetch_neighbours_and_stamps(seed);

  stack_.assign(tets_.begin(), tets_.end());
  while (!stack_.empty()) {
    const element_id t = stack_.back();
    stack_.pop_back();
    // Nodes come in random order, so most of the time would go into waiting for memory, one read after another.
    static_vector<element_id, 4> untested;
    for (element_id next : mesh_.neighbours(t)) {
      if (next == no_id || is_member(next) || stamps.is_marked(next, rejected_state)) continue;
      if (frozen && frozen->test(next)) continue;
      untested.push_back(next);
      for (node_id corner : mesh_.element(next)) prefetch(points[corner]);
    }
    for (element_id next : untested) {
      if (circumsphere_ratio(points, mesh_.element(next), points[node]) < 1 + tolerance) {
        stamps.mark(next, member_state);
        tets_.push_back(next);
        stack_.push_back(next);
        mesh_.prefetch_neighbours_and_stamps(next);
        mesh_.prefetch_attributes(next);
      } else {
        stamps.mark(next, rejected_state);
      }
    }
  }
}

/// Two new tetrahedra meet over a side that their walls run along in opposite directions.
bool insertion_cavity::pair_new_faces() {
  // A table so sparse that a search nearly always ends at its first slot. It is emptied where the last pairing wrote,
  // so that its length costs nothing.
  constexpr std::size_t slots_per_wall = 24;
  const std::size_t slot_count = std::bit_ceil(slots_per_wall * walls_.size());
  for (id_type slot : used_slots_) side_slots_[slot] = no_id;
  used_slots_.clear();
  if (side_slots_.size() < slot_count) side_slots_.resize(slot_count, no_id);
  const std::size_t last_slot = slot_count - 1;
  const int unused_bits = std::countl_zero(std::uint64_t{last_slot});
  const auto slot_of = [&](std::uint64_t ends) {
    std::size_t slot = ends * 0x9E3779B97F4A7C15 >> unused_bits;
    while (side_slots_[slot] != no_id && sides_[side_slots_[slot]].ends != ends) slot = (slot + 1) & last_slot;
    return static_cast<id_type>(slot);
  };

  sides_.resize(3 * walls_.size());
  id_type s = 0;
  for (const wall& w : walls_)
#pragma GCC unroll 3
    for (unsigned k = 0; k < 3; ++k, ++s) {
      const auto [from, to] = face_side(w.nodes, k);
      sides_[s].ends = std::uint64_t{from} << 32 | to;
      const id_type slot = slot_of(sides_[s].ends);
      if (side_slots_[slot] != no_id) return false;
      side_slots_[slot] = s;
      used_slots_.push_back(slot);
    }
  for (wall_side& side : sides_) side.opposite = side_slots_[slot_of(std::rotl(side.ends, 32))];
  return true;
}

bool insertion_cavity::fill(id_list& new_tets) {
  new_tets.clear();
  if (!pair_new_faces()) return false;

  // Old ids are about to stand for new tetrahedra, so the slots that name them are looked up first.
  stack_.clear();
  for (const wall& w : walls_) stack_.push_back(w.across == no_id ? no_id : mesh_.neighbour_slot(w.across, w.owner));

  const tag_type tag = mesh_.tag(tets_.front());
  for (std::size_t i = 0; i < walls_.size(); ++i) {
    const wall& w = walls_[i];
    const bool reused = i < tets_.size();
    if (reused) mesh_.rewrite_element(tets_[i], joined_to(w.nodes), w.quality);
    const element_id t = reused ? tets_[i] : mesh_.add_element(joined_to(w.nodes), tag, w.quality);
    new_tets.push_back(t);
    mesh_.set_neighbours(t, {w.across, no_id, no_id, no_id});
    if (w.across != no_id) mesh_.set_neighbour(w.across, stack_[i], t);
    mesh_.link_element_nodes(t);
  }
  for (std::size_t i = walls_.size(); i < tets_.size(); ++i) mesh_.free_element(tets_[i]);

  for (std::size_t i = 0; i < walls_.size(); ++i)
#pragma GCC unroll 3
    for (unsigned k = 0; k < 3; ++k)
      if (const id_type opposite = sides_[3 * i + k].opposite; opposite != no_id)
        mesh_.set_neighbour(new_tets[i], 1 + k, new_tets[opposite / 3]);
  return true;
}

}  // namespace quor::brickwork
