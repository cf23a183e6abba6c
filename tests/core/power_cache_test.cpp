/*
 * Checks that a cached power equals the computed one to the last bit.
 */
#include "core/power_cache.hpp"

#include <gtest/gtest.h>

namespace quor::brickwork {
namespace {

TEST(PowerCache, GivesTheExactPowerWhetherRememberedOrDisplaced) {
  power_cache power;
  for (unsigned k = 0; k < 3000; ++k) {
    const double x = k / 1500.0, y = k % 3 * 0.4;
    // The second round can find the result remembered; the many different bases displace older
    // entries.
    for (unsigned repeat = 0; repeat < 2; ++repeat) {
      ASSERT_EQ(power(x, y), std::pow(x, y));
      ASSERT_EQ(power(y, x), std::pow(y, x));
    }
  }
}

}  // namespace
}  // namespace quor::brickwork
