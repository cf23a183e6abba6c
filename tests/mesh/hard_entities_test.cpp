/*
 * Checks how hard nodes, edges and faces are gathered from input with repeated, reversed and
 * degenerate entries. A face also makes its nodes and sides hard, and a quadrangle its diagonals.
 * Orientation queries then tell whether a face was given the same way round (1), reversed (-1) or
 * both ways (0).
 */
#include "mesh/hard_entities.hpp"

#include <gmock/gmock.h>

namespace quor::brickwork {
namespace {

using testing::ElementsAre;

TEST(HardEntities, TrackingNotesOnlyWhatIsGivenBothWaysRound) {
  const std::vector<edge> edges{{7, 8}, {8, 7}, {8, 9}, {8, 9}, {5, 5}};
  const std::vector<triangle> faces{{1, 2, 3}, {1, 3, 2}, {2, 1, 4}, {1, 4, 2}};
  hard_entities<triangle> hard;
  hard.build(id_list{20, 20}, edges, faces, track_opposites::yes);
  // Nodes 1 to 4, 7 to 9 and 20 make eight; the ninth is 5, which the degenerate edge {5, 5} still
  // marks although it adds no edge.
  EXPECT_EQ(hard.hard_node_count(), 9U);
  EXPECT_EQ(hard.edges().size(), 7U);
  EXPECT_THAT(hard.opposite_edges(), ElementsAre(edge{8, 7}));
  EXPECT_EQ(hard.hard_face_orientation({3, 1, 2}), 0);
  EXPECT_EQ(hard.hard_face_orientation({4, 2, 1}), 1);
  EXPECT_EQ(hard.hard_face_orientation({1, 2, 4}), -1);
  EXPECT_EQ(hard.hard_face_orientation({1, 3, 4}), std::nullopt);
  EXPECT_FALSE(hard.is_hard_edge({1, 1000}));

  hard.build({}, edges, faces, track_opposites::no);
  EXPECT_FALSE(hard.is_hard_node(20));
  EXPECT_TRUE(hard.opposite_edges().empty());
  // Without tracking, the orientation given first stands, and {1, 3, 2} leaves no trace.
  EXPECT_EQ(hard.hard_face_orientation({3, 1, 2}), 1);
}

TEST(HardEntities, ADegenerateFaceLeavesOnlyItsNodesAndSides) {
  hard_entities<face> hard;
  EXPECT_FALSE(hard.add_hard_face({1, 2, 1, 3}));
  EXPECT_TRUE(hard.faces().empty());
  EXPECT_THAT(hard.edges(), ElementsAre(edge{1, 2}, edge{1, 3}));
  EXPECT_FALSE(hard.is_hard_diagonal({2, 3}));
}

TEST(HardEntities, ADiagonalIsHardAsLongAsAQuadrangleHasIt) {
  hard_entities<face> hard, other;
  hard.add_hard_face({1, 2, 3, 4});
  other.add_hard_faces(std::vector<face>{{1, 2, 3, 4}, {4, 3, 2, 1}, {1, 5, 3, 6}}, track_opposites::yes);
  hard.merge(other);
  EXPECT_EQ(hard.hard_node_count(), 6U);
  EXPECT_EQ(hard.hard_face_orientation({1, 2, 3, 4}), 0);
  EXPECT_TRUE(hard.is_hard_diagonal({4, 2}));
  EXPECT_FALSE(hard.is_hard_edge({4, 2}));
  EXPECT_FALSE(hard.is_hard_diagonal({1, 2}));

  EXPECT_TRUE(hard.erase_hard_face({3, 2, 1, 4}));
  EXPECT_TRUE(hard.opposite_faces().empty());
  EXPECT_FALSE(hard.is_hard_diagonal({4, 2}));
  // {1, 5, 3, 6} still has this diagonal, so it outlives the first quadrangle.
  EXPECT_TRUE(hard.is_hard_diagonal({1, 3}));
  hard.erase_hard_face({1, 5, 3, 6});
  EXPECT_FALSE(hard.is_hard_diagonal({1, 3}));
}

}  // namespace
}  // namespace quor::brickwork
