#pragma once

#include <atomic>
#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace quor::numcore {

/// Uninitialised room for items, from the global `operator new`, that lives as long as its last holder.
/// Different threads may copy and drop their own holders of one block.
template <class T>
class shared_block {
  static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));

public:
  /// No block.
  shared_block() = default;
  /// Holds the block of `other` too.
  shared_block(const shared_block& other) noexcept : header_(other.header_) {
    if (header_) header_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  /// Takes over the hold of `other`, which is left without a block.
  shared_block(shared_block&& other) noexcept : header_(std::exchange(other.header_, nullptr)) {}
  /// Lets go of the present block and holds that of `other`.
  shared_block& operator=(shared_block other) noexcept {
    std::swap(header_, other.header_);
    return *this;
  }
  /// Lets go of the block, which the last holder frees.
  ~shared_block() {
    if (header_ && header_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) ::operator delete(header_);
  }

  /// A block of `capacity` items, or no block when the memory cannot be had.
  static shared_block allocate(std::size_t capacity) noexcept {
    shared_block block;
    if (capacity > (std::numeric_limits<std::ptrdiff_t>::max() - sizeof(header)) / sizeof(T)) return block;
    try {
      block.header_ = new (::operator new(sizeof(header) + capacity * sizeof(T))) header{{1}, capacity};
    } catch (const std::bad_alloc&) {
      return {};
    }
    return block;
  }

  /// Whether there is a block.
  explicit operator bool() const noexcept { return header_ != nullptr; }

  /// Whether there is a block and nobody else holds it.
  bool unique() const noexcept { return header_ && header_->holders.load(std::memory_order_acquire) == 1; }

  /// The room for the first item. There must be a block.
  T* begin() const noexcept { return reinterpret_cast<T*>(header_ + 1); }
  /// Just past the room for the last item. There must be a block.
  T* end() const noexcept { return begin() + header_->capacity; }

private:
  struct alignas(std::max_align_t) header {
    std::atomic<unsigned> holders;
    std::size_t capacity;
  };

  header* header_ = nullptr;
};

}  // namespace quor::numcore
