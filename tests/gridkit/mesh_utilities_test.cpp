/*
 * Checks mesh utilities on small blocks of cells and on hand-made lists: edge lengths and volume,
 * triangle neighbours, limits on how sizes vary, nearest nodes, interpolation of sizes and the
 * splitting of quadrangles. Most blocks come from make_block(), and tets_of() turns those of
 * tetrahedra into the records that some functions take. Sizes are held per node, and a size that
 * is zero or negative counts as missing.
 */
#include <gmock/gmock.h>

#include <set>

#include "geometry/primitives.hpp"
#include "gridkit/connectivity.hpp"
#include "gridkit/gridkit2d.hpp"
#include "gridkit/gridkit3d.hpp"
#include "gridkit/metrics.hpp"
#include "gridkit/node_detector.hpp"
#include "support/blocks.hpp"

namespace quor::brickwork {
namespace {

using testing::ElementsAre;

std::vector<tet> tets_of(const plain_mesh& mesh) {
  std::vector<tet> tets;
  for (const element& e : mesh.elements) tets.push_back(as_tet(e));
  return tets;
}

TEST(Gridkit, MeasuresEveryEdgeOnceAndTheVolumeForEachShape) {
  constexpr unsigned unit_edges = 3 * (3 * 3) * 2;  // Along each axis, on each of its 3 x 3 lines, two cells' sides.
  // The shapes add edges to the 54 cell sides: wedges 12 face diagonals, pyramids 8 edges in each
  // of 8 cells, and tetrahedra 36 face diagonals and 8 space diagonals.
  for (const auto& [kind, edges] :
       {std::pair{shape::H8, unit_edges}, {shape::W6, 66U}, {shape::P5, 118U}, {shape::T4, 98U}}) {
    const plain_mesh block = make_block(kind, 2);
    sundry::histogram lengths(std::vector{0.49, 0.51});
    // A leftover sample that edge_qualities() has to clear, or the total would be one too high.
    lengths.process(0.5);
    // With size 2 at each node a unit side measures 0.5, which falls in the first bin; the other
    // edges still count in the total.
    gridkit::edge_qualities(block.points, block.elements, std::vector(block.points.size(), 2.0), lengths);
    EXPECT_EQ(lengths.total_hits(), edges);
    EXPECT_EQ(lengths.hits(0), unit_edges);
    EXPECT_NEAR(gridkit3d::volume(block.points, block.elements), 8, 1e-12);
  }
}

TEST(Gridkit, OnlyASideOfASingleTriangleHasNoNeighbour) {
  // Entry i is the neighbour across the side opposite corner i. Three triangles share the edge (0,
  // 1), and there they point to one another in a ring: 0 to 1, 1 to 2 and 2 to 0.
  const std::vector<triangle> three_on_an_edge{{0, 1, 2}, {3, 1, 0}, {0, 4, 1}, {1, 2, 5}};
  EXPECT_THAT(gridkit::get_neighbors(three_on_an_edge),
              ElementsAre(ElementsAre(3, no_id, 1), ElementsAre(2, no_id, no_id), ElementsAre(no_id, 0, no_id),
                          ElementsAre(no_id, no_id, 0)));
}

TEST(Gridkit, AValidSizeIsPresentPositiveAndFinite) {
  const std::vector<double> sizes{1, 0, -1, std::nan(""), std::numeric_limits<double>::infinity()};
  // The loop runs one past the last size to cover a node that has none. Node 0 is valid, so the
  // result depends on the second node alone.
  for (node_id node = 0; node <= sizes.size(); ++node)
    EXPECT_EQ(gridkit::are_valid_metrics(id_list{0, node}, sizes), node == 0) << node;
}

TEST(Gridkit, ASmallSizeCapsOthersAlongAChainAndAMissingOneDoesNot) {
  const std::vector<edge> chain{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}};
  std::vector<double> sizes{100, 100, 100, 100, 1, 0, 100};
  // Each step away from the size 1 allows a factor of 4: 4, 16, 64. The next bound, 256, exceeds
  // 100 and changes nothing. Node 5 has no size, so the chain ends there and node 6 keeps its 100.
  gridkit::bound_metric_variations(chain, 4, sizes);
  EXPECT_THAT(sizes, ElementsAre(100, 64, 16, 4, 1, 0, 100));
}

TEST(Gridkit, GradesOnlyTheListedNodesAndOnlyAgainstThoseWithASize) {
  const plain_mesh block = make_block(shape::T4, 2);
  const node_id centre = block_node(2, 1, 1, 1);
  std::vector<double> sizes(block.points.size(), 1);
  sizes[0] = 0;
  sizes[centre] = 5;
  gridkit::bound_metric_gradations(block.points, tets_of(block), id_list{centre}, 0.5, sizes);
  EXPECT_NEAR(sizes[centre], 1 + std::log(1.5), 0.01);
  // All but node 0, which keeps its zero, and the centre must still be exactly 1.
  EXPECT_EQ(std::ranges::count(sizes, 1.0), std::ssize(sizes) - 2);
}

TEST(Gridkit, DetectsTheNearestListedNode) {
  const plain_mesh block = make_block(shape::H8, 3);
  constexpr node_id floor_size = 4 * 4;
  const id_list floor = all_ids(floor_size);
  gridkit::node_detector detector(block.points, floor);
  // The first 16 nodes are the bottom layer and each layer repeats its order, so the remainder is
  // the node straight below.
  for (node_id node = 0; node < block.points.size(); ++node) EXPECT_EQ(detector.find_closest(node), node % floor_size);
  detector.reinit(block.points, {});
  EXPECT_FALSE(detector.find_closest(0));
}

TEST(Gridkit, InterpolatesALinearFieldInAHollowMeshAndLeavesOutsideTargets) {
  plain_mesh block = make_block(shape::T4, 3, 0.2);
  // Cell 13 = 1 + 3 + 9 is the middle one of 27, and each cell has six tetrahedra. The first
  // outside target lies in this hole, the second beyond the side at x = 3.
  const auto middle_cell = block.elements.begin() + 13 * 6;
  block.elements.erase(middle_cell, middle_cell + 6);
  const auto field = [](const vec3& p) { return 1 + p.x + 2 * p.y + 3 * p.z; };
  std::vector<double> sizes;
  for (const vec3& p : block.points) sizes.push_back(field(p));

  const std::vector<vec3> outside{{1.5, 1.5, 1.5}, {3.1, 1, 1}};
  std::vector<vec3> inside{{0, 0.3, 0.3}, {3, 3, 3}};
  for (const element& e : block.elements) inside.push_back(centroid(block.points, nodes_of(e)));
  id_list targets;
  for (const auto& points : {outside, inside})
    for (const vec3& p : points) {
      // The id is taken before the point is added, so it is that of the new node, which belongs to
      // no element.
      targets.push_back(count_of(block.points));
      block.points.push_back(p);
      sizes.push_back(-1);
    }

  gridkit3d::interpolate_metrics(block.points, tets_of(block), targets, sizes);
  for (unsigned k = 0; k < targets.size(); ++k)
    EXPECT_NEAR(sizes[targets[k]], k < outside.size() ? -1 : field(block.points[targets[k]]), 1e-9) << k;
}

TEST(SplitQuadrangles, TakesOneInnerDiagonalHoweverTheQuadrangleIsListed) {
  const std::vector<std::pair<std::vector<vec3>, std::set<node_id>>> cases{
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 2}},    // square
      {{{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 1, 0}}, {1, 3}},    // slanted
      {{{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 9, 0}}, {1, 3}},   // dart
      {{{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 9, 0}}, {1, 3}}};  // straight corner
  // The diagonal must not depend on the corner listed first, even in the square, where both are
  // equally long. In the slanted case it is the shorter one. In the dart the other diagonal runs
  // outside, and at the straight corner it would leave a flat triangle.
  for (const auto& [points, diagonal] : cases)
    for (node_id first = 0; first < 4; ++first) {
      const face quad{first, (first + 1) % 4, (first + 2) % 4, (first + 3) % 4};
      const auto halves =
          gridkit2d::split_Q4_into_T3(points, std::vector{quad, triangle_face(0, 1, 3), reversed(quad)});
      ASSERT_EQ(halves.size(), 5U);
      EXPECT_EQ(halves[2], (triangle{0, 1, 3}));
      // Halves 0 and 1 come from the quadrangle and must turn its way; 3 and 4 come from its
      // reversal and must turn the other way. Number 2 is the triangle, passed through unchanged.
      for (unsigned k : {0U, 1U, 3U, 4U}) {
        EXPECT_THAT(halves[k], testing::IsSupersetOf(diagonal));
        EXPECT_GT(triangle_normal(points, halves[k]).z * (k < 2 ? 1 : -1), 0);
      }
      EXPECT_FALSE(std::ranges::is_permutation(halves[0], halves[1]));
    }
}

}  // namespace
}  // namespace quor::brickwork
