/*
 * Checks target sizes at nodes, derived from the lengths of boundary sides and hard edges or from
 * the best tetrahedron over a triangle, and how given sizes override them. A node that no face or
 * edge reaches gets 0.
 */
#include "mesh/node_sizes.hpp"

#include <gmock/gmock.h>

#include "geometry/quality.hpp"

namespace quor::brickwork {
namespace {

using testing::DoubleNear;
using testing::Pointwise;

auto near_sizes(const std::vector<double>& sizes, double tolerance = 1e-12) {
  return Pointwise(DoubleNear(tolerance), sizes);
}

TEST(NodeSizes, AreMeanLengthsOfSidesAndHardEdges) {
  const std::vector<vec3> points{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {8, 0, 0}, {0, 0, 2}, {9, 9, 9}};
  const std::vector<face> faces{{0, 1, 2, 3}, triangle_face(1, 4, 2)};
  const std::vector<edge> edges{{0, 5}, {5, 5}};
  // Sides count once per face: node 2 has 3 and 4 from the quadrangle, 5 and 3 from the triangle,
  // so 15 / 4 = 3.75. The edge {5, 5} is ignored; its zero length would pull node 5 below 2.
  EXPECT_THAT(node_sizes_from_boundary(points, faces, edges), near_sizes({3, 3.5, 3.75, 3.5, 4.5, 2, 0}));
  EXPECT_THAT(node_sizes_from_edges(points, edges), near_sizes({2, 0, 0, 0, 0, 2, 0}));
}

TEST(NodeSizes, VaryByAtMostTheBoundAlongHardEdges) {
  const std::vector<vec3> points{{0, 0, 0}, {1, 0, 0}, {100, 0, 0}};
  // The plain means would be 1, 50 and 99; neighbours may differ by a factor of 4 at most, which
  // gives 1, 4 and 16.
  EXPECT_THAT(node_sizes_from_boundary(points, std::vector<face>{}, std::vector<edge>{{0, 1}, {1, 2}}),
              near_sizes({1, 4, 16}));
}

TEST(NodeSizes, ATriangleGivesTheDistanceToItsApexAndAPoorOneWeighsMore) {
  const std::vector<vec3> points{{0, 0, 0}, {1, 0, 0}, {0.5, std::sqrt(0.75), 0}, {0.5, -0.05, 0}, {2, 0, 0}};
  const triangle regular{0, 1, 2}, sliver{1, 0, 3}, flat{0, 1, 4};
  const auto sizes_from = [&](const std::vector<triangle>& triangles) {
    return node_sizes_from_boundary(points, triangles, {});
  };
  EXPECT_THAT(sizes_from({regular}), near_sizes({1, 1, 1, 0, 0}));
  // Three nodes in a line have no usable apex, so the mean side lengths are taken: (1 + 2) / 2 =
  // 1.5 at the ends.
  EXPECT_THAT(sizes_from({flat}), near_sizes({1.5, 1, 0, 0, 1.5}));
  // The sliver's quality is 0.086, so it counts eight times.
  EXPECT_NEAR(sizes_from({regular, sliver})[0], (1 + 8 * sizes_from({sliver})[0]) / 9, 1e-12);
}

TEST(NodeSizes, TheBestApexLiesOnTheSideOfTheNormalAndBeatsOtherHeights) {
  const std::vector<vec3> points{{0, 0, 0}, {3, 0, 0}, {0, 1, 0}};
  const tet_apex best = best_tet_apex(points, {0, 1, 2}, 1e-6);
  EXPECT_EQ(best.quality, quality_t4_apex(points, {2, 1, 0}, best.point));
  for (int k = 9; k < 32; ++k)
    EXPECT_GE(best.quality + 1e-6, quality_t4_apex(points, {2, 1, 0}, {1, 1.0 / 3, 0.1 * k})) << k;
}

TEST(NodeSizes, OnlyPositiveSizesOverrideOthers) {
  std::vector<double> sizes(5, 1);
  // NaN fails the test for a positive size too, and the fifth size has no counterpart, so both
  // stay 1.
  overlay_positive_sizes(sizes, std::vector{2.0, 0.0, -3.0, std::nan("")});
  EXPECT_THAT(sizes, near_sizes({2, 1, 1, 1, 1}));
}

}  // namespace
}  // namespace quor::brickwork
