#pragma once

#include <algorithm>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <new>
#include <span>
#include <utility>

#include <quor/numcore/shared_block.hpp>

namespace quor {

/// A list of numbers on shared storage.
///
/// Copying or assigning a list shares its items: an item written through one is seen through the other. `copy`
/// duplicates them. `resize`, `reserve` and `push_back` first give the list storage of its own, so neither they nor
/// the writes that follow them reach another list. An empty list allocates nothing.
///
/// The operations that return `bool` give false when memory runs out, and leave the list as it was. The constructors
/// and `push_back` throw `std::bad_alloc`.
template <class T>
class dense1D {
public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  /// An empty list.
  dense1D() = default;
  /// `size` times `value`.
  explicit dense1D(std::size_t size, T value = {}) {
    if (!resize(size, value)) throw std::bad_alloc();
  }
  /// A copy of `items`.
  explicit dense1D(std::span<const T> items) {
    if (!copy(items)) throw std::bad_alloc();
  }
  /// A copy of `items`.
  dense1D(std::initializer_list<T> items) : dense1D(std::span(items.begin(), items.size())) {}
  /// A view of the caller's array, which must outlive the list and its copies.
  template <std::same_as<T> Item>
  dense1D(unsigned size, Item* items) noexcept : data_(items), size_(size) {}

  /// Shares the items.
  dense1D(const dense1D&) = default;
  /// Takes over the items of `other`, which is left empty.
  dense1D(dense1D&& other) noexcept { swap(other); }
  /// Shares the items of `other`.
  dense1D& operator=(dense1D other) noexcept {
    swap(other);
    return *this;
  }

  /// The most items that a list can hold.
  static constexpr std::size_t max_size() noexcept { return std::numeric_limits<unsigned>::max(); }
  /// The number of items.
  unsigned size() const noexcept { return size_; }
  /// Whether there is no item.
  bool empty() const noexcept { return size_ == 0; }
  /// How many items the list can hold without allocating: none while its storage is shared.
  std::size_t capacity() const noexcept { return block_.unique() ? static_cast<std::size_t>(block_.end() - data_) : 0; }

  /// The items, which are contiguous. Valid until the list is resized.
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  /// The first item, or `end()` when there is none. Valid until the list is resized.
  iterator begin() noexcept { return data_; }
  const_iterator begin() const noexcept { return data_; }
  /// Just past the last item.
  iterator end() noexcept { return data_ + size_; }
  const_iterator end() const noexcept { return data_ + size_; }

  /// Item `i`, counted from 0. Only an assertion checks the index.
  T& operator[](std::size_t i) noexcept {
    assert(i < size_);
    return data_[i];
  }
  const T& operator[](std::size_t i) const noexcept {
    assert(i < size_);
    return data_[i];
  }

  /// Makes room for `count` items.
  bool reserve(std::size_t count) noexcept {
    count = std::max<std::size_t>(count, size_);
    return count <= capacity() || move_to_new_block(*this, count);
  }

  /// Keeps the first items and sets the new ones to `value`.
  bool resize(std::size_t size, T value = {}) noexcept {
    if (size == 0 && !block_.unique()) clear();
    if (size > capacity() && !move_to_new_block({data_, std::min<std::size_t>(size, size_)}, size)) return false;
    if (size > size_) std::fill(end(), data_ + size, value);
    size_ = static_cast<unsigned>(size);
    return true;
  }

  /// Appends `value`.
  void push_back(T value) { push_back_n(value, 1); }

  /// Appends `count` times `value`.
  void push_back_n(T value, std::size_t count) {
    if (count > max_size() - size_) throw std::bad_alloc();
    const std::size_t wanted = size_ + count, doubled = std::min(2 * std::size_t{size_}, max_size());
    if (wanted > capacity() && !reserve(std::max(wanted, doubled))) throw std::bad_alloc();
    resize(wanted, value);
  }

  /// Takes a copy of `items` into new storage.
  bool copy(std::span<const T> items) noexcept {
    if (items.empty()) clear();
    return items.empty() || move_to_new_block(items, items.size());
  }

  /// Shares the items of `other`, as assignment does.
  void shallow_copy(const dense1D& other) noexcept { *this = other; }

  /// Empties the list and lets go of its storage.
  void clear() noexcept { *this = dense1D(); }

  /// Sets every item, also for the lists that share them.
  void fill(T value) noexcept { std::fill(begin(), end(), value); }

  /// A view of `count` items from `start` on: writing through it changes this list.
  dense1D sub_vector(std::size_t start, std::size_t count) const noexcept {
    assert(start <= size_ && count <= size_ - start);
    dense1D view = *this;
    view.data_ += start;
    view.size_ = static_cast<unsigned>(count);
    return view;
  }

  /// Exchanges the items, and the storage, of the two lists.
  void swap(dense1D& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }

  /// The same items in the same order.
  friend bool operator==(const dense1D& a, const dense1D& b) noexcept { return std::ranges::equal(a, b); }

private:
  /// `items` may lie in the present storage.
  bool move_to_new_block(std::span<const T> items, std::size_t capacity) noexcept {
    if (capacity > max_size()) return false;
    auto block = numcore::shared_block<T>::allocate(capacity);
    if (!block) return false;
    data_ = block.begin();
    size_ = static_cast<unsigned>(items.size());
    std::ranges::copy(items, data_);
    block_ = std::move(block);
    return true;
  }

  numcore::shared_block<T> block_;
  T* data_ = nullptr;
  unsigned size_ = 0;
};

}  // namespace quor
