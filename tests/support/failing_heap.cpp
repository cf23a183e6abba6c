/*
 * Replaces the global allocation operators so that a test can make a chosen allocation of its own
 * thread fail. Each `new` asks the heap registered for the thread, if there is one, and then falls
 * through to `malloc`.
 */
#include "support/failing_heap.hpp"

#include <cstdlib>
#include <new>

namespace quor::brickwork {
namespace {

thread_local failing_heap* active_heap = nullptr;

// A refused request never reaches `malloc`. Zero bytes become one, since `malloc(0)` may return
// null, which would look like a failure.
void* take(std::size_t bytes) noexcept {
  if (active_heap && !active_heap->grant()) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void* take_or_throw(std::size_t bytes) {
  if (void* block = take(bytes)) return block;
  throw std::bad_alloc();
}

}  // namespace

failing_heap::failing_heap(std::size_t granted, duration how_long) : granted_(granted), how_long_(how_long) {
  active_heap = this;
}

// The pointer is cleared, not restored to an earlier heap, so scopes on one thread must not nest.
failing_heap::~failing_heap() { active_heap = nullptr; }

// Refused requests count too. With 2 granted, requests 0 and 1 pass, 2 fails, and 3 passes only
// under `once`.
bool failing_heap::grant() {
  const std::size_t request = requests_++;
  return request < granted_ || (request > granted_ && how_long_ == once);
}

}  // namespace quor::brickwork

// Every form is replaced, because the sanitizers' own forms do not forward to one another.
void* operator new(std::size_t bytes) { return quor::brickwork::take_or_throw(bytes); }
void* operator new[](std::size_t bytes) { return quor::brickwork::take_or_throw(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return quor::brickwork::take(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return quor::brickwork::take(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
