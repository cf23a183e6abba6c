#pragma once

#include <vector>

#include "geometry/metric_length.hpp"

namespace quor::brickwork {

/// A node that an element could take as a top, or a place where one could be made.
struct candidate_point {
  double weight = 0;
  sized_point point;
  node_id node = no_id;       ///< `no_id` for a proposed position.
  bool is_node_mean = false;  ///< The position comes from the layer points of nodes, not from those of one face.

  bool is_proposed() const { return node == no_id; }
};

/// The candidates for one top. All have a positive weight, and they keep their order.
class candidate_pool {
public:
  std::size_t size() const { return candidates_.size(); }
  bool empty() const { return candidates_.empty(); }
  auto begin() const { return candidates_.begin(); }
  auto end() const { return candidates_.end(); }

  void clear() { candidates_.clear(); }
  void push_candidate_point(const candidate_point& candidate) {
    if (candidate.weight > 0) candidates_.push_back(candidate);
  }

  /// The first of the heaviest. The pool must not be empty.
  const candidate_point& best_candidate_point() const {
    return *std::ranges::max_element(candidates_, {}, &candidate_point::weight);
  }

  /// Multiplies each weight by `factor(candidate)`, and drops those that are then not positive.
  void reweigh(auto factor) {
    for (candidate_point& candidate : candidates_) candidate.weight *= factor(candidate);
    drop_if([](const candidate_point& candidate) { return !(candidate.weight > 0); });
  }

  /// The same as a `reweigh` by each of the factors that `factors(candidate)` gives, in turn.
  void reweigh_in_turn(auto factors) {
    for (candidate_point& candidate : candidates_)
      for (const double factor : factors(candidate)) candidate.weight *= factor;
    drop_if([](const candidate_point& candidate) { return !(candidate.weight > 0); });
  }

  void drop_if(auto is_unfit) { std::erase_if(candidates_, is_unfit); }

  /// Drops the existing nodes for which `is_unfit(node)` holds. Proposed positions stay.
  void drop_nodes_if(auto is_unfit) {
    drop_if([&](const candidate_point& candidate) { return !candidate.is_proposed() && is_unfit(candidate.node); });
  }

private:
  std::vector<candidate_point> candidates_;
};

/// One pool for each corner of a face, or for each side.
using top_pools = std::array<candidate_pool, 4>;

}  // namespace quor::brickwork
