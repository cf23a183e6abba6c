// The queue of the pattern pass.
#pragma once

#include <vector>

#include "hexdom/patterns/pattern.hpp"

namespace quor::brickwork {

struct pattern_heap_entry {
  float gain;
  id_type stamp;  ///< The number of patterns applied when the candidate was scored.
  pattern_candidate candidate;
};

/// A binary max-heap keyed on the gain alone: a new entry rises above strictly smaller gains only, and among equal
/// gains the order is what the sifts leave.
class gain_heap {
public:
  bool empty() const { return entries_.empty(); }

  void push(const pattern_heap_entry& entry) {
    std::size_t hole = entries_.size();
    entries_.push_back(entry);
    while (hole > 0) {
      const std::size_t parent = (hole - 1) / 2;
      if (!(entries_[parent].gain < entry.gain)) break;
      entries_[hole] = entries_[parent];
      hole = parent;
    }
    entries_[hole] = entry;
  }

  pattern_heap_entry pop() {
    const pattern_heap_entry top = entries_.front(), last = entries_.back();
    entries_.pop_back();
    if (entries_.empty()) return top;
    std::size_t hole = 0;
    for (std::size_t child = 1; child < entries_.size(); child = 2 * hole + 1) {
      if (child + 1 < entries_.size() && entries_[child].gain < entries_[child + 1].gain) ++child;
      if (!(last.gain < entries_[child].gain)) break;
      entries_[hole] = entries_[child];
      hole = child;
    }
    entries_[hole] = last;
    return top;
  }

private:
  std::vector<pattern_heap_entry> entries_;
};

}  // namespace quor::brickwork
