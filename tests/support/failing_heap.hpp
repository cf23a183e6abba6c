#pragma once

#include <cstddef>

namespace quor::brickwork {

/// While it lives, the thread's next `granted` allocations succeed and the one after them fails: that one alone, or
/// every one from then on. Keep assertions outside its scope, since they allocate too.
class [[nodiscard]] failing_heap {
public:
  enum duration { once, for_good };

  explicit failing_heap(std::size_t granted, duration how_long = for_good);
  failing_heap(const failing_heap&) = delete;
  failing_heap& operator=(const failing_heap&) = delete;
  ~failing_heap();

  /// The allocations asked for so far, the refused ones included.
  std::size_t requests() const { return requests_; }
  bool has_failed() const { return requests_ > granted_; }

  /// Called by `operator new`.
  bool grant();

private:
  std::size_t granted_;
  duration how_long_;
  std::size_t requests_ = 0;
};

}  // namespace quor::brickwork
