/*
 * Runs split_pyramids_pass on small spindles, with its flag set to cut elements at a new node and
 * with it clear to cut pyramids along a diagonal of the base. The pass works on a list of element
 * ids, and what stays in the list was not cut.
 */
#include "optim/pyramid_operators.hpp"

#include "edge_fixtures.hpp"

namespace quor::brickwork {
namespace {

TEST(PyramidOperators, CutsTetrahedraAtTheirBarycentreWhileTheBudgetLasts) {
  mixed_bench bench(make_spindle(3, 1));
  bench.opt.budget = node_budget(2);
  // Element 0 is listed twice but must cost only one node, or the budget would not reach element
  // 1.
  id_list elements{0, 0, 1, 2};
  EXPECT_EQ(split_pyramids_pass(bench.opt, elements, true, bench.new_nodes), 2U);
  EXPECT_EQ(elements, id_list{2});
  EXPECT_EQ(bench.new_nodes.size(), 2U);
  // Two elements become four each and the third stays: 2 * 4 + 1 = 9.
  EXPECT_EQ(bench.counts(), shape_counts{.tets = 9});
  EXPECT_TRUE(bench.is_sound());
}

TEST(PyramidOperators, CutsAPyramidAlongTheBetterDiagonalUnlessItsBaseIsAlreadySplit) {
  // The base is a rhombus whose diagonal (3, 5) is the shorter.
  plain_mesh given = make_spindle(4, 1);
  given.points[3].y = -0.6;
  given.points[5].y = 0.6;
  const element upper = pyramid_record(5, 4, 3, 2, 0);
  const auto is_cut_along = [&](std::vector<element> below, const edge& diagonal) {
    given.elements = {upper};
    append(given.elements, below);
    mixed_bench bench(given);
    // A quadrilateral base may lie against two triangles here, so both the mesh and the soundness
    // check must allow it.
    bench.mesh.adjacency().set_conforming_mode(false);
    bench.promise.conformal = false;
    id_list elements{0};
    EXPECT_EQ(split_pyramids_pass(bench.opt, elements, true, bench.new_nodes), 0U);
    split_pyramids_pass(bench.opt, elements, false, bench.new_nodes);
    EXPECT_TRUE(bench.is_sound());
    // The diagonal may be in the elements below from the start, as (2, 4) is in the second case,
    // so the emptied list is what proves the cut.
    return elements.empty() && find_element_with_edge(bench.mesh, diagonal);
  };
  EXPECT_TRUE(is_cut_along({pyramid_record(2, 3, 4, 5, 1)}, {3, 5}));
  EXPECT_TRUE(is_cut_along({tet_record(2, 4, 3, 1), tet_record(2, 5, 4, 1)}, {2, 4}));
  EXPECT_FALSE(is_cut_along({}, {3, 5})) << "a hard base";
}

}  // namespace
}  // namespace quor::brickwork
