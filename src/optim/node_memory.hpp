// Facts about nodes that a pass over the edges of tetrahedra keeps while their elements stay.
#pragma once

#include <algorithm>
#include <array>

#include "core/flat_table.hpp"
#include "core/ids.hpp"

namespace quor::brickwork {

/// What a pass over the edges of tetrahedra has learnt of nodes, each fact valid until an element that holds the node
/// is replaced. The edges of one tetrahedron come one after the other, so the last few balls walked are often asked
/// for again.
class node_memory {
public:
  struct ball {
    node_id node = no_id;
    element_id start = no_id;  ///< Where the walk began, which decides its order.
    id_list elements;
    id_list others;  ///< The other nodes of the elements, each once, in the order of the elements.
  };

  /// How many of its nearest neighbours a node was found unfit to collapse onto. Without it, a large ball would be
  /// examined for each of its edges.
  index_map<unsigned> unfit_targets;

  /// The closed ball of the node, if it is known and its walk would begin at `start`.
  const ball* find_ball(node_id node, element_id start) const {
    const auto known = std::ranges::find(balls_, node, &ball::node);
    return known != balls_.end() && known->start == start ? &*known : nullptr;
  }

  /// Keeps a closed ball in the place of the oldest.
  void remember_ball(node_id node, element_id start, id_span elements, id_span others) {
    ball& kept = balls_[oldest_];
    oldest_ = (oldest_ + 1) % kept_balls;
    kept.node = node;
    kept.start = start;
    kept.elements.assign(elements.begin(), elements.end());
    kept.others.assign(others.begin(), others.end());
  }

  void forget(node_id node) {
    unfit_targets.erase(node);
    for (ball& known : balls_)
      if (known.node == node) known.node = no_id;
  }

private:
  /// More than the nodes of one tetrahedron: the worst ones often lie side by side.
  static constexpr unsigned kept_balls = 16;
  std::array<ball, kept_balls> balls_;
  unsigned oldest_ = 0;
};

}  // namespace quor::brickwork
