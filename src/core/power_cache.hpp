#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace quor::brickwork {

/// `std::pow`, to the last bit, for a caller that asks for the same few powers over and over.
class power_cache {
public:
  double operator()(double base, double exponent) {
    constexpr std::uint64_t golden_ratio = 0x9E3779B97F4A7C15;
    const auto base_bits = std::bit_cast<std::uint64_t>(base), exponent_bits = std::bit_cast<std::uint64_t>(exponent);
    entry& known = entries_[((base_bits ^ exponent_bits) * golden_ratio) >> (64 - index_bits)];
    if (known.base_bits != base_bits || known.exponent_bits != exponent_bits)
      known = {base_bits, exponent_bits, std::pow(base, exponent)};
    return known.power;
  }

private:
  static constexpr unsigned index_bits = 9;

  /// At first, 0 to the power of 0.
  struct entry {
    std::uint64_t base_bits = 0, exponent_bits = 0;
    double power = 1;
  };

  std::array<entry, std::size_t{1} << index_bits> entries_;
};

}  // namespace quor::brickwork
