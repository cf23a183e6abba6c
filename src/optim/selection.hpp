// Which elements and edges a pass works on, and in which order.
#pragma once

#include <vector>

#include "optim/optimiser.hpp"

namespace quor::brickwork {

struct element_selection {
  double max_quality = 1;
  id_type limit = no_id;
  shape first_shape = shape::T4, last_shape = shape::H8;
};

/// Replaces `selected` by the worst live elements that are not excluded, by increasing stored quality, then id.
template <class Mesh>
void select_worst_elements(optimiser<Mesh>& opt, const element_selection& which, id_list& selected);

enum class edge_choice {
  worst_fit_first,  ///< Every edge and face diagonal of an element, those farthest from the wanted length first.
  longest_only,     ///< Its longest edge that is not yet listed.
};

/// Replaces `items` by edges of the elements, in their order: each edge once, and no hard one.
/// `Optimiser` is `optimiser_th4` or `optimiser_h8`.
template <class Optimiser>
void collect_element_edges(Optimiser& opt, id_span elements, edge_choice choice, std::vector<edge_item>& items);

}  // namespace quor::brickwork
