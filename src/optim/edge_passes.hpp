// Passes of the edge optimiser. `Optimiser` is `optimiser_th4` or `optimiser_h8`.
// A pass begins a round of the store, drops what it has changed from its list and appends the nodes of its splits.
#pragma once

#include <vector>

#include "optim/edge_optimiser.hpp"
#include "optim/selection.hpp"

namespace quor::brickwork {

struct pass_result {
  double best_ratio = 1;  ///< The largest gain of one change, at least 1.
  id_type changes = 0;
};

/// Works on each item whose element is still as it was.
template <class Optimiser>
pass_result optimise_edges(Optimiser& opt, std::vector<edge_item>& items, const edge_rules& rules, id_list& new_nodes);

/// Works on all edges and face diagonals of the elements that are not hard.
template <class Optimiser>
pass_result optimise_element_edges(Optimiser& opt, id_list& elements, const edge_rules& rules, id_list& new_nodes);

/// The same on the worst elements. `selected` is replaced by those of them that are left unchanged.
template <class Optimiser>
pass_result optimise_worst_elements(Optimiser& opt, const element_selection& which, const edge_rules& rules,
                                    id_list& selected, id_list& new_nodes);

/// Splits the longest edge of each element wherever that is valid, while the budget lasts.
pass_result split_longest_edges(optimiser_h8& opt, id_list& elements, bool conformal, id_list& new_nodes);

}  // namespace quor::brickwork
