/*
 * Splits edges of single elements at a new node and checks the pieces that edge_split_pattern
 * returns. One test goes through every edge of the four regular solids and compares counts and
 * volumes; the other pins the exact node order for a tetrahedron and the empty answer for a pair
 * of nodes that is no edge.
 */
#include "optim/edge_split.hpp"

#include <gmock/gmock.h>

#include "geometry/primitives.hpp"
#include "geometry/solids.hpp"

namespace quor::brickwork {
namespace {

using testing::ElementsAre;

/// The pieces of each edge of a regular solid split at its middle: valid, filling the solid, of the expected shapes.
TEST(EdgeSplit, ThePiecesOfEveryEdgeFillTheElement) {
  // The pieces join the middle to each face that does not hold the edge: a triangle gives a
  // tetrahedron, a quadrilateral a pyramid. A side edge of a pyramid leaves two triangles and the
  // base, an edge of the base leaves three triangles. The rows follow the values of the shape
  // enum, the entries the order of element_edge.
  const std::array<std::vector<shape_counts>, 4> expected{{
      std::vector(6, shape_counts{.tets = 2}),
      {{.tets = 2, .pyramids = 1},
       {.tets = 2, .pyramids = 1},
       {.tets = 2, .pyramids = 1},
       {.tets = 2, .pyramids = 1},
       {.tets = 3},
       {.tets = 3},
       {.tets = 3},
       {.tets = 3}},
      {{.tets = 2, .pyramids = 1},
       {.tets = 2, .pyramids = 1},
       {.tets = 2, .pyramids = 1},
       {.tets = 1, .pyramids = 2},
       {.tets = 1, .pyramids = 2},
       {.tets = 1, .pyramids = 2},
       {.tets = 1, .pyramids = 2},
       {.tets = 1, .pyramids = 2},
       {.tets = 1, .pyramids = 2}},
      std::vector(12, shape_counts{.pyramids = 4}),
  }};
  for (const sample_solid& solid : regular_solids()) {
    const element& e = solid.nodes;
    for (unsigned k = 0; k < edge_count(e); ++k) {
      const auto [a, b] = element_edge(e, k);
      std::vector<vec3> points = solid.points;
      points.push_back((points[a] + points[b]) * 0.5);
      const node_id middle = count_of(points) - 1;

      const auto pieces = edge_split_pattern(e, {a, b}, middle);
      EXPECT_EQ(count_element_kinds(pieces), expected[static_cast<unsigned>(shape_of(e))][k]) << k;
      double total = 0;
      for (const element& piece : pieces) {
        EXPECT_TRUE(has_node(piece, middle));
        EXPECT_GT(volume(points, piece), 0);
        total += volume(points, piece);
      }
      // A missing piece would make the sum fall short.
      EXPECT_NEAR(total, solid.volume, 1e-12) << k;
    }
  }
}

TEST(EdgeSplit, EachHalfOfATetrahedronMovesOneEndToTheMiddle) {
  const tet t{10, 11, 12, 13};
  // Node 9 replaces 11, then 10. Writing it first swaps two pairs of nodes in the first half,
  // which keeps the orientation.
  EXPECT_THAT(edge_split_pattern(t, {10, 11}, 9), ElementsAre(tet{9, 10, 13, 12}, tet{9, 11, 12, 13}));
  EXPECT_TRUE(edge_split_pattern(t, {10, 10}, 9).empty());
  // Nodes 0 and 2 are the ends of a face diagonal.
  EXPECT_TRUE(edge_split_pattern(element{0, 1, 2, 3, 4, 5, 6, 7}, {0, 2}, 9).empty());
}

}  // namespace
}  // namespace quor::brickwork
