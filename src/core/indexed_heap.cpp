/*
 * Keeps a binary heap in one array and each queued id's place in another. The sifts carry a hole
 * through the heap and set entries down with `place`, which keeps the two arrays in step.
 */
#include "core/indexed_heap.hpp"

namespace quor::brickwork {
namespace {

// Ids break ties, so the order of popping does not depend on the order of pushing.
bool belongs_above(const indexed_heap::entry& a, const indexed_heap::entry& b) {
  return a.key > b.key || (a.key == b.key && a.id > b.id);
}

}  // namespace

void indexed_heap::push(double key, id_type id) {
  assert(!contains(id));
  if (id >= positions_.size()) positions_.resize(std::size_t{id} + 1, no_id);
  entries_.push_back({key, id});
  sift_up(size() - 1, {key, id});
}

void indexed_heap::update(double key, id_type id) {
  assert(contains(id));
  sift_down(positions_[id], {key, id});
}

indexed_heap::entry indexed_heap::pop() {
  const entry first = top(), last = entries_.back();
  entries_.pop_back();
  // If only one entry was queued, `last` is `first` and nothing is left to sift.
  if (!empty()) sift_down(0, last);
  positions_[first.id] = no_id;
  return first;
}

void indexed_heap::clear() {
  // Visits only the queued ids, however long `positions_` has grown; it must run before the
  // entries go.
  for (const entry& item : entries_) positions_[item.id] = no_id;
  entries_.clear();
}

void indexed_heap::place(id_type position, entry item) {
  entries_[position] = item;
  positions_[item.id] = position;
}

void indexed_heap::sift_up(id_type hole, entry item) {
  while (hole > 0) {
    const id_type parent = (hole - 1) / 2;
    if (belongs_above(entries_[parent], item)) break;
    place(hole, entries_[parent]);
    hole = parent;
  }
  place(hole, item);
}

// The hole sinks to a leaf and the item rises from there, so it may end above or below where it started.
void indexed_heap::sift_down(id_type hole, entry item) {
  for (id_type child = 2 * hole + 1; child < size(); child = 2 * hole + 1) {
    // The larger child moves up, so it may stand above its sibling.
    if (child + 1 < size() && belongs_above(entries_[child + 1], entries_[child])) ++child;
    place(hole, entries_[child]);
    hole = child;
  }
  sift_up(hole, item);
}

}  // namespace quor::brickwork
