// The octree, the k-d tree and the metric queries through them.
#include <gmock/gmock.h>

#include "core/id_lists.hpp"
#include "core/mersenne_twister.hpp"
#include "geometry/near_nodes.hpp"
#include "support/failing_heap.hpp"

namespace quor::brickwork {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAreArray;

/// In the unit cube, on a grid of `steps` steps: a coarse one gives many equal coordinates.
vec3 random_point(mersenne_twister& random, unsigned steps) {
  // The remainder runs from 0 to `steps`, so both 0 and 1 occur and some points lie on the sides
  // of the cube.
  const auto coordinate = [&] { return static_cast<double>(random.next() % (steps + 1)) / steps; };
  return {coordinate(), coordinate(), coordinate()};
}

std::vector<vec3> random_points(unsigned count, unsigned steps) {
  mersenne_twister random;
  std::vector<vec3> points(count);
  for (vec3& p : points) p = random_point(random, steps);
  return points;
}

// The tree goes on reading the positions from the caller's vector, as the tests that move nodes
// after building rely on. So `points` must outlive the tree and must not be a temporary.
node_octree octree_of(const std::vector<vec3>& points) {
  node_octree tree(points);
  for (node_id node : all_ids(count_of(points))) EXPECT_TRUE(tree.insert(node));
  return tree;
}

id_list ids_of(std::span<const near_node> found) {
  id_list ids;
  for (const near_node& near : found) ids.push_back(near.node);
  return ids;
}

TEST(NodeSearch, BoxQueriesFindWhatAScanFindsAlsoOnTheSidesOfTheBox) {
  const std::vector<vec3> points = random_points(1500, 16);
  const node_octree octree = octree_of(points);
  node_kd_tree kd_tree(points);
  kd_tree.insert(all_ids(count_of(points)));
  id_list live(1000, 0);
  // Every third node is dead, and the list ends at 1000 of the 1500 nodes: ids beyond its end must
  // count as not live either.
  for (node_id node = 0; node < live.size(); node += 3) live[node] = no_id;

  mersenne_twister random;
  for (int query = 0; query < 100; ++query) {
    // The corners are multiples of 1/16, like the points: 0.25 is 4/16, and the extent is half of
    // k/8. So many points lie exactly on a side of the box, where an open and a closed comparison
    // differ. The box may also stick out of the cube or have no extent.
    const vec3 low = random_point(random, 16) - vec3{0.25, 0.25, 0.25}, high = low + 0.5 * random_point(random, 8);
    id_list inside, live_inside, by_octree, by_kd_tree, live_by_octree;
    for (node_id node : all_ids(count_of(points))) {
      if (!is_in_box(points[node], low, high)) continue;
      inside.push_back(node);
      if (node < live.size() && live[node] != no_id) live_inside.push_back(node);
    }
    octree.nodes_in_box(low, high, by_octree);
    octree.live_nodes_in_box(low, high, live, live_by_octree);
    kd_tree.nodes_in_box(low, high, by_kd_tree);
    ASSERT_THAT(by_octree, UnorderedElementsAreArray(inside));
    ASSERT_THAT(live_by_octree, UnorderedElementsAreArray(live_inside));
    ASSERT_THAT(by_kd_tree, UnorderedElementsAreArray(inside));
  }
}

TEST(NodeOctree, FindsTheExactNearestLiveNodeFromInsideAndOutsideItsBox) {
  const std::vector<vec3> points = random_points(1000, 100000);
  const node_octree tree = octree_of(points);
  mersenne_twister random;
  for (unsigned stride : {1U, 7U, 400U}) {
    id_list live(points.size(), no_id);
    for (node_id node = 0; node < live.size(); node += stride) live[node] = 0;
    for (int query = 0; query < 100; ++query) {
      // From -0.5 to 1.5 in each coordinate, so most queries start outside the cube. The grid
      // differs from that of the points, which makes equal distances unlikely; with a tie the scan
      // and the tree might name different nodes.
      const vec3 p = 2 * random_point(random, 99991) - vec3{0.5, 0.5, 0.5};
      node_id nearest = 0;
      // Node 0 is live for each stride, so it can start the scan. A stride of 400 leaves just 0,
      // 400 and 800, and the search must get past many cells without a live node.
      for (node_id node = 0; node < live.size(); node += stride)
        if (squared_distance(p, points[node]) < squared_distance(p, points[nearest])) nearest = node;
      ASSERT_EQ(tree.exact_nearest_node(p, live), nearest);
      // The quick search need not find the nearest node, but it must find a live one.
      ASSERT_EQ(tree.nearest_node(p, live).value() % stride, 0U);
    }
  }
  // A list that is given but empty makes no node live, so there is no result.
  EXPECT_FALSE(tree.nearest_node({0.5, 0.5, 0.5}, {}));
}

TEST(NodeOctree, TheQuickSearchStopsInTheLeafOfThePointAndHonoursTheKeyOrder) {
  std::vector<vec3> points{{0.1, 0.2, 0.2}, {0.51, 0.2, 0.2}};
  // With these six there are eight nodes, one more than a cell holds, so the cube splits at 0.5.
  // Node 0 shares the cell of `p` at a distance of 0.39, while node 1 is 0.02 away but across the
  // split.
  for (int k = 0; k < 6; ++k) points.push_back({0.9, 0.9, 0.6 + 0.05 * k});
  const node_octree tree = octree_of(points);
  const id_list live(points.size(), 0), keys{5, 5, 4, 4, 4, 4, 4, 6};
  const vec3 p{0.49, 0.2, 0.2};
  EXPECT_EQ(tree.nearest_node(p, live), 0U);
  EXPECT_EQ(tree.exact_nearest_node(p, live), 1U);
  // The order is by key and then by id. After node 0 with key 5 come node 1, with the same key,
  // and node 7 with key 6; after node 7 there is nothing, however near the others are.
  EXPECT_EQ(tree.nearest_node_after(p, live, keys, 0), 1U);
  EXPECT_EQ(tree.nearest_node_after(p, live, keys, 1), 7U);
  EXPECT_FALSE(tree.nearest_node_after(p, live, keys, 7));
}

TEST(NodeOctree, RefusesOutsidePointsAndAnEighthNodeAtOneSpot) {
  std::vector<vec3> points(8, {0.3, 0.3, 0.3});
  node_octree tree(points);
  // Splitting cannot separate nodes at one spot, so the eighth is refused, and the seven before it
  // stay.
  for (node_id node = 0; node < 8; ++node) EXPECT_EQ(tree.insert(node), node < 7);
  points.insert(points.end(), {{1.1, 0, 0}, {0, std::nan(""), 0}});
  for (node_id node = 0; node < points.size(); ++node) EXPECT_EQ(tree.contains(node), node < 7);
  for (node_id outside : {8U, 9U}) EXPECT_FALSE(tree.insert(outside));
  EXPECT_FALSE(tree.remove(7));
  EXPECT_EQ(tree.size(), 7U);
}

TEST(NodeOctree, HoldsTheCornersOfItsBoxEvenWhenThatIsFlatOrFarFromTheOrigin) {
  // Doubles near 1e7 are about 2e-9 apart, so widening a flat box by a much smaller fixed margin
  // would be lost in rounding.
  const vec3 far{1e7, -1e7, 1e7};
  for (const std::vector<vec3>& corners : {std::vector<vec3>{{}, {}}, {far, far}, {far, far + vec3{1, 1, 0}}}) {
    node_octree tree(corners);
    tree.reset_box(corners[0], corners[1]);
    EXPECT_TRUE(tree.insert(0) && tree.insert(1));
  }
}

TEST(NodeOctree, ASplitKeepsTheNodesThatHaveMovedOutOfTheBox) {
  std::vector<vec3> points = random_points(8, 1000);
  node_octree tree(points);
  for (node_id node = 0; node < 7; ++node) tree.insert(node);
  // The seven nodes fill one cell. The next insertion splits it and must find a place for node 0
  // as well, although that now lies at x = 2.
  points[0].x = 2;
  EXPECT_TRUE(tree.insert(7));
  for (node_id node : all_ids(count_of(points))) EXPECT_TRUE(tree.contains(node));
}

TEST(NodeOctree, RemovesWithoutAllocatingAndReusesItsCells) {
  std::vector<vec3> points = random_points(500, 1000);
  node_octree tree = octree_of(points);
  unsigned removed = 0, inserted = 0;
  {
    // The results are counted in plain integers and checked after this block, because a failing
    // check would itself allocate its message.
    const failing_heap heap(0);
    for (int round = 0; round < 8; ++round) {
      for (node_id node = 0; node < points.size(); ++node) removed += tree.remove(node) && !tree.contains(node);
      // Turns the cube onto itself, so the moved points stay in the box. All nodes leave the tree
      // before any of them moves.
      for (vec3& p : points) p = {p.y, p.z, 1 - p.x};
      for (node_id node = 0; node < points.size(); ++node) inserted += tree.insert(node);
    }
  }
  EXPECT_EQ(removed, 4000U);
  EXPECT_EQ(inserted, 4000U);
  EXPECT_EQ(tree.size(), 500U);
}

// As after a compaction of the nodes: some are gone, and the others move down.
TEST(NodeOctree, TakesNewIdsAndDropsTheNodesThatHaveNone) {
  std::vector<vec3> points = random_points(500, 1000);
  node_octree tree = octree_of(points);
  // Nodes meet three fates here: those with node % 7 == 0 get no new id, those with node % 5 == 3
  // may get one but are no longer in the tree, and the rest must be found under their new ids.
  // Node 8, for example, becomes 6 and stays out; node 9 becomes 7 and is found.
  for (node_id node = 3; node < points.size(); node += 5) tree.remove(node);
  id_list new_ids(points.size(), no_id), indexed;
  std::vector<vec3> kept;
  for (node_id node = 0; node < points.size(); ++node) {
    if (node % 7 == 0) continue;
    new_ids[node] = count_of(kept);
    kept.push_back(points[node]);
    if (node % 5 != 3) indexed.push_back(new_ids[node]);
  }
  // The positions move to their new places before the tree takes the new ids, so that id and
  // position agree again.
  points = kept;
  {
    const failing_heap heap(0);
    tree.renumber(new_ids);
  }
  id_list found;
  tree.nodes_in_box({0, 0, 0}, {1, 1, 1}, found);
  EXPECT_THAT(found, UnorderedElementsAreArray(indexed));
  EXPECT_EQ(tree.size(), indexed.size());
  for (node_id node : indexed) EXPECT_EQ(tree.exact_nearest_node(points[node]), node);
}

TEST(NearNodes, ListsTheOtherSizedNodesWithinTheRadiusNearestFirst) {
  const std::vector<vec3> points{{0.5, 0.5, 0.5},   {0.75, 0.5, 0.5}, {0.25, 0.5, 0.5}, {0.5, 0.625, 0.5},
                                 {0.5, 0.5, 0.755}, {0.5, 0.5, 0.5},  {0.5, 0.5, 0.125}};
  const std::vector<double> sizes{0.5, 0.5, 0.5, 0.5, 0.5, 0, 2};
  const node_octree octree = octree_of(points);
  node_kd_tree kd_tree(points);
  near_nodes near({.radius = 0.5});
  EXPECT_THAT(near.nodes_in_metric_ball(0, sizes, kd_tree), IsEmpty());
  // The id 99 has no point and is passed over, hence seven of eight.
  EXPECT_EQ(kd_tree.insert(id_list{6, 5, 4, 99, 3, 2, 1, 0}), 7U);
  // Distances are measured relative to the sizes: node 3 is 0.125 / 0.5 = 0.25 away. Nodes 1 and 2
  // lie exactly on the radius, 0.25 / 0.5, and count; node 4 at 0.255 / 0.5 = 0.51 does not. Node
  // 5 has no size, and node 0 is the centre itself. The size of 2 brings node 6 nearer than 1 and
  // 2, though it is farther in space.
  EXPECT_THAT(ids_of(near.nodes_in_metric_ball(0, sizes, kd_tree)), ElementsAre(3, 6, 1, 2));
  EXPECT_EQ(near.nodes_in_metric_ball(0, sizes, kd_tree).front().distance, 0.25);

  const id_list live{0, no_id, 0, 0, 0, 0, 0};
  EXPECT_THAT(ids_of(near.nodes_in_metric_ball(0, sizes, octree, live)), ElementsAre(3, 6, 2));
  // The box limits the search before the metric does. This one still reaches node 2 at 0.25, but
  // no longer node 6 at 0.375, which is within the radius all the same.
  near.ball.box_factor = 0.6;
  EXPECT_THAT(ids_of(near.nodes_in_metric_ball(0, sizes, octree, live)), ElementsAre(3, 2));
}

TEST(NearNodes, TellsWhetherANodeIsClearOfTheIndexedOnes) {
  const std::vector<vec3> points{{0, 0, 0}, {0.70, 0, 0}, {0.71, 0, 0}};
  const std::vector<double> sizes{1, 1, 1};
  node_octree tree(points);
  near_nodes near;
  tree.insert(0);
  // Unlike in the list of near nodes, an indexed node counts as near itself. The default radius
  // lies between 0.70 and 0.71.
  EXPECT_FALSE(near.no_node_in_metric_ball(0, sizes, tree));
  EXPECT_FALSE(near.no_node_in_metric_ball(1, sizes, tree));
  EXPECT_TRUE(near.no_node_in_metric_ball(2, sizes, tree));
}

}  // namespace
}  // namespace quor::brickwork
