/*
 * Checks how sizes given at nodes are read elsewhere: on a face, at a point, along a segment and
 * at nodes that lack one. The fixture uses a field that is linear on either side of a plane of
 * nodes, so that interpolation is exact and lengths have a closed form. Its tests switch between
 * the mesh and a background loaded from it, which must then stay independent of the mesh.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/missing_sizes.hpp"
#include "kernel/size_interpolation.hpp"
#include "support/blocks.hpp"

namespace quor::brickwork {
namespace {

TEST(SizeOnFace, IsBilinearOnAQuadrangleAndNoneUnlessPositive) {
  const std::vector<double> sizes{1, 2, 8, 4};
  EXPECT_EQ(interpolate_size_on_face(sizes, {0, 1, 2, 3}, 1, -1), 2);
  // Halfway along both edges the sizes are (1 + 2) / 2 = 1.5 and (8 + 4) / 2 = 6; at 0.5 on a
  // scale from -1 to 1 the second weighs 0.75.
  EXPECT_EQ(interpolate_size_on_face(sizes, {0, 1, 2, 3}, 0, 0.5), 0.25 * 1.5 + 0.75 * 6);
  // The first node weighs 0.5 and the others 0.25 each: 0.5 + 0.5 + 2 = 3.
  EXPECT_EQ(interpolate_size_on_face(sizes, triangle_face(0, 1, 2), 0.5, 0.25), 3);
  // Carried on beyond the first edge, the size is 2 * 1 - 1 * 2 = 0, which counts as none.
  EXPECT_FALSE(interpolate_size_on_face(sizes, {0, 1, 2, 3}, -3, -1));
}

/// The cube [0, 4]^3, whose sizes rise from 1 at the wall x = 0 to 3 in the middle, and fall again.
struct RidgeField : testing::Test {
  static double ridge(const vec3& p) { return 3 - std::abs(p.x - 2); }

  /// From wall to wall across the ridge, off every node and edge, and its metric length there.
  static constexpr vec3 start{0, 1.3, 1.6}, far_end{4, 1.3, 1.6};
  // The integral of 1 / size: each half, from size 1 to 3 over a length of 2, gives log 3.
  static double across_length() { return 2 * std::log(3.0); }

  RidgeField() {
    load_mesh(kernel, make_block(shape::T4, 4));
    for (node_id node = 0; node < kernel.node_count(); ++node) kernel.set_size(node, ridge(kernel.point(node)));
    kernel.rebuild_point_locator();
  }

  delaunay_mgr kernel;
};

TEST_F(RidgeField, IsInterpolatedInsideTheDomainOnly) {
  for (element_id t = 0; t < kernel.element_count(); ++t)
    if (centroid(kernel.points(), kernel.element(t)).z > 3) kernel.set_tag(t, outside_tag);

  for (const vec3& p : {vec3{0.3, 1.7, 2.2}, vec3{3, 2, 1}, vec3{2.6, 0.4, 3}, vec3{1, 1, 3}})
    EXPECT_NEAR(kernel.walker().size_at_point(p).value_or(0), ridge(p), 1e-12);
  for (const vec3& p : {vec3{1.3, 1.1, 3.6}, vec3{5, 1, 1}, vec3{std::nan(""), 1, 1}})
    EXPECT_FALSE(kernel.walker().size_at_point(p));
}

TEST_F(RidgeField, IsIntegratedAlongASegmentOnceItIsTheBackground) {
  // With no background loaded, the result is the plain distance.
  EXPECT_DOUBLE_EQ(kernel.walker().segment_metric_length(start, far_end).value_or(0), 4);
  ASSERT_TRUE(kernel.load_background_mesh(kernel.elements()));

  EXPECT_NEAR(kernel.walker().segment_metric_length(start, far_end).value_or(0), across_length(), 0.01);
  EXPECT_NEAR(kernel.walker().segment_metric_length({0, 1, 1}, {4, 1, 1}).value_or(0), across_length(), 0.05)
      << "along edges";

  const auto up_to = [&](double limit) {
    return kernel.walker().segment_metric_length(start, far_end, limit).value_or(0);
  };
  const double limited = up_to(1);
  EXPECT_TRUE(limited > 1 && limited < 1.5) << limited;
  // Any step passes so small a limit, so this is the length up to the first face. Given back as
  // the limit, it makes the walk land exactly on it, while the next larger number lets it go on by
  // one face.
  const double first_face = up_to(1e-300);
  const double on_limit = up_to(first_face), next_face = up_to(std::nextafter(first_face, 1.0));
  EXPECT_TRUE(on_limit > first_face && on_limit != next_face) << "a walk that lands on its limit steps to the far end";
}

TEST_F(RidgeField, IsSampledInTheMeshWhereTheBackgroundHasAGap) {
  std::vector<tag_type> tags;
  // Leaves out the background tetrahedra whose centroids have x between 1 and 3. The mesh still
  // covers them, so lengths must come out as before.
  for (const tet& t : kernel.elements()) tags.push_back(ridge(centroid(kernel.points(), t)) > 2 ? outside_tag : 0);
  ASSERT_TRUE(kernel.load_background_mesh(kernel.elements(), tags));

  EXPECT_NEAR(kernel.walker().segment_metric_length(start, far_end).value_or(0), across_length(), 0.01);
  EXPECT_NEAR(kernel.walker().segment_metric_length(start, {2, 1.3, 1.6}).value_or(0), across_length() / 2, 0.01);
  EXPECT_FALSE(kernel.walker().segment_metric_length(start, {5, 1.3, 1.6}));
}

TEST_F(RidgeField, StaysPutInTheBackgroundWhileTheMeshChanges) {
  ASSERT_TRUE(kernel.load_background_mesh(kernel.elements()));
  const node_id middle = block_node(4, 2, 2, 2);
  kernel.set_node_position(middle, {2.25, 2, 2});
  kernel.set_size(middle, 0);
  fill_missing_node_sizes(kernel, id_list{middle}, nullptr);
  // At x = 2.25 the ridge gives 3 - 0.25. That needs the background to have kept the node at x = 2
  // with its size of 3, although the mesh has moved it and cleared its size.
  EXPECT_NEAR(kernel.size(middle), 2.75, 1e-12);
}

TEST_F(RidgeField, IsNoBackgroundWithAnInvertedOrRepeatedTetrahedron) {
  std::vector<tet> inverted = kernel.elements(), repeated = kernel.elements();
  std::swap(inverted[7][0], inverted[7][1]);
  repeated.push_back(kernel.element(100));
  EXPECT_FALSE(kernel.load_background_mesh(inverted));
  EXPECT_FALSE(kernel.load_background_mesh(repeated));
  EXPECT_FALSE(kernel.has_background());
}

TEST_F(RidgeField, GivesTheNearestSizeWhereTheDonorsHaveNoMesh) {
  const node_id node = block_node(4, 1, 2, 2);
  kernel.set_node_position(node, {1.3, 2, 2});
  kernel.set_size(node, 0);
  fill_missing_node_sizes(kernel, id_list{node}, [](point_span, id_span) { return std::vector<tet>{}; });
  // The nearest donor is the node at (2, 2, 2), 0.7 away, with size 3; interpolation would have
  // given 2.3.
  EXPECT_EQ(kernel.size(node), 3);
}

}  // namespace
}  // namespace quor::brickwork
