/*
 * Checks arrays that share their memory when copied or viewed and part from it when resized.
 * Views, failed requests and the number of allocations are covered for lists and matrices alike. A
 * matrix is written as a list of its columns, so {{1, 2}, {3, 4}, {5, 6}} has two rows and three
 * columns.
 */
#include <gmock/gmock.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include <quor/numcore/dense2D.hpp>

#include "support/failing_heap.hpp"

namespace quor::brickwork {
namespace {

using list = dense1D<unsigned>;
using matrix = dense2D<unsigned>;
using testing::ElementsAre;

TEST(Dense1D, CopiesAndViewsShareTheirItemsAndOutliveTheSource) {
  list source{1, 2, 3, 4};
  list shared = source, view = source.sub_vector(1, 2), duplicate;
  ASSERT_TRUE(duplicate.copy(source));
  // Item 0 of the view is item 1 of the source, so `shared` sees the 9, while the deep copy keeps
  // its 2.
  view[0] = 9;
  source.clear();
  EXPECT_THAT(shared, ElementsAre(1, 9, 3, 4));
  EXPECT_THAT(duplicate, ElementsAre(1, 2, 3, 4));
}

TEST(Dense1D, ResizingAndTheWritesAfterItNeverReachAnotherList) {
  const std::function<void(list&)> changes[] = {
      [](list& l) { l.push_back(7); }, [](list& l) { l.resize(3, 7); }, [](list& l) { l.resize(2); },
      [](list& l) { l.resize(1); },    [](list& l) { l.reserve(1); },   [](list& l) { l.resize(0), l.resize(2); }};
  for (const auto& change : changes) {
    unsigned callers_array[] = {1, 2, 3};
    list source{1, 2, 3};
    // The spare room is the trap: a view of the first two items that grew in place would write its
    // 7 over the 3.
    source.reserve(10);
    for (list view : {source.sub_vector(0, 2), list(2, callers_array)}) {
      change(view);
      // Shows up a change that left the view on the old memory, as shrinking might.
      view.fill(0);
    }
    EXPECT_THAT(source, ElementsAre(1, 2, 3));
    EXPECT_THAT(callers_array, ElementsAre(1, 2, 3));
  }
}

TEST(Dense2D, ResizingKeepsEntriesInTheirPlacesAndFillsTheRest) {
  const matrix given{{1, 2}, {3, 4}, {5, 6}};
  // A failed resize yields an empty matrix, which matches none of the expected ones.
  const auto resized = [](matrix m, unsigned rows, unsigned cols) { return m.resize(rows, cols, 9) ? m : matrix(); };
  EXPECT_EQ(resized(given, 3, 4), matrix({{1, 2, 9}, {3, 4, 9}, {5, 6, 9}, {9, 9, 9}}));
  EXPECT_EQ(resized(given, 2, 4), matrix({{1, 2}, {3, 4}, {5, 6}, {9, 9}}));
  EXPECT_EQ(resized(given, 1, 2), matrix({{1}, {3}}));
  EXPECT_EQ(resized(resized(given, 2, 0), 3, 1), matrix(3, 1, 9));
  // The view is row 1 of columns 1 and 2, that is 4 and 6. The entries around it in the source
  // must not turn up in the new column.
  EXPECT_EQ(resized(given.sub_matrix(1, 1, 1, 2), 1, 3), matrix({{4}, {6}, {9}}));
  EXPECT_EQ(given, matrix({{1, 2}, {3, 4}, {5, 6}}));
}

TEST(Dense2D, AViewWritesThroughUntilItGrows) {
  matrix source{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  matrix view = source.sub_matrix(1, 0, 2, 2), duplicate;
  ASSERT_TRUE(duplicate.copy(view));
  view.fill(0);
  // Growth moves the view to memory of its own, so the 1 written next leaves a 0 in the source.
  view.push_back({1, 1});
  view(0, 0) = 1;
  EXPECT_EQ(source, matrix({{1, 0, 0}, {4, 0, 0}, {7, 8, 9}}));
  EXPECT_EQ(view, matrix({{1, 0}, {0, 0}, {1, 1}}));
  EXPECT_THAT(duplicate.as_vector(), ElementsAre(2, 3, 5, 6));
}

TEST(Dense2D, TakesItsOwnColumnsAndRefusesThoseOfAnotherLength) {
  matrix m{{1, 2}};
  // The argument lies in the very memory that the growth may replace, so it has to be read before
  // that is released.
  for (unsigned j = 0; j < 20; ++j) m.push_back(m.col(j));
  EXPECT_EQ(m.sub_matrix(0, 20, 2, 1), matrix({{1, 2}}));
  EXPECT_THROW(m.push_back({1, 2, 3}), std::invalid_argument);
}

TEST(DenseArrays, AllocateNothingWhileEmptyAndSeldomWhileGrowing) {
  constexpr unsigned pushes = 10000;
  std::size_t while_empty = 0, while_growing = 0;
  {
    const failing_heap heap(SIZE_MAX);
    list l;
    matrix m(3, 0);
    l.resize(0), l.copy(list()), m.copy(m);
    while_empty = heap.requests();
    for (unsigned i = 0; i < pushes; ++i) l.push_back(i), m.push_back({i, i, i});
    while_growing = heap.requests();
  }
  EXPECT_EQ(while_empty, 0u);
  // 3 * 10000 has a bit width of 15, which allows fewer than 60 requests for 20000 pushes.
  EXPECT_LT(while_growing, 4 * std::bit_width(3 * pushes)) << "a few for each doubling of the larger array";
}

TEST(DenseArrays, StayAsTheyWereWhenMemoryOrTheIndexRangeRunsOut) {
  list l{1, 2};
  matrix m{{1, 2}, {3, 4}};
  // 2^16 times 2^16 overflows a 32-bit index, and the last product wraps around to 0, which would
  // pass for a tiny request.
  EXPECT_FALSE(l.resize(SIZE_MAX) || m.resize(1u << 16, 1u << 16) || m.reserve(SIZE_MAX / 2 + 1, 2));
  const auto any_succeeds = [&] {
    const failing_heap heap(0);
    // The chain goes on only while the calls fail, so all six are tried.
    return l.resize(9) || l.reserve(9) || l.copy(l) || m.resize(2, 99) || m.resize(3, 2) || m.copy(m);
  };
  EXPECT_FALSE(any_succeeds());
  const auto append = [&] {
    const failing_heap heap(0);
    l.push_back(3);
  };
  EXPECT_THROW(append(), std::bad_alloc);
  EXPECT_THAT(l, ElementsAre(1, 2));
  EXPECT_EQ(m, matrix({{1, 2}, {3, 4}}));
}

}  // namespace
}  // namespace quor::brickwork
