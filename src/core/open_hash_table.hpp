// Values chained by bucket in one array of words, for passes whose order is the order of the buckets.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "core/ids.hpp"

namespace quor::brickwork {

/// Values chained by bucket: the table is pairs of words (value, step). Pair b is the head of bucket b; a value that
/// finds its head taken goes into a pair appended behind all others, and the last pair of the chain steps to it by its
/// distance in words. So a walk over the buckets in order, and along each chain, meets the values of one bucket in
/// the order of their insertion.
///
/// The bucket count is fixed when the table is emptied: the table never rehashes. `no_id` marks an empty or erased
/// value and is never stored. Inserting throws when the table cannot grow, and leaves it as it was.
class open_hash_table {
public:
  using position = std::uint32_t;
  static constexpr position chain_end = no_id;

  /// Empties the table for about `expected` values: the least power of two buckets that is at least twice that.
  void reset(std::size_t expected) {
    const std::size_t buckets = std::bit_ceil(2 * expected);
    words_.assign(2 * buckets, no_id);
    mask_ = static_cast<std::uint32_t>(buckets - 1);
  }

  std::uint32_t bucket_count() const { return mask_ + 1; }

  void insert(std::uint32_t hash, id_type value) {
    position last = head(hash & mask_);
    // An erased head takes the value and keeps the chain behind it.
    if (words_[last] == no_id) {
      words_[last] = value;
      return;
    }
    // Room for both words of the pair first, so that a failure appends neither.
    if (words_.size() + 2 > words_.capacity()) words_.reserve(2 * words_.size());
    const auto appended = static_cast<position>(words_.size());
    words_.push_back(value);
    words_.push_back(no_id);
    while (step(last) != chain_end) last = step(last);
    words_[last + 1] = appended - last;
  }

  // ---- Walking a chain: from `first(bucket)` by `next` until `chain_end`. Erased values are passed over, and
  // erasing the value at hand, or a later one, leaves the walk going.

  position first(std::uint32_t bucket) const { return live_from(head(bucket)); }
  position next(position at) const { return live_from(step(at)); }
  id_type value(position at) const { return words_[at]; }
  void erase(position at) { words_[at] = no_id; }

private:
  static position head(std::uint32_t bucket) { return 2 * bucket; }
  position step(position at) const { return words_[at + 1] == no_id ? chain_end : at + words_[at + 1]; }
  position live_from(position at) const {
    while (at != chain_end && words_[at] == no_id) at = step(at);
    return at;
  }

  std::vector<id_type> words_{no_id, no_id};
  std::uint32_t mask_ = 0;
};

}  // namespace quor::brickwork
