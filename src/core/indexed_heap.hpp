#pragma once

#include <cassert>
#include <vector>

#include "core/ids.hpp"

namespace quor::brickwork {

/// A priority queue of ids whose keys can change while they wait. The largest key is on top, and of equal keys the
/// largest id. Keys must not be NaN.
class indexed_heap {
public:
  struct entry {
    double key;
    id_type id;
  };

  bool empty() const { return entries_.empty(); }
  id_type size() const { return count_of(entries_); }
  bool contains(id_type id) const { return id < positions_.size() && positions_[id] != no_id; }

  const entry& top() const {
    assert(!empty());
    return entries_.front();
  }

  /// Queues an id that is not in the heap.
  void push(double key, id_type id);

  /// Changes the key of an id that is in the heap.
  void update(double key, id_type id);

  entry pop();
  void clear();

private:
  void place(id_type position, entry item);
  void sift_up(id_type hole, entry item);
  void sift_down(id_type hole, entry item);

  std::vector<entry> entries_;
  id_list positions_;
};

}  // namespace quor::brickwork
