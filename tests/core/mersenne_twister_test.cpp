/*
 * Compares the generator with the standard one, and its shuffle with a result worked out by hand.
 */
#include "core/mersenne_twister.hpp"

#include <gmock/gmock.h>

#include <random>
#include <vector>

namespace quor::brickwork {
namespace {

TEST(MersenneTwister, DrawsThePublishedSequenceAcrossReloadsAndReseeding) {
  mersenne_twister random;
  std::mt19937 reference(1);
  // The state holds 624 words, so 2000 draws go through several reloads.
  for (int k = 0; k < 2000; ++k) ASSERT_EQ(random.next(), reference()) << k;
  random.seed(7);
  reference.seed(7);
  EXPECT_EQ(random.next(), reference());
}

TEST(MersenneTwister, ShufflesForwardWithOneDrawForEachItemButTheFirst) {
  // The first draws are 1791095845, 4282876139, 3093770124 and 4005303368: partners 1, 2, 0 and 3.
  mersenne_twister random;
  // Items 1 and 2 stay, item 3 swaps with item 0, and item 4 with item 3.
  std::vector<int> items{0, 1, 2, 3, 4};
  random.shuffle(items);
  EXPECT_THAT(items, testing::ElementsAre(3, 1, 2, 4, 0));
}

}  // namespace
}  // namespace quor::brickwork
