/*
 * Checks a table of ids chained by bucket: its size, the order within chains, the reuse of erased
 * places and the reset.
 */
#include "core/open_hash_table.hpp"

#include <gmock/gmock.h>

namespace quor::brickwork {
namespace {

using testing::ElementsAre;

id_list chain_of(const open_hash_table& table, std::uint32_t bucket) {
  id_list values;
  for (auto at = table.first(bucket); at != open_hash_table::chain_end; at = table.next(at))
    values.push_back(table.value(at));
  return values;
}

TEST(OpenHashTable, HasTwiceTheBucketsExpected) {
  open_hash_table table;
  // Twice the expectation is rounded up to a power of two: 3 gives 6, hence 8.
  for (const auto& [expected, buckets] : {std::pair{0U, 1U}, {1U, 2U}, {3U, 8U}, {16U, 32U}}) {
    table.reset(expected);
    EXPECT_EQ(table.bucket_count(), buckets) << expected;
  }
}

TEST(OpenHashTable, ChainsKeepTheOrderOfInsertion) {
  open_hash_table table;
  table.reset(2);
  // With four buckets, hash 6 falls into bucket 6 % 4 = 2.
  for (id_type value : {7U, 3U, 9U, 4U, 6U}) table.insert(value % 3 == 0 ? 1 : 6, value);  // buckets 1 and 2
  EXPECT_THAT(chain_of(table, 1), ElementsAre(3, 9, 6));
  EXPECT_THAT(chain_of(table, 2), ElementsAre(7, 4));
  EXPECT_THAT(chain_of(table, 0), ElementsAre());

  // An erased head takes the next value of its bucket, ahead of the chain behind it.
  table.erase(table.first(1));
  // Hash 5 leads to bucket 1 as well, so 12 takes the place that 3 has left.
  table.insert(5, 12);
  EXPECT_THAT(chain_of(table, 1), ElementsAre(12, 9, 6));

  table.reset(2);
  EXPECT_THAT(chain_of(table, 1), ElementsAre());
}

}  // namespace
}  // namespace quor::brickwork
