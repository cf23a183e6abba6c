#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "core/ids.hpp"

namespace quor::brickwork {

/// A set of ids, one bit each. It grows as bits are set, and a bit beyond the end reads as clear.
class bit_vector {
public:
  bool test(id_type id) const { return id / word_bits < words_.size() && (words_[id / word_bits] & mask(id)) != 0; }

  void set(id_type id) {
    if (id / word_bits >= words_.size()) words_.resize(id / word_bits + 1);
    words_[id / word_bits] |= mask(id);
  }

  void reset(id_type id) {
    if (id / word_bits < words_.size()) words_[id / word_bits] &= ~mask(id);
  }

  /// Sets the bit, and tells whether it was clear.
  bool insert(id_type id) {
    if (test(id)) return false;
    set(id);
    return true;
  }

  bool any_of(id_span ids) const {
    for (id_type id : ids)
      if (test(id)) return true;
    return false;
  }

  void clear() { words_.clear(); }
  void reserve(id_type ids) { words_.reserve(ids / word_bits + 1); }

  /// The number of set bits.
  id_type count() const;

  /// The set bits, ascending.
  id_list flagged_ids() const;

  /// Calls `visit(id)` for the clear bits below `end`, ascending. Runs of set bits cost next to nothing.
  void for_each_clear(id_type end, auto&& visit) const {
    for (std::size_t w = 0; w * word_bits < end; ++w) {
      for (std::uint64_t clear = w < words_.size() ? ~words_[w] : ~std::uint64_t{0}; clear != 0; clear &= clear - 1) {
        const auto id = static_cast<id_type>(w * word_bits) + static_cast<id_type>(std::countr_zero(clear));
        if (id >= end) return;
        visit(id);
      }
    }
  }

  bit_vector& operator|=(const bit_vector& other);

private:
  static constexpr id_type word_bits = 64;
  static constexpr std::uint64_t mask(id_type id) { return std::uint64_t{1} << (id % word_bits); }

  std::vector<std::uint64_t> words_;
};

}  // namespace quor::brickwork
