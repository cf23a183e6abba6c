/*
 * Checks the containers that work on ids: filters of sorted lists, a pool that reuses released
 * ids, stamps that mark the ids seen in a walk, and a heap whose keys can change. Expected orders
 * are spelled out, except for the heap, which is compared with a plain map under random use.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "core/column_pool.hpp"
#include "core/id_lists.hpp"
#include "core/indexed_heap.hpp"
#include "core/mersenne_twister.hpp"
#include "core/stamp_array.hpp"

namespace quor::brickwork {
namespace {

using testing::ElementsAre;

TEST(IdLists, SortedFiltersKeepRepeatsButTheIntersectionDoesNot) {
  // The repeated 1 and 5 tell the functions apart: filtering in place keeps both copies, while
  // `intersection_into` gives one of each.
  const id_list ids{1, 1, 2, 5, 5, 9}, others{0, 1, 5, 7};
  id_list kept = ids, rest = ids, common;
  intersect_sorted(kept, others);
  subtract_sorted(rest, others);
  intersection_into(ids, others, common);
  EXPECT_THAT(kept, ElementsAre(1, 1, 5, 5));
  EXPECT_THAT(rest, ElementsAre(2, 9));
  EXPECT_THAT(common, ElementsAre(1, 5));
}

// Gives the letters the ids 0, 1, 2 and so on, then releases in the order listed, which decides
// the order of reuse.
column_pool<char> pool_of(const std::string& letters, const id_list& released) {
  column_pool<char> pool;
  for (char letter : letters) pool.add(letter);
  for (id_type id : released) pool.release(id);
  return pool;
}

TEST(ColumnPool, HandsOutTheLastReleasedIdFirst) {
  const column_pool<char> original = pool_of("abcdef", {3, 5});
  column_pool<char> pool = original;
  EXPECT_THAT(pool.live_ids(), ElementsAre(0, 1, 2, 4));
  // 5 was released after 3 and so comes back first. With no released id left, the third letter
  // extends the pool to 6.
  EXPECT_THAT((id_list{pool.add('x'), pool.add('y'), pool.add('z')}), ElementsAre(5, 3, 6));
  EXPECT_FALSE(pool.is_free(3));
  EXPECT_TRUE(original.is_free(3));
}

TEST(ColumnPool, CompactionKeepsTheOrderAndTruncationForgetsReleasedIds) {
  column_pool<char> pool = pool_of("abcdef", {4, 1});
  // The result maps old ids to new ones: 2 becomes 1, and the released 1 and 4 map to `no_id`.
  EXPECT_THAT(pool.compact(), ElementsAre(0, no_id, 1, 2, no_id, 3));
  EXPECT_THAT(pool.columns(), ElementsAre('a', 'c', 'd', 'f'));
  pool.release(3);
  // Id 3 is free but lies beyond the cut. If it were still remembered, the next letter would get 3
  // instead of 2.
  pool.truncate(2);
  EXPECT_THAT((id_list{pool.add('x'), pool.add('y')}), ElementsAre(2, 3));
  EXPECT_THAT(pool.live_ids(), ElementsAre(0, 1, 2, 3));
}

TEST(StampArray, AWalkSeesOnlyItsOwnMarks) {
  stamp_array stamps;
  // Reserves two states for the walk, 0 and 1, and a mark in one does not show in the other.
  stamps.new_stamp(2);
  stamps.mark(7, 1);
  EXPECT_TRUE(stamps.is_marked(7, 1));
  EXPECT_FALSE(stamps.is_marked(7, 0));

  stamps.new_stamp();
  // The 7 marked in the walk before must not pass for a repeat here, and 100000 lies far beyond
  // the ids used so far.
  id_list ids{4, 2, 4, 7, 100000};
  stamps.unique_by_stamp(ids);
  EXPECT_THAT(ids, ElementsAre(4, 2, 7, 100000));
  // Counts new marks: 2 was marked by the call above, and the second 3 repeats the first.
  EXPECT_EQ(stamps.mark_ids(id_list{2, 3, 3}), 1);
}

TEST(StampArray, NoStateReadsAsMarkedAroundTheWrap) {
  for (std::uint32_t short_of_wrap = 1; short_of_wrap < 8; ++short_of_wrap) {
    stamp_array stamps;
    stamps.mark(0);
    // Brings the counter just short of its 32-bit limit, so that the six walks of two states cross
    // it. Id 0 holds an old low stamp, id 1 none at all, and id 2 one from the walk before.
    stamps.new_stamp(0xFFFFFFFF - short_of_wrap);
    for (int walk = 0; walk < 6; ++walk) {
      stamps.new_stamp(2);
      for (id_type id : {0, 1, 2}) EXPECT_FALSE(stamps.is_marked(id, 0) || stamps.is_marked(id, 1));
      stamps.mark(2, 1);
    }
  }
}

TEST(IndexedHeap, PopsByKeyThenIdWhileKeysChange) {
  mersenne_twister random;
  indexed_heap heap;
  std::map<id_type, double> waiting;
  for (int step = 0; step < 3000; ++step) {
    const id_type id = random.next() % 60;
    // Eight keys for sixty ids make ties common, and among these the greatest id must come out
    // first.
    const double key = random.next() % 8;
    ASSERT_EQ(heap.contains(id), waiting.contains(id));
    heap.contains(id) ? heap.update(key, id) : heap.push(key, id);
    waiting[id] = key;
    if (step % 3 == 2) {
      const auto best = std::ranges::max_element(waiting, {}, [](auto w) { return std::pair(w.second, w.first); });
      ASSERT_EQ(heap.pop().id, best->first);
      waiting.erase(best);
    }
    if (step == 1000) {
      heap.clear();
      waiting.clear();
    }
  }
}

}  // namespace
}  // namespace quor::brickwork
