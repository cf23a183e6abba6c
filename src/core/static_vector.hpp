/*
 * Keeps the items inline in an array of fixed size, of which the first `size_` make up the list.
 * Adding writes at `size_` and moves it up, while removing and clearing only move it down, so old
 * items stay in their slots until overwritten. Bounds are checked by assertions alone.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <initializer_list>

namespace quor::brickwork {

/// A list of at most `Capacity` items that never allocates.
template <class T, std::size_t Capacity>
class static_vector {
public:
  using value_type = T;

  constexpr static_vector() = default;
  constexpr static_vector(std::initializer_list<T> items) {
    for (const T& item : items) push_back(item);
  }

  constexpr unsigned size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr bool full() const { return size_ == Capacity; }

  constexpr T* data() { return items_.data(); }
  constexpr const T* data() const { return items_.data(); }
  constexpr T* begin() { return data(); }
  constexpr const T* begin() const { return data(); }
  constexpr T* end() { return data() + size_; }
  constexpr const T* end() const { return data() + size_; }

  constexpr T& operator[](std::size_t i) {
    assert(i < size_);
    return items_[i];
  }
  constexpr const T& operator[](std::size_t i) const {
    assert(i < size_);
    return items_[i];
  }
  constexpr const T& front() const { return (*this)[0]; }
  // The list must not be empty: `size_ - 1` would wrap to the largest unsigned value, which the
  // assertion in `operator[]` rejects.
  constexpr const T& back() const { return (*this)[size_ - 1]; }

  constexpr void push_back(const T& item) {
    assert(!full());
    items_[size_++] = item;
  }
  constexpr void pop_back() {
    assert(!empty());
    --size_;
  }
  constexpr void clear() { size_ = 0; }

  // Slots beyond the size, which may still hold removed items, have no say.
  friend constexpr bool operator==(const static_vector& a, const static_vector& b) { return std::ranges::equal(a, b); }

private:
  std::array<T, Capacity> items_{};
  unsigned size_ = 0;
};

}  // namespace quor::brickwork
