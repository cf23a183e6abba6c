#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "core/ids.hpp"
#include "core/prefetch.hpp"

namespace quor::brickwork {

/// Remembers which ids a walk has visited, and forgets them all in constant time. It grows as ids are marked.
/// A walk may ask for several states, numbered from 0; an id is in at most one of them.
class stamp_array {
public:
  /// Starts a walk: no id is marked.
  void new_stamp(std::uint32_t states = 1) {
    // The walk takes the values from `stamp_` + `states_` on, and the last of them may be the largest stamp.
    if (std::uint64_t{stamp_} + states_ + states <= std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1) {
      stamp_ += states_;
    } else {
      stamp_ = first_stamp;
      std::ranges::fill(marks_, unmarked);
    }
    states_ = states;
  }

  bool is_marked(id_type id, std::uint32_t state = 0) const {
    return id < marks_.size() && marks_[id] == stamp_ + state;
  }

  void mark(id_type id, std::uint32_t state = 0) {
    assert(id != no_id && state < states_);
    if (id >= marks_.size()) [[unlikely]]
      marks_.resize(id + growth_step, unmarked);
    marks_[id] = stamp_ + state;
  }

  [[gnu::always_inline]] void prefetch_mark(id_type id) const {
    if (id < marks_.size()) prefetch(marks_[id]);
  }

  void unmark(id_type id) {
    if (id < marks_.size()) marks_[id] = unmarked;
  }

  /// Marks the id, and tells whether it was not yet marked.
  bool visit(id_type id, std::uint32_t state = 0) {
    if (is_marked(id, state)) return false;
    mark(id, state);
    return true;
  }

  /// Returns how many of the ids were not yet marked.
  id_type mark_ids(id_span ids, std::uint32_t state = 0) {
    id_type fresh = 0;
    for (id_type id : ids) fresh += visit(id, state) ? 1U : 0U;
    return fresh;
  }

  /// Appends and marks the id, unless it is marked.
  void append_unique(id_list& target, id_type id) {
    if (visit(id)) target.push_back(id);
  }

  /// Keeps, in order, the first occurrence of each id that is not yet marked, and marks it.
  void unique_by_stamp(id_list& ids) {
    std::size_t kept = 0;
    for (id_type id : ids)
      if (visit(id)) ids[kept++] = id;
    ids.resize(kept);
  }

  /// Marks ids without checking their range. It is valid until the array is next used.
  class dense_walk {
  public:
    /// Marks the id, and tells whether it was not yet marked.
    bool visit(id_type id) { return std::exchange(marks_[id], stamp_) != stamp_; }

  private:
    friend class stamp_array;
    dense_walk(std::span<std::uint32_t> marks, std::uint32_t stamp) : marks_(marks), stamp_(stamp) {}

    std::span<std::uint32_t> marks_;
    std::uint32_t stamp_;
  };

  /// Starts a walk over ids below `count`.
  dense_walk new_dense_walk(id_type count) {
    new_stamp();
    if (count > marks_.size()) marks_.resize(count + growth_step, unmarked);
    return {marks_, stamp_};
  }

  void reserve(id_type ids) { marks_.reserve(ids + growth_step); }

private:
  static constexpr std::uint32_t unmarked = 0;
  static constexpr std::uint32_t first_stamp = 1;
  static constexpr std::size_t growth_step = 256;

  std::vector<std::uint32_t> marks_;
  std::uint32_t stamp_ = first_stamp;
  std::uint32_t states_ = 1;
};

}  // namespace quor::brickwork
