/*
 * Checks the order in which the neighbours of a node are offered as collapse targets, where metric
 * lengths and plain distances are sorted together in one ascending list.
 */
#include "optim/edge_collapse.hpp"

#include <gtest/gtest.h>

namespace quor::brickwork {
namespace {

TEST(EdgeCollapse, TargetsGoByMetricLengthOrByDistanceWhereASizeIsMissing) {
  tet_mesh mesh;
  const node_id node = mesh.add_node({0, 0, 0}, 1);
  const node_id far_but_coarse = mesh.add_node({2, 0, 0}, 4);
  const node_id near_but_fine = mesh.add_node({1, 0, 0}, 0.5);
  const node_id sizeless = mesh.add_node({1.5, 0, 0}, 0);

  std::vector<ranked_id> ranking;
  const id_list others{sizeless, near_but_fine, far_but_coarse};
  rank_collapse_targets(mesh, {}, node, others, 3, ranking);
  ASSERT_EQ(ranking.size(), 3U);
  EXPECT_EQ(ranking[0].second, far_but_coarse);
  EXPECT_EQ(ranking[1].second, near_but_fine);
  // A target of size 0 has no metric length, so its rank is the plain distance of 1.5.
  EXPECT_EQ(ranking[2], ranked_id(1.5, sizeless));

  // Only the nearest are kept, and in the same order.
  rank_collapse_targets(mesh, {}, node, others, 2, ranking);
  // The second call replaces the earlier list instead of adding to it.
  ASSERT_EQ(ranking.size(), 2U);
  EXPECT_EQ(ranking[0].second, far_but_coarse);
  EXPECT_EQ(ranking[1].second, near_but_fine);
}

}  // namespace
}  // namespace quor::brickwork
