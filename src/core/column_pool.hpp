#pragma once

#include <algorithm>
#include <cassert>
#include <new>
#include <vector>

#include "core/bit_vector.hpp"
#include "core/id_lists.hpp"
#include "core/ids.hpp"

namespace quor::brickwork {

/// Records known by their index. A released id keeps its record until it is handed out again, last released first.
/// Releasing never allocates: the free list has room for every id.
template <class Column>
class column_pool {
public:
  column_pool() = default;
  column_pool(const column_pool& other) { *this = other; }
  column_pool(column_pool&&) noexcept = default;
  column_pool& operator=(column_pool&&) noexcept = default;
  ~column_pool() = default;

  column_pool& operator=(const column_pool& other) {
    reserve(other.size());
    columns_ = other.columns_;
    free_ids_ = other.free_ids_;
    free_flags_ = other.free_flags_;
    return *this;
  }

  /// The number of ids, the released ones included.
  id_type size() const { return count_of(columns_); }
  id_type live_count() const { return size() - count_of(free_ids_); }
  id_type capacity() const { return static_cast<id_type>(std::min<std::size_t>(columns_.capacity(), no_id)); }
  bool is_free(id_type id) const { return free_flags_.test(id); }

  const std::vector<Column>& columns() const { return columns_; }
  const Column& operator[](id_type id) const {
    assert(id < size());
    return columns_[id];
  }
  Column& operator[](id_type id) {
    assert(id < size());
    return columns_[id];
  }

  /// The capacity with which `count` more records fit: the present one if they do, else at least twice that.
  id_type capacity_for(std::size_t count) const {
    const std::size_t needed = live_count() + count;
    if (needed <= capacity()) return capacity();
    if (needed >= no_id) throw std::bad_alloc();
    const std::size_t doubled = std::max(2 * columns_.capacity(), smallest_capacity);
    return static_cast<id_type>(std::clamp<std::size_t>(doubled, needed, no_id - 1));
  }

  void reserve(id_type count) {
    free_ids_.reserve(count);
    free_flags_.reserve(count);
    columns_.reserve(count);
  }

  id_type add(Column column) {
    if (free_ids_.empty()) {
      if (size() == capacity()) reserve(capacity_for(1));
      columns_.push_back(column);
      return size() - 1;
    }
    const id_type id = free_ids_.back();
    free_ids_.pop_back();
    free_flags_.reset(id);
    columns_[id] = column;
    return id;
  }

  void release(id_type id) {
    assert(id < size() && !is_free(id));
    free_ids_.push_back(id);
    free_flags_.set(id);
  }

  /// Drops the ids from `count` on.
  void truncate(id_type count) {
    for (id_type id = count; id < size(); ++id) free_flags_.reset(id);
    std::erase_if(free_ids_, [&](id_type id) { return id >= count; });
    columns_.resize(std::min(count, size()));
  }

  /// Empties the pool and keeps its memory.
  void clear() { truncate(0); }

  /// Closes the gaps, keeping the order. Returns each id's new id, `no_id` for a released one.
  id_list compact() {
    id_list new_ids(size(), no_id);
    for (id_type id = 0, next = 0; id < size(); ++id)
      if (!is_free(id)) new_ids[id] = next++;
    compact_values(columns_, new_ids);
    free_ids_.clear();
    free_flags_.clear();
    return new_ids;
  }

  /// The ids in use, ascending.
  id_list live_ids() const {
    id_list ids = all_ids(size());
    std::erase_if(ids, [&](id_type id) { return is_free(id); });
    return ids;
  }

private:
  static constexpr std::size_t smallest_capacity = 8;

  std::vector<Column> columns_;
  id_list free_ids_;
  bit_vector free_flags_;
};

}  // namespace quor::brickwork
