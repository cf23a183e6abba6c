// Checking, listing and renumbering ids.
#pragma once

#include <algorithm>
#include <concepts>
#include <ranges>
#include <vector>

#include <quor/numcore/dense2D.hpp>

#include "core/bit_vector.hpp"
#include "gridkit/types.hpp"

namespace quor::gridkit {

/// Whether the matrix has the rows of its type and every column is a shape of that type, with ids below `node_count`
/// and `no_id` in just the slots that the shape leaves over. An empty matrix passes.
bool check_IDs(const dense2D<unsigned>& matrix, element_type type, id_type node_count);

/// The nodes in use, ascending.
id_list unique_indices(const dense2D<unsigned>& matrix);
id_list unique_indices(const std::ranges::range auto& records) {
  bit_vector used;
  for (const auto& record : records)
    for (node_id node : record)
      if (node != no_id) used.set(node);
  return used.flagged_ids();
}

/// `order` lists the positions by ascending value, equal values in their own order. `starts` has, for each distinct
/// value, its first place in `order`. Throws `std::bad_alloc`.
void get_sorted_order(id_span values, dense1D<unsigned>& order, dense1D<unsigned>& starts);

/// Replaces every id other than `no_id` by its image, in a list of ids or of records.
/// It writes in place: a `dense1D` that shares its storage must be given its own first.
void change_indices(std::ranges::range auto&& items, id_span old_to_new) {
  for (auto& item : items) {
    if constexpr (std::integral<std::remove_reference_t<decltype(item)>>) {
      if (item != no_id) item = old_to_new[item];
    } else {
      change_indices(item, old_to_new);
    }
  }
}

/// Moves each value to the new id of its owner; the value of an owner mapped to `no_id` is dropped.
/// The list keeps its length, and is written in place like that of `change_indices`.
template <std::ranges::contiguous_range Values>
void permutation(Values&& values, id_span old_to_new) {
  const std::vector<std::ranges::range_value_t<Values>> old(values.begin(), values.end());
  for (id_type id = 0; id < std::min(old.size(), old_to_new.size()); ++id)
    if (old_to_new[id] < old.size()) values[old_to_new[id]] = old[id];
}

}  // namespace quor::gridkit
