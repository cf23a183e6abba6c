/*
 * Fills the generator's state from a seed and renews it as a whole block whenever its words run
 * out.
 */
#include "core/mersenne_twister.hpp"

namespace quor::brickwork {
namespace {

constexpr unsigned shift = 397;

constexpr std::uint32_t twist(std::uint32_t word, std::uint32_t following, std::uint32_t shifted) {
  const std::uint32_t mixed = (word & 0x80000000) | (following & 0x7fffffff);
  return shifted ^ (mixed >> 1) ^ ((mixed & 1) * 0x9908b0df);
}

}  // namespace

void mersenne_twister::seed(std::uint32_t value) {
  state_[0] = value;
  for (unsigned i = 1; i < state_size; ++i) state_[i] = 1812433253 * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
  // Marks the block as used up, so that the first draw reloads it.
  position_ = state_size;
}

void mersenne_twister::reload() {
  unsigned i = 0;
  for (; i < state_size - shift; ++i) state_[i] = twist(state_[i], state_[i + 1], state_[i + shift]);
  // From i = 227 on, the shifted index wraps round to words already renewed in this pass: 227 +
  // 397 - 624 = 0.
  for (; i < state_size - 1; ++i) state_[i] = twist(state_[i], state_[i + 1], state_[i + shift - state_size]);
  state_[i] = twist(state_[i], state_[0], state_[shift - 1]);
  position_ = 0;
}

}  // namespace quor::brickwork
