/*
 * Takes out the axis of a spindle, the edge that a ring of tetrahedra shares, and examines what
 * replaces it. Two tests study the triangulations of the ring that remove_edge_th4 offers; the
 * last runs a whole pass and looks at the mesh that it leaves.
 */
#include "optim/edge_removal.hpp"

#include "edge_fixtures.hpp"

namespace quor::brickwork {
namespace {

const id_list ring_of_six{2, 3, 4, 5, 6, 7};

TEST(EdgeRemoval, GivesTheValidTriangulationsBestFirst) {
  // The ring is dented at node 2, which rules out the five triangulations that cut that node off.
  plain_mesh given = make_spindle(6, 1);
  given.points[2] = {0.3, 0.05, 0};
  tet_bench bench(given);
  pattern_mask skipped;
  std::vector<double> values;
  // Between calls only the mask can change, so it is what moves the search on and ends the loop.
  while (const auto found = remove_edge_th4(bench.mesh, spindle_axis, ring_of_six, skipped)) {
    EXPECT_EQ(found->value, min_quality(bench.mesh.points(), found->elements));
    values.push_back(found->value);
  }
  // A ring of six has 14 triangulations, and 14 - 5 = 9.
  EXPECT_EQ(values.size(), 9U);
  EXPECT_TRUE(std::ranges::is_sorted(values, [](double a, double b) { return a > b + 1e-12; }));
}

TEST(EdgeRemoval, PrefersAHardDiagonalToABetterShape) {
  tet_bench bench(make_spindle(6, 1));
  hard_entities<triangle> wanted;
  // A ring of six needs 6 - 3 = 3 diagonals; these three meet at node 7 and form one whole
  // triangulation.
  wanted.add_hard_edge({4, 7});
  wanted.add_hard_edge({3, 7});
  wanted.add_hard_edge({5, 7});
  pattern_mask skipped;
  const auto found = remove_edge_th4(bench.mesh, spindle_axis, ring_of_six, skipped, {.preferred = &wanted});
  ASSERT_TRUE(found);
  for (const edge& e : found->new_edges) EXPECT_TRUE(wanted.is_hard_edge(e));
}

TEST(EdgeRemoval, AnEdgeAtTheBoxGivesWayToShorterEdgesOrToThoseBetweenGivenNodes) {
  const auto is_removed = [](double height, id_type given_nodes) {
    tet_bench bench(make_spindle(4, height));
    remove_edges_pass_th4(bench.mesh, id_list{spindle_axis[0]}, given_nodes);
    EXPECT_TRUE(bench.is_sound());
    return !find_element_with_edge(bench.mesh, spindle_axis);
  };
  // The axis is twice the height long: at 2.2 it goes, at 2 it stays.
  EXPECT_TRUE(is_removed(1.1, 0));
  EXPECT_FALSE(is_removed(1, 0));
  EXPECT_TRUE(is_removed(0.5, 5));
}

}  // namespace
}  // namespace quor::brickwork
