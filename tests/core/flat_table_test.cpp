#include "core/flat_table.hpp"

#include <gmock/gmock.h>

#include <map>
#include <random>

namespace quor::brickwork {
namespace {

/// Sends every key to one of four slots, one of them the last, so that runs are long and wrap around.
struct crowding {
  static std::uint32_t hash(id_type id) { return (id << 30) | 0x3FFFFFFFU; }
  static bool equal(id_type a, id_type b) { return a == b; }
};

template <class Rule>
void expect_to_act_as_a_map() {
  constexpr id_type key_count = 200;
  flat_table<id_type, Rule, unsigned> table;
  std::map<id_type, unsigned> model;
  std::mt19937 random(1);
  for (unsigned step = 0; step < 4000; ++step) {
    const auto key = static_cast<id_type>(random() % key_count);
    if (step >= 1000 && step % 20 == 0) {  // First a full table is cleared, then nearly empty ones.
      table.clear();
      model.clear();
    } else if (random() % 3 == 0) {
      ASSERT_EQ(table.erase(key), model.erase(key) == 1);
    } else {
      ASSERT_EQ(table.insert({key, step}).inserted, model.insert({key, step}).second);
    }
    ASSERT_EQ(table.size(), model.size());
    for (const auto& [present, value] : model)
      ASSERT_TRUE(table.contains(present) && table.find(present)->value == value);
  }
}

TEST(FlatTable, ActsAsAMapThroughGrowthErasureAndClearing) {
  expect_to_act_as_a_map<same_id>();
  expect_to_act_as_a_map<crowding>();
}

TEST(FlatTable, KeepsTheOrderOfInsertion) {
  unique_index_set set;
  EXPECT_FALSE(set.index_of(7));
  for (id_type id : {70U, 3U, 70U, 500U, 1U}) set.insert(id);
  set.reserve(1000);
  EXPECT_THAT(id_span{set}, testing::ElementsAre(70, 3, 500, 1));
  EXPECT_EQ(set.index_of(500), 2U);
}

}  // namespace
}  // namespace quor::brickwork
