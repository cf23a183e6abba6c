/*
 * Chooses the tops of an element one by one: the most attractive pool gives its best candidate,
 * and fixing that narrows the other pools before the next pick. It works on a copy of the
 * builder's pools, which must be filled beforehand, so tops can be reopened and the choice run
 * again. Nodes made on the way belong to the choice until `finish` hands them over.
 */
#include "layers/builders/top_choice.hpp"

#include <algorithm>
#include <utility>

#include "layers/builders/pool_updates.hpp"

namespace quor::brickwork {
namespace {

/// Tells whether the item was there.
bool erase(static_vector<id_type, 4>& items, id_type item) {
  if (std::remove(items.begin(), items.end(), item) == items.end()) return false;
  // A single pop is enough because an item occurs at most once.
  items.pop_back();
  return true;
}

}  // namespace

top_choice::top_choice(element_builder& builder, const base_face& base, footing above)
    : builder_(builder), base_(base), above_(above), pools_(builder.open_pools), flat_(base.wants_flat_faces()) {}

// After a successful `finish` the list is empty; otherwise the nodes made for the failed element
// go back here.
top_choice::~top_choice() {
  for (node_id node : new_nodes_) base_.site().kernel.free_node(node);
}

bool top_choice::choose_top_nodes() {
  // This reads `tops_`, so it must run before they are reset below, or the nodes of the kept tops
  // would be removed too.
  keep_face_nodes();
  pools_ = builder_.pools;

  const face kept_tops = std::exchange(tops_, face{no_id, no_id, no_id, no_id});
  bool all_suit = true;
  // The kept tops are fixed again in their old order, because the fresh pools have lost the effect
  // of those fixes. Each is tested before `fix` clears its pool. One that no longer suits stays in
  // place, but the result is then false.
  for (unsigned index : std::exchange(order_, {})) {
    all_suit &= still_suits(index, kept_tops[index]);
    fix(index, kept_tops[index]);
  }

  if (above_ == footing::side) drop_unpaired_sides();
  while (order_.size() < top_count()) {
    const auto index = most_attractive();
    if (!index) return false;
    fix(*index, node_for(pools_[*index].best_candidate_point()));
  }
  return all_suit;
}

void top_choice::reopen(unsigned index) {
  // A node made for this top stays in `new_nodes_` until the next choice removes it.
  if (erase(order_, index)) tops_[index] = no_id;
}

// With the order 2, 0, 1, 3 only top 3 stays, and the others are chosen anew around it. An
// incomplete choice is left alone.
bool top_choice::reopen_all_but_last() {
  if (order_.size() < top_count()) return false;
  while (order_.size() > 1) reopen(order_.front());
  return true;
}

std::optional<built_element> top_choice::finish(const std::optional<shaped_element>& shaped, const face& element_tops) {
  if (!shaped) return std::nullopt;
  return built_element{shaped->nodes, element_tops, std::exchange(new_nodes_, {}), shaped->quality};
}

/// The nodes made for tops that have since been reopened go back to the kernel in the order of their ids, and those of
/// the tops that stay keep that order.
void top_choice::keep_face_nodes() {
  std::ranges::sort(new_nodes_);
  static_vector<node_id, 4> kept;
  for (node_id node : new_nodes_)
    if (has_node(tops_, node))
      kept.push_back(node);
    else
      base_.site().kernel.remove_node(node);
  new_nodes_ = kept;
}

/// A top that was made for this element is in no pool; any proposed position stands in for it.
bool top_choice::still_suits(unsigned index, node_id top) const {
  return std::ranges::any_of(pools_[index], [&](const candidate_point& x) { return x.node == top || x.is_proposed(); });
}

void top_choice::drop_unpaired_sides() {
  // The apexes stand over opposite sides, so an empty side 0 rules out side 2. A fixed side also
  // has an empty pool, but its partner must keep its candidates.
  for (unsigned side = 0; side < 4; ++side)
    if (pools_[side].empty() && tops_[side] == no_id) pools_[(side + 2) % 4].clear();
}

/// A corner that has a single candidate goes first, before it loses that too. Ties go to the higher index.
std::optional<unsigned> top_choice::most_attractive() const {
  std::optional<unsigned> best;
  std::pair<bool, double> best_rank{false, 0};
  for (unsigned index = 0; index < pools_.size(); ++index) {
    const candidate_pool& pool = pools_[index];
    if (pool.empty()) continue;
    // Pairs compare the flag first: a lone candidate of weight 0.2 goes before a pool of three
    // whose best is 0.9.
    const std::pair rank{above_ == footing::corner && pool.size() == 1, pool.best_candidate_point().weight};
    if (rank < best_rank) continue;
    best = index;
    best_rank = rank;
  }
  return best;
}

node_id top_choice::node_for(const candidate_point& candidate) {
  if (!candidate.is_proposed()) return candidate.node;
  new_nodes_.push_back(base_.site().kernel.add_node(candidate.point.position, candidate.point.size));
  return new_nodes_.back();
}

void top_choice::fix(unsigned index, node_id top) {
  tops_[index] = top;
  order_.push_back(index);
  // With the last top set, no pool is left to narrow.
  if (order_.size() == top_count()) return;

  pools_[index].clear();
  if (above_ == footing::side) {
    pools_[base_.next(index)].clear();
    pools_[base_.previous(index)].clear();
  } else {
    // This can only turn flatness off, and must come before `choice` copies the flag.
    flat_ = flat_ && lateral_faces_are_flat(index);
  }

  const partial_choice choice{base_, tops_, pools_, builder_.near_nodes, flat_};
  if (above_ == footing::side)
    update_points_w6_quad(choice, index);
  else if (is_triangle(base_.nodes()))
    update_points_w6_tri(choice, index);
  else
    update_points_h8(choice, index);
}

bool top_choice::lateral_faces_are_flat(unsigned corner) const {
  const auto is_flat_or_open = [&](unsigned from, unsigned to) {
    // A lateral face that still lacks a top cannot spoil the flatness yet.
    if (tops_[from] == no_id || tops_[to] == no_id) return true;
    const face lateral{base_[to], base_[from], tops_[from], tops_[to]};
    return quad_flatness(base_.site().kernel.points(), lateral) > plane_flatness;
  };
  return is_flat_or_open(base_.previous(corner), corner) && is_flat_or_open(corner, base_.next(corner));
}

}  // namespace quor::brickwork
