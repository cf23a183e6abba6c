/*
 * Checks what remains of a face or an element when one of its nodes is merged into another. A
 * collapse along a side may turn a quadrangle into a triangle, a pyramid into a tetrahedron or a
 * wedge into a pyramid; otherwise an element that has both nodes vanishes.
 */
#include "mesh/node_collapse.hpp"

#include <gtest/gtest.h>

#include "geometry/primitives.hpp"

namespace quor::brickwork {
namespace {

TEST(NodeCollapse, AFaceSurvivesUnlessItDegenerates) {
  EXPECT_EQ(collapse_node_in_face(1, 2, {1, 2, 3, 4}), triangle_face(2, 3, 4));
  EXPECT_EQ(collapse_node_in_face(1, 2, {2, 1, 3, 4}), triangle_face(2, 3, 4));
  EXPECT_EQ(collapse_node_in_face(4, 1, {1, 2, 3, 4}), triangle_face(1, 2, 3));
  EXPECT_EQ(collapse_node_in_face(1, 9, {1, 2, 3, 4}), (face{9, 2, 3, 4}));
  EXPECT_EQ(collapse_node_in_face(9, 1, {1, 2, 3, 4}), (face{1, 2, 3, 4}));
  // Nodes 1 and 3 are opposite corners, so merging them folds the quadrangle flat and nothing is
  // returned.
  EXPECT_FALSE(collapse_node_in_face(1, 3, {1, 2, 3, 4}));
  EXPECT_FALSE(collapse_node_in_face(1, 2, triangle_face(1, 2, 3)));
}

TEST(NodeCollapse, OnlyBaseSidesOfPyramidsAndUprightsOfWedgesLeaveAnElement) {
  const std::vector<vec3> cube{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const struct {
    element record;
    unsigned collapsible_edges;
  } cases[] = {{tet_record(0, 2, 1, 4), 0},
               {pyramid_record(0, 1, 2, 3, 4), 4},
               {wedge_record(0, 1, 2, 4, 5, 6), 3},
               {{0, 1, 2, 3, 4, 5, 6, 7}, 0}};
  for (const auto& [record, collapsible_edges] : cases) {
    unsigned survivors = 0;
    for (node_id from : nodes_of(record))
      for (node_id to : nodes_of(record)) {
        const auto left = collapse_node_in_element(from, to, record);
        if (from == to || !left) continue;
        ++survivors;
        EXPECT_EQ(node_count(*left), node_count(record) - 1);
        EXPECT_FALSE(has_node(*left, from));
        EXPECT_GT(volume(cube, *left), 0);
      }
    // The loops try ordered pairs, so each collapsible edge is met in both directions: a wedge
    // with 3 uprights gives 6 survivors.
    EXPECT_EQ(survivors, 2 * collapsible_edges);
  }
}

}  // namespace
}  // namespace quor::brickwork
