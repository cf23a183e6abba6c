/*
 * Tries the edge optimiser on one edge at a time, where it may remove the edge, collapse it or
 * split it. The rules given to each call decide which of these are open, through largest_ring,
 * collapse_below and split_above. A workbench loads a mesh, runs the call and then checks volume,
 * boundary and stored qualities against what the mesh had at the start. Tests that hold for
 * tetrahedral and mixed meshes alike are typed and run on both stores; the others build shells
 * with pyramids, hard nodes or subdomains. A split also needs a node left in the budget, which
 * most tests therefore set first.
 */
#include "optim/edge_optimiser.hpp"

#include <limits>

#include "edge_fixtures.hpp"

namespace quor::brickwork {
namespace {

template <class Bench>
class EdgeOptimiser : public testing::Test {};
using both_stores = testing::Types<tet_bench, mixed_bench>;
// Each TYPED_TEST below runs once per workbench, with TypeParam as the workbench type.
TYPED_TEST_SUITE(EdgeOptimiser, both_stores);

constexpr edge_rules any_split{.split_above = 0};
// The ratio is the worst quality after the change over that before, so 1.001 asks for a gain of at
// least a thousandth.
constexpr edge_rules gainful_collapse{.collapse_below = edge_rules::endless, .required_ratio = 1.001};

/// A block whose inner edge `short_edge` has a tenth of the length of the others.
constexpr edge short_edge{block_node(3, 1, 1, 1), block_node(3, 2, 1, 1)};
// The two ends move from x = 1 and x = 2 to 1.45 and 1.55. Collapsing this edge therefore improves
// the stretched and squeezed tetrahedra around it.
plain_mesh block_with_short_edge() {
  plain_mesh block = make_block(shape::T4, 3);
  block.points[short_edge[0]].x = 1.45;
  block.points[short_edge[1]].x = 1.55;
  return block;
}

TYPED_TEST(EdgeOptimiser, RemovesALongEdgeUpToTheLargestRing) {
  for (unsigned n = 3; n <= 6; ++n) {
    TypeParam bench(make_spindle(n, 2));
    const double before = bench.worst_quality();
    // The ring has n nodes, so a limit of n - 1 must refuse what a limit of n allows in the next
    // call.
    EXPECT_FALSE(bench.optimise(spindle_axis, {.largest_ring = n - 1}));
    const auto ratio = bench.optimise(spindle_axis, {.largest_ring = n, .required_ratio = 1.001});
    ASSERT_TRUE(ratio) << n;
    // All tetrahedra of a spindle share its axis, so the worst of the shell is also the worst of
    // the mesh and the two ratios can be compared.
    EXPECT_NEAR(*ratio, bench.worst_quality() / before, 1e-12);
    EXPECT_FALSE(find_element_with_edge(bench.mesh, spindle_axis));
    EXPECT_TRUE(bench.is_sound());
  }
  // With any_ring the rules set no limit, yet a ring of seven around so long an axis is still
  // refused.
  EXPECT_FALSE(TypeParam(make_spindle(7, 2)).optimise(spindle_axis, {.largest_ring = edge_rules::any_ring}));
}

TYPED_TEST(EdgeOptimiser, SplitsAtHalfTheMetricLengthWhileTheBudgetLasts) {
  TypeParam bench(make_spindle(5, 2));
  bench.mesh.set_size(spindle_axis[0], 0.25);
  // The workbench starts without nodes to spend, so even a split that is open to any length is
  // refused.
  EXPECT_FALSE(bench.optimise(spindle_axis, any_split));

  bench.opt.budget = node_budget(1);
  ASSERT_TRUE(bench.optimise(spindle_axis, any_split));
  ASSERT_EQ(bench.new_nodes.size(), 1U);
  // The middle of the axis is at z = 0, but the top end asks for smaller elements, so half of the
  // metric length is reached well above it.
  EXPECT_GT(bench.mesh.point(bench.new_nodes[0]).z, 0.5);
  EXPECT_NEAR(bench.mesh.size(bench.new_nodes[0]), 0.5, 1e-9);
  // Each of the five tetrahedra around the axis is cut in two.
  EXPECT_EQ(bench.counts(), shape_counts{.tets = 10});
  EXPECT_TRUE(bench.opt.budget.exhausted());
  EXPECT_TRUE(bench.is_sound());
}

TYPED_TEST(EdgeOptimiser, WeighsLengthsOnlyWithAnExponentBelowOne) {
  // The shapes are good as they are, but the edge is twice as long as wanted.
  TypeParam bench(make_spindle(5, 0.6), {.size = 0.6});
  bench.opt.budget = node_budget(1);
  // The axis is 1.2 long for a size of 0.6, a metric length of 2. With exponent 1 only shape
  // counts and the split gains nothing; with 0.1 the limit decides, and 2 lies below 2.1 but above
  // 1.9.
  EXPECT_FALSE(bench.optimise(spindle_axis, {.split_above = 0, .required_ratio = 1.001, .exponent = 1}));
  EXPECT_FALSE(bench.optimise(spindle_axis, {.split_above = 2.1, .required_ratio = 1.001, .exponent = 0.1}));
  EXPECT_TRUE(bench.optimise(spindle_axis, {.split_above = 1.9, .required_ratio = 1.001, .exponent = 0.1}));
  // The exponent of the rules holds for the call alone, and the optimiser's own parameter must be
  // back at its default afterwards.
  EXPECT_EQ(bench.opt.params.shape_exponent, quality_params{}.shape_exponent);
}

// Merging two free ends into a new node raises a budget of 1 to 2, but leaves 0 and unlimited as
// they are. Where one end is held, the other collapses onto it and the budget does not change.
TYPED_TEST(EdgeOptimiser, CollapsesAShortEdgeAndAccountsForItsNodes) {
  struct example {
    id_list held;
    id_type budget, budget_after;
    bool first_stays, second_stays;
  };
  for (const example& c : {example{{}, 1, 2, false, false}, example{{}, 0, 0, false, false},
                           example{{short_edge[0]}, 1, 1, true, false}, example{{short_edge[1]}, 0, 0, false, true},
                           example{{}, node_budget::unlimited, node_budget::unlimited, false, false}}) {
    TypeParam bench(block_with_short_edge());
    const double worst = bench.worst_quality();
    const id_type nodes = bench.mesh.count_used_nodes();
    bench.opt.budget = node_budget(c.budget);
    bench.opt.set_listed_bits(c.held);
    id_list merged;
    // The optimiser only borrows this list, so it has to live as long as the calls that fill it.
    bench.opt.merged_nodes = &merged;
    ASSERT_TRUE(bench.optimise(short_edge, gainful_collapse));
    EXPECT_EQ(bench.mesh.is_attached(short_edge[0]), c.first_stays);
    EXPECT_EQ(bench.mesh.is_attached(short_edge[1]), c.second_stays);
    // Where both ends went, they were merged into a new node.
    ASSERT_EQ(merged.size(), c.first_stays || c.second_stays ? 0U : 1U);
    if (!merged.empty()) {
      EXPECT_TRUE(bench.mesh.is_attached(merged[0]));
    }
    // In each example two ends become one node, whether that is a new node or the end that was
    // held.
    EXPECT_EQ(bench.mesh.count_used_nodes(), nodes - 1);
    EXPECT_EQ(bench.opt.budget.left(), c.budget_after);
    EXPECT_GT(bench.worst_quality(), worst);
    EXPECT_TRUE(bench.is_sound());
  }
}

TYPED_TEST(EdgeOptimiser, CollapsesANodeAwayFromTetrahedraOfQualityZero) {
  // The node lies in the plane of the far faces of two of its tetrahedra; the other end of the edge is held.
  plain_mesh block = make_block(shape::T4, 3);
  const edge e{block_node(3, 1, 1, 1), block_node(3, 2, 1, 1)};
  block.points[e[0]] = {1.25, 1.5, 0.5};
  TypeParam bench(block);
  id_list ball;
  ASSERT_TRUE(element_ball(bench.mesh, e[0], ball));
  ASSERT_EQ(bench.mesh.min_stored_quality(ball), 0);
  // Holding the far end leaves one direction for the collapse: the badly placed node has to go.
  bench.opt.set_listed_bits(id_list{e[1]});
  const id_type nodes = bench.mesh.count_used_nodes();

  const auto ratio = bench.optimise(e, gainful_collapse);
  ASSERT_TRUE(ratio);
  // The old worst quality is 0, so the ratio is infinite and passes the required 1.001.
  EXPECT_EQ(*ratio, std::numeric_limits<double>::infinity());
  EXPECT_FALSE(bench.mesh.is_attached(e[0]));
  EXPECT_EQ(bench.mesh.count_used_nodes(), nodes - 1);
  EXPECT_GT(bench.worst_quality(), 0);
  EXPECT_TRUE(bench.is_sound());
}

// The four elements close up around the edge from node 0 to node 1, so it lies inside although
// both its ends are on the border.
TEST(MixedEdgeOptimiser, SplitsTheEdgeItselfWhereRemovalWorksAroundTheApexes) {
  // Two pyramids on one base, and two tetrahedra on its long side from node 0 to node 1.
  const plain_mesh shell{.points = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {2, 1, 2}, {2, 1, -2}, {2, -2, 0}},
                         .elements = {pyramid_record(0, 1, 2, 3, 4), pyramid_record(3, 2, 1, 0, 5),
                                      tet_record(0, 1, 6, 4), tet_record(1, 0, 6, 5)}};
  mixed_bench bench(shell, {.size = 2});
  bench.opt.budget = node_budget(1);
  ASSERT_TRUE(bench.optimise({0, 1}, {.largest_ring = 5, .split_above = 0, .exponent = 0.1}));
  ASSERT_EQ(bench.new_nodes.size(), 1U);
  // The sizes are equal, so the new node is halfway along the edge. A node halfway between the
  // apexes would be at (2, 1, 0) instead.
  EXPECT_EQ(bench.mesh.point(bench.new_nodes[0]), (vec3{2, 0, 0}));
  EXPECT_TRUE(bench.is_sound());
}

TYPED_TEST(EdgeOptimiser, GivesANewNodeTheSizeOfTheBackgroundMesh) {
  static constexpr double background_size = 0.7;
  // The background takes a plain function pointer, so this lambda may capture nothing.
  background_block background(3, [](const vec3&) { return background_size; });

  const edge diagonal{block_node(3, 1, 1, 1), block_node(3, 2, 2, 2)};
  // The diagonal gets its new node from a split and the short edge gets it from merging both ends;
  // either way the size must come from the background.
  for (const auto& [e, rules] : {std::pair(diagonal, any_split), std::pair(short_edge, gainful_collapse)}) {
    TypeParam bench(block_with_short_edge());
    // Read before the call, because the node that is created takes the next id.
    const node_id created = bench.mesh.node_count();
    bench.opt.background = &background.walker;
    bench.opt.budget = node_budget(1);
    ASSERT_TRUE(bench.optimise(e, rules));
    ASSERT_TRUE(bench.mesh.is_attached(created));
    EXPECT_NEAR(bench.mesh.size(created), background_size, 1e-12);
  }
}

TYPED_TEST(EdgeOptimiser, KeepsTheWinningSplitWhenTheCollapseLoses) {
  // Halving the diagonal of a cell costs little; every collapse of its ends costs more.
  TypeParam bench(make_block(shape::T4, 3));
  bench.opt.budget = node_budget(1);
  bench.mesh.set_size(block_node(3, 1, 1, 1), 0.9);
  const edge diagonal{block_node(3, 1, 1, 1), block_node(3, 2, 2, 2)};
  const edge_rules rules{.collapse_below = edge_rules::endless, .split_above = 0, .exponent = 0.3};
  const unsigned tets = bench.counts().tets;
  ASSERT_TRUE(bench.optimise(diagonal, rules));
  // Six tetrahedra share the diagonal of a cell and the split halves each of them, while a
  // collapse would lower the count.
  EXPECT_EQ(bench.counts().tets, tets + 6);
  EXPECT_TRUE(bench.is_sound());
}

TYPED_TEST(EdgeOptimiser, ARefusalLeavesTheMeshAsItWasAndNoNodeBehind) {
  TypeParam bench(block_with_short_edge());
  bench.opt.budget = node_budget(5);
  const auto elements = bench.mesh.elements();
  const id_type nodes = bench.mesh.live_node_count();
  // All three operations are open here, so a required ratio of 100 is what stops them.
  edge_rules rules{.largest_ring = 6, .collapse_below = edge_rules::endless, .split_above = 0, .required_ratio = 100};
  EXPECT_FALSE(bench.optimise(short_edge, rules)) << "too little gain";

  rules.required_ratio = negligible_quality;
  EXPECT_FALSE(bench.optimise({0, 1}, rules)) << "on the border";
  // With both ends held and only a collapse allowed, nothing is left to try.
  bench.opt.set_listed_bits(short_edge);
  EXPECT_FALSE(bench.optimise(short_edge, gainful_collapse)) << "both ends held";
  bench.opt.excluded_elements.set(*find_element_with_edge(bench.mesh, short_edge));
  EXPECT_FALSE(bench.optimise(short_edge, rules)) << "an excluded element";

  EXPECT_EQ(bench.mesh.elements(), elements);
  // A node made for a trial and not taken back would show up in this count.
  EXPECT_EQ(bench.mesh.live_node_count(), nodes);
  EXPECT_EQ(bench.opt.budget.left(), 5U);
  EXPECT_TRUE(bench.new_nodes.empty());
}

// The rules name no length for a split, and removing this same axis does improve the mesh in the
// ring test above. In repair mode the edge is split all the same: six tetrahedra, where removal
// would leave two.
TEST(TetEdgeOptimiser, RepairSplitsAnEdgeBetweenHardNodesThoughRemovalIsBetter) {
  tet_bench bench(make_spindle(3, 2));
  bench.opt.budget = node_budget(1);
  ASSERT_TRUE(bench.optimise(spindle_axis, {.largest_ring = 6, .quality_factor = 1.2, .repair = true}));
  EXPECT_EQ(bench.counts().tets, 6U);
  EXPECT_TRUE(bench.is_sound());
}

/// Two pyramids on the ring of a spindle of four.
plain_mesh make_octahedron(double height) {
  // Only the points of the spindle are kept. The pyramids list the ring in opposite directions
  // because they see their common base from opposite sides.
  plain_mesh octahedron = make_spindle(4, height);
  octahedron.elements = {pyramid_record(5, 4, 3, 2, 0), pyramid_record(2, 3, 4, 5, 1)};
  return octahedron;
}

TEST(MixedEdgeOptimiser, RemovalMakesPyramidsWhereTheyAreBetter) {
  // A ring of n nodes falls into (n - 2) / 2 quadrangles with a pyramid on either side of each,
  // which makes 2 pyramids for four nodes and 6 for eight.
  for (const auto& [ring, pyramids] : {std::pair(4U, 2U), std::pair(8U, 6U)}) {
    mixed_bench bench(make_spindle(ring, 1));
    ASSERT_TRUE(bench.optimise(spindle_axis, {.largest_ring = edge_rules::any_ring}));
    EXPECT_EQ(bench.counts(), shape_counts{.pyramids = pyramids});
    EXPECT_TRUE(bench.is_sound());
  }
}

TEST(MixedEdgeOptimiser, RemovesTheDiagonalBetweenTwoFlatPyramidsButNeverSplitsIt) {
  mixed_bench bench(make_octahedron(0.2));
  bench.opt.budget = node_budget(1);
  // The diagonal is an edge of neither pyramid, so it is refused although the budget has a node
  // left.
  EXPECT_FALSE(bench.optimise({2, 4}, any_split));
  ASSERT_TRUE(bench.optimise({2, 4}, {.largest_ring = 5, .required_ratio = 1.001}));
  // Turning to the other diagonal or to the line between the apexes gives four tetrahedra in both
  // cases.
  EXPECT_EQ(bench.counts(), shape_counts{.tets = 4});
  EXPECT_TRUE(bench.is_sound());
}

TEST(MixedEdgeOptimiser, LeavesADiagonalAloneThatAThirdElementShares) {
  // A third pyramid, tangled with the first two, shares their faces around node 5, and (2, 4) is a diagonal of its
  // base too: a turn from one pyramid across the base of the other sees only those two.
  plain_mesh given = make_octahedron(0.2);
  given.points.push_back({0, 0, -0.5});
  given.elements.push_back(pyramid_record(2, 0, 4, 6, 5));
  // The third pyramid must stop the change whether or not the mesh has to stay conformal.
  for (bool conformal : {true, false}) {
    mixed_bench bench(given);
    EXPECT_FALSE(bench.optimise({2, 4}, {.largest_ring = 5, .conformal = conformal})) << conformal;
  }
}

TEST(MixedEdgeOptimiser, SwapsTwoPyramidsAndATetrahedronForThreeTetrahedra) {
  // The base lies to one side of the line between the apexes, and the tetrahedron fills the notch.
  plain_mesh given = make_octahedron(1);
  given.points[2] = {0.5, 0.3, 0};
  given.points[3] = {0.5, -0.3, 0};
  given.points[4] = {1.5, -0.8, 0};
  given.points[5] = {1.5, 0.8, 0};
  given.elements = {pyramid_record(2, 3, 4, 5, 0), pyramid_record(5, 4, 3, 2, 1), tet_record(1, 0, 2, 3)};
  mixed_bench bench(given);
  ASSERT_TRUE(bench.is_sound());
  ASSERT_TRUE(bench.optimise({2, 3}, {.largest_ring = 3}));
  // The three share the line between nodes 0 and 1, one for each side of the base other than (2,
  // 3).
  EXPECT_EQ(bench.counts(), shape_counts{.tets = 3});
  EXPECT_TRUE(bench.is_sound());
}

TEST(MixedEdgeOptimiser, SplitsEveryInnerEdgeOfEveryShape) {
  for (shape kind : {shape::T4, shape::P5, shape::W6, shape::H8}) {
    const plain_mesh block = make_block(kind, 3, 0.1);
    // Elements are stored cell by cell, so this count leads to the first element of the middle
    // cell, whose edges are all inside the block.
    const std::size_t per_cell = block.elements.size() / (3 * 3 * 3);
    for (const edge& e : edges_of(block.elements[middle_cell * per_cell])) {
      // Each edge gets a fresh mesh, since a split would change the shells of the edges that
      // follow.
      mixed_bench bench(block);
      bench.opt.budget = node_budget(1);
      EXPECT_TRUE(bench.optimise(e, any_split));
      EXPECT_TRUE(bench.is_sound());
    }
  }
}

TEST(MixedEdgeOptimiser, LeavesAnEdgeBetweenSubdomainsAlone) {
  mixed_bench bench(make_spindle(4, 2));
  // One tetrahedron of the shell now belongs to another subdomain. The same ring of four is
  // removed when the tags agree.
  bench.mesh.set_tag(0, 7);
  EXPECT_FALSE(bench.optimise(spindle_axis, {.largest_ring = 5}));
}

TEST(MixedEdgeOptimiser, HasAShellRepairedBeforeItSplitsIt) {
  // The base of the upper pyramid meets two tetrahedra along the diagonal (2, 4).
  plain_mesh given = make_octahedron(1);
  given.elements = {given.elements[0], tet_record(2, 4, 3, 1), tet_record(2, 5, 4, 1)};
  mixed_bench bench(given);
  bench.opt.budget = node_budget(1);
  // The callback receives the shell and must list the elements that form it afterwards: the new
  // halves, and also elements 1 and 2, which it leaves alone. It replaces element 0, so it can do
  // its work only once and must not run during the first, refused call.
  bench.opt.conform_elements_local = [&](id_span shell, id_list& repaired, id_list&) {
    EXPECT_EQ(shell.size(), 3U);
    // Cut along (2, 4), the halves fit the two tetrahedra below, so four tetrahedra surround the
    // edge and the split makes eight.
    const std::array halves{tet_record(2, 3, 4, 0), tet_record(2, 4, 5, 0)};
    EXPECT_TRUE(bench.mesh.replace_elements_if_valid(id_list{0}, halves, repaired));
    append(repaired, id_list{1, 2});
  };
  EXPECT_FALSE(bench.optimise({2, 4}, {.split_above = 0, .conformal = false}));
  EXPECT_TRUE(bench.optimise({2, 4}, {.split_above = 0, .conformal = false, .repair = true}));
  EXPECT_EQ(bench.counts(), shape_counts{.tets = 8});
  EXPECT_TRUE(bench.is_sound());
}

}  // namespace
}  // namespace quor::brickwork
