#pragma once

#include <algorithm>

#include "core/ids.hpp"

namespace quor::brickwork {

/// The number of nodes that a step may still add. A budget that is unlimited or exhausted stays so.
class node_budget {
public:
  static constexpr id_type unlimited = no_id;

  constexpr node_budget() = default;
  constexpr explicit node_budget(id_type nodes) : left_(nodes) {}

  /// What a limit on the nodes of a mesh leaves when `used` of them are there.
  static constexpr node_budget under_limit(id_type limit, id_type used) {
    return node_budget(limit == unlimited ? unlimited : limit - std::min(limit, used));
  }

  constexpr id_type left() const { return left_; }
  constexpr bool exhausted() const { return left_ == 0; }

  constexpr void spend(id_type nodes = 1) {
    if (left_ != unlimited) left_ -= std::min(left_, nodes);
  }
  constexpr void refund(id_type nodes = 1) {
    if (left_ != unlimited && !exhausted()) left_ += std::min(unlimited - 1 - left_, nodes);
  }

private:
  id_type left_ = 0;
};

}  // namespace quor::brickwork
