// Small operations on lists of ids. The `copy_` and `_into` functions append to their target.
#pragma once

#include <algorithm>
#include <cassert>
#include <iterator>
#include <vector>

#include "core/bit_vector.hpp"
#include "core/ids.hpp"

namespace quor::brickwork {

inline bool contains(id_span ids, id_type id) { return std::ranges::find(ids, id) != ids.end(); }

/// Sorts ascending and drops the repeats.
template <class T>
void sort_unique(std::vector<T>& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

/// `items` must not be a view of `target`.
template <class T, class Range>
void append(std::vector<T>& target, const Range& items) {
  target.insert(target.end(), std::begin(items), std::end(items));
}

/// The ids 0 to `count` - 1.
id_list all_ids(id_type count);

void copy_unflagged(id_span ids, const bit_vector& flags, id_list& target);

/// The values common to two ascending lists.
void intersection_into(id_span a, id_span b, id_list& target);

/// Keeps the entries of `ids` that occur in `others`, repeats included. Both lists ascend.
void intersect_sorted(id_list& ids, id_span others);

/// Keeps the entries of `ids` that do not occur in `others`. Both lists ascend.
void subtract_sorted(id_list& ids, id_span others);

/// Replaces each id that an old-to-new map covers by its new id; `no_id` stays.
inline void renumber_ids(std::span<id_type> ids, id_span new_ids) {
  for (id_type& id : ids)
    if (id < new_ids.size()) id = new_ids[id];
}

/// Makes per-id values follow a compaction: each moves to its new id, and those of dropped ids go.
/// The map increases on the ids that it keeps, and may be longer than the values.
template <class T>
void compact_values(std::vector<T>& values, id_span new_ids) {
  assert(values.size() <= new_ids.size());
  std::size_t kept = 0;
  for (std::size_t id = 0; id < values.size(); ++id)
    if (new_ids[id] != no_id) values[kept++] = values[id];
  values.resize(kept);
}

/// Empties a list and gives its memory back.
template <class T>
void release_storage(std::vector<T>& items) {
  std::vector<T>().swap(items);
}

}  // namespace quor::brickwork
