#pragma once

#include <chrono>
#include <utility>

namespace quor::brickwork {

/// Measures elapsed time from its construction.
class stopwatch {
public:
  double seconds() const { return std::chrono::duration<double>(clock::now() - start_).count(); }

  /// The seconds so far; the watch starts again.
  double lap() { return std::exchange(*this, stopwatch()).seconds(); }

private:
  using clock = std::chrono::steady_clock;

  clock::time_point start_ = clock::now();
};

}  // namespace quor::brickwork
