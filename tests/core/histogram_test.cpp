/*
 * Checks how values are counted into bins with given bounds and beyond them, and how the
 * statistics treat a value that is no number.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <quor/sundry/histogram.hpp>

namespace quor::brickwork {
namespace {

TEST(Histogram, ABoundBelongsToTheBinAboveItButTheLastToTheBinBelow) {
  sundry::histogram h(std::array{0.0, 1.0, 2.0, 4.0});
  // The 1 joins 1.5 in bin 1, the 4 stays in the last bin, and the mean is 21 / 7 = 3.
  h.process(std::array{-1.0, 0.0, 1.0, 1.5, 4.0, 4.5, 11.0});
  EXPECT_EQ((std::array{h.smaller(), h.hits(0), h.hits(1), h.hits(2), h.larger(), h.total_hits()}),
            (std::array{1u, 1u, 2u, 1u, 2u, 7u}));
  EXPECT_EQ((std::array{h.min_value(), h.mean_value(), h.max_value()}), (std::array{-1.0, 3.0, 11.0}));

  h.clear_hits();
  // NaN counts as smaller and in the total, but leaves minimum, mean and maximum alone.
  h.process(std::array{std::nan(""), 3.0});
  EXPECT_EQ((std::array{h.smaller(), h.hits(1), h.hits(2), h.total_hits()}), (std::array{1u, 0u, 1u, 2u}));
  EXPECT_EQ((std::array{h.min_value(), h.mean_value(), h.max_value()}), (std::array{3.0, 3.0, 3.0}));
}

}  // namespace
}  // namespace quor::brickwork
