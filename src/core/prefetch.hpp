#pragma once

namespace quor::brickwork {

/// Starts to load `item` into the cache, so that several scattered reads wait for memory together.
template <class T>
[[gnu::always_inline]] inline void prefetch([[maybe_unused]] const T& item) {
#ifdef __GNUC__
  __builtin_prefetch(&item);
#endif
}

}  // namespace quor::brickwork
