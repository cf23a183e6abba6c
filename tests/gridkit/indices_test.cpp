/*
 * Checks the index helpers that work on id matrices and lists, and the conversions between
 * matrices and records. A matrix holds one element per column, and each inner list in a literal is
 * one column. Shorter elements are padded with no_id at the end.
 */
#include "gridkit/indices.hpp"

#include <gmock/gmock.h>

#include "gridkit/conversions.hpp"
#include "support/failing_heap.hpp"

namespace quor::brickwork {
namespace {

using testing::ElementsAre;
constexpr unsigned none = no_id;

// With eight nodes, 7 is the last good id and 8 the first bad one. A solid's column has eight
// rows, filled from the top without a gap: four or six ids pass when padded, seven do not. A
// matrix without columns passes whatever its height.
TEST(CheckIDs, AcceptsOnlyKnownShapesOverExistingNodes) {
  using enum element_type;
  constexpr unsigned node_count = 8;
  struct id_case {
    element_type type;
    dense2D<unsigned> matrix;
    bool valid;
  };
  const std::vector<id_case> cases{
      {tets, dense2D<unsigned>(7, 0), true},
      {tets, {{0, 1, 2, 7}}, true},
      {tets, {{0, 1, 2, 3}, {0, 1, 2, 8}}, false},
      {tets, {{0, 1, 2, none}}, false},
      {edges, {{0, 1, 2}}, false},
      {faces, {{0, 1, 2}}, true},
      {faces, {{0, 1, 2, none}, {0, 1, 2, 3}}, true},
      {faces, {{0, 1, none}}, false},
      {faces, {{0, 1, 2, 8}}, false},
      {faces, {{0, 1, 2, 3, none}}, false},
      {solids, {{0, 1, 2, 3, none, none, none, none}, {0, 1, 2, 3, 4, 5, none, none}, {0, 1, 2, 3, 4, 5, 6, 7}}, true},
      {solids, {{0, 1, 2, 3, 4, 5, 6, none}}, false},
      {solids, {{0, 1, 2, 3, none, 5, none, none}}, false},
      {solids, {{0, 1, 2, none, none, none, none, none}}, false},
      {solids, {{0, 1, 2, 3}}, false},
  };
  for (unsigned k = 0; k < cases.size(); ++k)
    EXPECT_EQ(gridkit::check_IDs(cases[k].matrix, cases[k].type, node_count), cases[k].valid) << "case " << k;
}

// The order lists positions, not values: the zeros stand at 1 and 3, the twos at 2 and 4. The
// starts hold the first place of each run and no closing end. The largest value does not fit a
// signed 32-bit integer, so a signed comparison would put it first.
TEST(Indices, SortsByValueKeepingTheOrderOfEquals) {
  dense1D<unsigned> order, starts;
  gridkit::get_sorted_order(id_list{4000000000, 0, 2, 0, 2}, order, starts);
  EXPECT_THAT(order, ElementsAre(1, 3, 2, 4, 0));
  EXPECT_THAT(starts, ElementsAre(0, 2, 4));
}

TEST(Indices, ValuesFollowTheirRenumberedNodes) {
  // Old node 2 is dropped. The values keep their length of four, and what the last place holds is
  // left open.
  const id_list old_to_new{2, 0, no_id, 1};
  std::vector<face> faces{triangle_face(0, 1, 3)};
  std::vector<double> values{10, 11, 12, 13};
  gridkit::change_indices(faces, old_to_new);
  gridkit::permutation(values, old_to_new);
  EXPECT_EQ(faces[0], triangle_face(2, 0, 1));
  EXPECT_THAT(values, ElementsAre(11, 13, 10, testing::_));
}

TEST(Conversions, ReadViewsAndPadShortColumns) {
  const dense2D<unsigned> matrix{{5, 1, 2, 9}, {2, 1, 70, 9}};
  // The view leaves out the fourth row, so code that read the storage as contiguous would pick up
  // the nines.
  const dense2D<unsigned> triangles = matrix.sub_matrix(0, 0, 3, 2);
  EXPECT_THAT(gridkit::to_records<face>(triangles), ElementsAre(triangle_face(5, 1, 2), triangle_face(2, 1, 70)));
  EXPECT_THAT(gridkit::unique_indices(triangles), ElementsAre(1, 2, 5, 70));
}

TEST(Conversions, WritingSparesSharedStorageAndReportsExhaustedMemory) {
  const dense2D<double> shared{{1, 2, 3}};
  const std::vector<vec3> points{{4, 5, 6}};
  const std::vector<edge> edges{{1, 2}, {3, 4}};
  dense2D<double> coordinates = shared;
  dense2D<unsigned> ids;
  // The result is carried out of the block because assertions may need memory themselves, and the
  // failing heap lasts until the closing brace.
  bool written = true;
  {
    const failing_heap heap(0);
    written = gridkit::assign(coordinates, points) || gridkit::assign(ids, edges);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(coordinates, shared);

  ASSERT_TRUE(gridkit::assign(coordinates, points) && gridkit::assign(ids, edges));
  EXPECT_EQ(gridkit::to_points(coordinates), points);
  EXPECT_EQ(gridkit::to_records<edge>(ids), edges);
  // The matrix shared its storage with this one, so a write in place would have changed the 1 to
  // 4.
  EXPECT_EQ(shared(0, 0), 1);
}

}  // namespace
}  // namespace quor::brickwork
