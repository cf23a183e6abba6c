#pragma once

#include <array>
#include <cstdint>
#include <ranges>
#include <utility>

namespace quor::brickwork {

/// MT19937, the source of every random choice. It starts from seed 1, so that a run is repeatable.
class mersenne_twister {
public:
  mersenne_twister() { seed(1); }

  void seed(std::uint32_t value);

  std::uint32_t next() {
    if (position_ == state_size) reload();
    std::uint32_t word = state_[position_++];
    word ^= word >> 11;
    word ^= (word << 7) & 0x9d2c5680;
    word ^= (word << 15) & 0xefc60000;
    return word ^ (word >> 18);
  }

  /// Forward Fisher-Yates: item i changes places with item `next() % (i + 1)`, from i = 1 on.
  void shuffle(std::ranges::random_access_range auto&& items) {
    for (std::uint32_t i = 1; i < std::size(items); ++i) std::swap(items[i], items[next() % (i + 1)]);
  }

private:
  static constexpr unsigned state_size = 624;

  void reload();

  std::array<std::uint32_t, state_size> state_{};
  unsigned position_ = 0;
};

}  // namespace quor::brickwork
