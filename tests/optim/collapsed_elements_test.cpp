#include "optim/collapsed_elements.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/blocks.hpp"

namespace quor::brickwork {
namespace {

/// The tetrahedra around the middle node of a block of 2 x 2 x 2 cells, and a corner of the block that no edge joins to
/// the middle node.
struct middle_ball {
  static constexpr node_id middle = block_node(2, 1, 1, 1), corner = block_node(2, 2, 0, 0);
  plain_mesh block = make_block(shape::T4, 2);
  std::vector<tet> tets;

  middle_ball() {
    for (const element& e : block.elements)
      if (has_node(as_tet(e), middle)) tets.push_back(as_tet(e));
  }
};

TEST(CollapsedTets, StopAtTheFirstThatIsNotGoodEnough) {
  const middle_ball ball;
  const node_merge onto_corner{.from = ball.middle, .to = ball.corner, .survivor = ball.corner};
  const auto vanishing = std::ranges::count_if(ball.tets, [&](const tet& t) { return has_node(t, ball.corner); });
  std::vector<tet> collapsed;
  std::vector<double> qualities;

  // Any valid shape would do: all are kept, and they hold the corner in place of the middle.
  ASSERT_TRUE(collapsed_tets_above(ball.block.points, onto_corner, ball.tets, -1, collapsed, qualities));
  EXPECT_EQ(collapsed.size(), ball.tets.size() - vanishing);
  EXPECT_EQ(qualities.size(), collapsed.size());
  for (const tet& t : collapsed) EXPECT_TRUE(has_node(t, ball.corner) && !has_node(t, ball.middle));

  // Pulled into that corner, the ball folds over: the lists end with the first flat or inverted tetrahedron.
  EXPECT_FALSE(collapsed_tets_above(ball.block.points, onto_corner, ball.tets, 0.01, collapsed, qualities));
  ASSERT_FALSE(qualities.empty());
  EXPECT_LE(qualities.back(), 0.01);
  EXPECT_TRUE(std::all_of(qualities.begin(), qualities.end() - 1, [](double q) { return q > 0.01; }));
  EXPECT_EQ(collapsed.size(), qualities.size());
  EXPECT_LT(collapsed.size(), ball.tets.size() - vanishing);
}

TEST(CollapsedTets, GiveBothEndsTheNewNode) {
  // The edge from the middle node to the lowest corner is a diagonal of the first cell.
  const middle_ball ball;
  const node_id lowest = block_node(2, 0, 0, 0), fresh = count_of(ball.block.points);
  std::vector<vec3> points = ball.block.points;
  points.push_back((points[ball.middle] + points[lowest]) / 2);
  const auto vanishing = std::ranges::count_if(ball.tets, [&](const tet& t) { return has_node(t, lowest); });
  std::vector<tet> collapsed;
  std::vector<double> qualities;
  ASSERT_TRUE(collapsed_tets_above(points, {ball.middle, lowest, fresh}, ball.tets, 0, collapsed, qualities));
  EXPECT_EQ(vanishing, 6);
  EXPECT_EQ(collapsed.size(), ball.tets.size() - vanishing);
  for (const tet& t : collapsed) EXPECT_TRUE(has_node(t, fresh) && !has_node(t, ball.middle) && !has_node(t, lowest));
}

}  // namespace
}  // namespace quor::brickwork
