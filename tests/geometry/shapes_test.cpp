#include "geometry/shapes.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "geometry/primitives.hpp"
#include "solids.hpp"

namespace quor::brickwork {
namespace {

constexpr std::array one_of_each{tet_record(13, 11, 12, 10), pyramid_record(14, 13, 11, 12, 10),
                                 wedge_record(15, 14, 13, 11, 12, 10), element{17, 16, 15, 14, 13, 11, 12, 10}};

bool runs_along(const face& f, const edge& e) { return std::ranges::count(sides_of(f), e) == 1; }

TEST(Shapes, EachEdgeHasOneFaceAlongItAndOneAgainstIt) {
  for (const element& e : one_of_each)
    for (unsigned k = 0; k < edge_count(e); ++k) {
      const auto [along, against] = edge_faces(e, k);
      EXPECT_TRUE(runs_along(element_face(e, along), element_edge(e, k)));
      EXPECT_TRUE(runs_along(element_face(e, against), reversed(element_edge(e, k))));
    }
}

TEST(Shapes, DiagonalsFollowTheQuadranglesAndAreNoEdges) {
  for (const element& e : one_of_each) {
    unsigned k = edge_count(e);
    for (const face& f : faces_of(e)) {
      if (is_triangle(f)) continue;
      const auto [a, b, c, d] = f;
      EXPECT_EQ(edge_or_diagonal_index(e, c, a), k++);
      EXPECT_EQ(edge_or_diagonal_index(e, b, d), k++);
      EXPECT_FALSE(element_edge_index(e, a, c));
    }
    EXPECT_EQ(k, edge_and_diagonal_count(e));
  }
}

TEST(Shapes, NodeTablesAgreeWithFacesAndEdges) {
  for (const element& e : one_of_each)
    for (unsigned k = 0; k < node_count(e); ++k) {
      for (unsigned f = 0; f < face_count(e); ++f)
        EXPECT_EQ(std::ranges::count(node_faces(e, k), f), has_node(element_face(e, f), e[k]));
      for (node_id other : nodes_of(e))
        EXPECT_EQ(std::ranges::count(node_neighbours(e, k), other), element_edge_index(e, e[k], other).has_value());
    }
}

TEST(Shapes, FacesTurnCounterClockwiseSeenFromInsideAndCornersArePositive) {
  for (const sample_solid& solid : regular_solids()) {
    const element& e = solid.nodes;
    const vec3 centre = centroid(solid.points, nodes_of(e));
    for (const face& f : faces_of(e)) EXPECT_GT(dot(face_normal(solid.points, f), centre - solid.points[f[0]]), 0);
    for (unsigned k = 0; k < node_count(e); ++k)
      if (const auto next = node_neighbours(e, k); next.size() == 3) {
        EXPECT_GT(tet_volume6(solid.points, tet{next[0], next[1], next[2], e[k]}), 0) << k;
      }
  }
}

}  // namespace
}  // namespace quor::brickwork
