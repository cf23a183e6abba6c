/*
 * Counts, lists and merges the flagged ids a 64-bit word at a time.
 */
#include "core/bit_vector.hpp"

#include <bit>

namespace quor::brickwork {

id_type bit_vector::count() const {
  id_type total = 0;
  for (std::uint64_t word : words_) total += static_cast<id_type>(std::popcount(word));
  return total;
}

id_list bit_vector::flagged_ids() const {
  id_list ids;
  // `rest &= rest - 1` clears the lowest set bit, so bits 0 and 5 of word 1 yield 64 and then 69.
  for (id_type w = 0; w < words_.size(); ++w)
    for (std::uint64_t rest = words_[w]; rest != 0; rest &= rest - 1)
      ids.push_back(w * word_bits + static_cast<id_type>(std::countr_zero(rest)));
  return ids;
}

bit_vector& bit_vector::operator|=(const bit_vector& other) {
  if (words_.size() < other.words_.size()) words_.resize(other.words_.size());
  for (std::size_t w = 0; w < other.words_.size(); ++w) words_[w] |= other.words_[w];
  return *this;
}

}  // namespace quor::brickwork
