/*
 * Builds and filters id lists in linear passes; in-place intersecting and subtracting share one
 * merge and differ only in which ids it keeps.
 */
#include "core/id_lists.hpp"

#include <numeric>

namespace quor::brickwork {
namespace {

void filter_sorted(id_list& ids, id_span others, bool keep_common) {
  auto other = others.begin();
  std::size_t kept = 0;
  for (id_type id : ids) {
    while (other != others.end() && *other < id) ++other;
    // `other` stays put on a match, so repeats fare alike: for 2, 2, 5 against 2, 3, intersecting
    // leaves 2, 2 and subtracting leaves 5.
    const bool common = other != others.end() && *other == id;
    // Writing in place works because `kept` never passes the id being read.
    if (common == keep_common) ids[kept++] = id;
  }
  ids.resize(kept);
}

}  // namespace

id_list all_ids(id_type count) {
  id_list ids(count);
  std::iota(ids.begin(), ids.end(), id_type{0});
  return ids;
}

void copy_unflagged(id_span ids, const bit_vector& flags, id_list& target) {
  std::ranges::copy_if(ids, std::back_inserter(target), [&](id_type id) { return !flags.test(id); });
}

void intersection_into(id_span a, id_span b, id_list& target) {
  std::ranges::set_intersection(a, b, std::back_inserter(target));
}

void intersect_sorted(id_list& ids, id_span others) { filter_sorted(ids, others, true); }

void subtract_sorted(id_list& ids, id_span others) { filter_sorted(ids, others, false); }

}  // namespace quor::brickwork
