/*
 * Moves nodes of small blocks with the cavity smoother, singly, by element or in passes, and
 * compares the ratio that it returns, the points, the sizes and the stored qualities with values
 * worked out independently. A ratio of 1 means that nothing moved. Several tests end in
 * checked_worst_quality, which fails if a move has left a stored quality out of date. The twin
 * tests run two smoothers side by side and want equal results to the last bit.
 */
#include "core/id_lists.hpp"
#include "edge_fixtures.hpp"
#include "mesh/qualities.hpp"
#include "optim/cavity.hpp"
#include "optim/relocation.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

// The one inner node of a block of two cells a side. Undisplaced it lies at home, and all eight
// hexahedra of an H8 block share it.
constexpr node_id centre = block_node(2, 1, 1, 1);
constexpr vec3 home{1, 1, 1};
constexpr std::array all_shapes{shape::T4, shape::P5, shape::W6, shape::H8};

/// A block of two cells a side, whose central node is displaced.
template <class Mesh = mixed_mesh>
struct dented_block {
  explicit dented_block(shape kind, const vec3& dent = {0.25, -0.1, 0.15}) {
    plain_mesh block = make_block(kind, 2);
    block.points[centre] += dent;
    load_mesh(mesh, block);
  }
  Mesh mesh;
};

/// The worst quality, having checked that none that is stored is stale.
double checked_worst_quality(const auto& mesh) {
  // An empty mesh scores 1. The comparison below is exact, so a move must store just what
  // measuring the same points again gives.
  double worst = 1;
  for (element_id e = 0; e < mesh.element_count(); ++e) {
    EXPECT_EQ(mesh.quality(e), shape_quality(mesh.points(), mesh.element(e))) << "element " << e;
    worst = std::min(worst, mesh.quality(e));
  }
  return worst;
}

// The sizes are linear in x, 0.2 + 0.8 x, so linear interpolation between the corners of an
// element gives back graded_size up to rounding, wherever a node lands.
void grade_sizes(auto& mesh) {
  for (node_id n = 0; n < mesh.node_count(); ++n) mesh.set_size(n, graded_size(mesh.point(n)));
}

template <class Mesh>
void expect_dent_is_mended(shape kind) {
  dented_block<Mesh> block(kind);
  Mesh& mesh = block.mesh;
  const double before = checked_worst_quality(mesh);
  const double ratio = cavity<Mesh>(mesh).relocate_node(centre, 0.5);
  EXPECT_GT(ratio, 1.1);
  // If the worst quality of the mesh rises from 0.5 to 0.6, the ratio must be 1.2.
  EXPECT_DOUBLE_EQ(ratio, checked_worst_quality(mesh) / before) << "without sizes, shape alone counts";
  // Two cells a side of length 1 fill 2 * 2 * 2 = 8, which moving an inner node must not change.
  EXPECT_TRUE(is_valid_mesh(mesh, {.volume = 8}));
}

TEST(Smoothing, ANodeMoveImprovesABallOfAnyShapeByTheRatioThatItReports) {
  expect_dent_is_mended<tet_mesh>(shape::T4);
  for (shape kind : all_shapes) expect_dent_is_mended<mixed_mesh>(kind);
}

TEST(Smoothing, ANodeStaysWhenItsBallIsRegularOpenOrDegenerate) {
  // Without a dent the block is regular and there is nothing to gain. The dent of 1 puts the
  // centre on the boundary node (2, 1, 1) and flattens the cells between them. The boundary nodes,
  // whose balls are open, are tried in both cases.
  for (const vec3& dent : {vec3{}, vec3{1, 0, 0}}) {
    dented_block block(shape::H8, dent);
    const std::vector<vec3> before = block.mesh.points();
    cavity smoother(block.mesh, {.use_sizes = true});
    EXPECT_EQ(smoother.relocate_nodes(all_ids(block.mesh.node_count()), 0.6), 1);
    EXPECT_EQ(block.mesh.points(), before);
  }
}

TEST(Smoothing, ATableOfBallsHoldsOnlyItsNodesAndTheElementsFromTheFirstAskedFor) {
  dented_block block(shape::H8);
  mixed_mesh& mesh = block.mesh;
  cavity smoother(mesh);
  // The table now has no ball for the centre, so even a dented centre stays.
  smoother.collect_node_balls(id_list{0});
  EXPECT_EQ(smoother.relocate_node(centre, 1), 1);

  const double untouched = mesh.quality(0);
  // Only the last of the eight cells enters the ball. The centre is a corner of cell 0 as well,
  // but that cell is neither weighed nor measured again, so its stored quality keeps the old
  // value.
  smoother.collect_node_balls(id_list{centre}, 7);
  EXPECT_GT(smoother.relocate_node(centre, 1), 1.1);
  EXPECT_EQ(mesh.quality(0), untouched);
}

TEST(Smoothing, AMovingNodeTakesTheSizeOfThePlaceThatItReaches) {
  for (shape kind : all_shapes) {
    for (double p : {1.0, 0.9}) {
      dented_block block(kind);
      grade_sizes(block.mesh);
      EXPECT_GT(cavity(block.mesh, {.use_sizes = true}).relocate_node(centre, p), 1);
      EXPECT_NEAR(block.mesh.size(centre), graded_size(block.mesh.point(centre)), 1e-12);
    }
  }
}

TEST(Smoothing, TheSizeIsInterpolatedAtTheApexOfPyramidsToo) {
  plain_mesh cell = make_block(shape::P5, 1);
  // Nodes 0 to 7 are the corners of the cell; node 8 in its middle is the apex that the pyramids
  // share.
  constexpr node_id apex = 8;
  cell.points[apex] += {0.3, 0.1, -0.05};
  mixed_mesh mesh;
  load_mesh(mesh, cell);
  grade_sizes(mesh);
  EXPECT_GT(cavity(mesh, {.use_sizes = true}).relocate_node(apex, 1), 1);
  EXPECT_NEAR(mesh.size(apex), graded_size(mesh.point(apex)), 1e-12);
}

TEST(Smoothing, ABackgroundMeshOverrulesTheSizesOfTheNeighbours) {
  // The nodes of the block itself all have size 1, so interpolating between neighbours would give
  // 1. The background gives, for example, 0.2 + 0.8 * 1.05 = 1.04 at x = 1.05.
  background_block background(2, graded_size);
  dented_block block(shape::H8);
  EXPECT_GT(cavity(block.mesh, {.use_sizes = true, .background = &background.walker}).relocate_node(centre, 0.6), 1);
  EXPECT_NEAR(block.mesh.size(centre), graded_size(block.mesh.point(centre)), 1e-12);
}

TEST(Smoothing, ALowExponentGivesUpShapeForLengthsThatFitTheSizes) {
  dented_block block(shape::H8, {});
  mixed_mesh& mesh = block.mesh;
  // The small size at one neighbour makes the edge to it too long in the metric, though the block
  // is regular.
  mesh.set_size(block_node(2, 0, 1, 1), 0.2);
  const auto fit = [&] { return metric_edge_length(mesh.sizes(), mesh.points(), centre, block_node(2, 0, 1, 1)); };
  const double before = fit();
  cavity smoother(mesh, {.use_sizes = true});
  // With exponent 1 shape alone counts, and a regular ball cannot gain. With 0.05 the lengths
  // dominate, and the centre gives up some quality to shorten the edge.
  EXPECT_EQ(smoother.relocate_node(centre, 1), 1);
  EXPECT_GT(smoother.relocate_node(centre, 0.05), 1);
  EXPECT_LT(fit(), before);
  EXPECT_LT(checked_worst_quality(mesh), 1);
}

TEST(Smoothing, AMoveThatEndsNearALooseNodeIsTakenBack) {
  dented_block block(shape::H8);
  mixed_mesh& mesh = block.mesh;
  grade_sizes(mesh);
  // The box must cover the block, here with a margin of 1, before the loose node is indexed. That
  // node lies at home, just where smoothing would take the centre.
  mesh.loose_nodes.reset_box({-1, -1, -1}, {3, 3, 3});
  ASSERT_EQ(mesh.index_loose_nodes(id_list{mesh.add_node(home, 1)}), 1U);
  const vec3 start = mesh.point(centre);
  cavity smoother(mesh, {.use_sizes = true});
  EXPECT_EQ(smoother.relocate_node(centre, 1), 1);
  EXPECT_EQ(smoother.relocate_element_nodes(0, 1, {}), 1);
  EXPECT_EQ(mesh.point(centre), start);
  // Taking a move back must restore the size along with the position, and the stored qualities
  // too.
  EXPECT_EQ(mesh.size(centre), graded_size(start));
  checked_worst_quality(mesh);
}

TEST(Smoothing, AnElementMoveTakesAllItsFreeCornersAlongWhateverWasMovedBefore) {
  constexpr node_id held = block_node(3, 1, 1, 1);
  bit_vector fixed;
  fixed.set(held);
  const plain_mesh block = make_block(shape::H8, 3, 0.2);
  mixed_mesh mesh, twin;
  load_mesh(mesh, block);
  load_mesh(twin, block);
  cavity smoother(mesh, {.use_sizes = true});
  EXPECT_GT(smoother.relocate_element_nodes(middle_cell, 0.6, fixed), 1);
  // Both ways at once: the held corner must not have moved, and each of the other seven must have.
  for (node_id node : nodes_of(mesh.element(middle_cell)))
    EXPECT_EQ(mesh.point(node) == block.points[node], node == held);

  smoother.relocate_element_nodes(26, 0.6, fixed);
  // The twin gets a new smoother for each element. Equal points show that the first smoother
  // carried nothing over from the middle cell that affects cell 26, the last of the 27.
  for (element_id e : {middle_cell, 26U}) cavity(twin, {.use_sizes = true}).relocate_element_nodes(e, 0.6, fixed);
  EXPECT_EQ(mesh.points(), twin.points());
  checked_worst_quality(mesh);
}

/// Two copies of a block, with graded sizes, and a smoother for each.
struct twin_blocks {
  explicit twin_blocks(double shake) {
    const plain_mesh block = make_block(shape::H8, 3, shake);
    for (mixed_mesh* mesh : {&full, &skipping}) {
      load_mesh(*mesh, block);
      grade_sizes(*mesh);
    }
    nodes = all_ids(full.node_count());
  }
  mixed_mesh full, skipping;
  // Built from the meshes, so declared after them. The meshes are still empty at this point and
  // are loaded in the constructor's body, so the smoothers must read them afresh when called.
  cavity<mixed_mesh> every{full, {.use_sizes = true}}, unsettled{skipping, {.use_sizes = true}};
  id_list nodes;
};

TEST(Smoothing, PassesOverSettledNodesMoveTheOthersAsFullPassesDo) {
  twin_blocks blocks(0.2);
  const std::vector<vec3> before = blocks.full.points();
  // Any value above 1.005 starts the loop. It ends once a pass gains at most 0.5 %, and the check
  // after it demands that this happens within ten passes.
  double ratio = 2;
  for (unsigned pass = 0; pass < 10 && ratio > 1.005; ++pass) {
    ratio = blocks.every.relocate_nodes(blocks.nodes, 1);
    EXPECT_EQ(blocks.unsettled.relocate_unsettled_nodes(blocks.nodes, 1), ratio);
    EXPECT_EQ(blocks.skipping.points(), blocks.full.points());
  }
  EXPECT_LE(ratio, 1.005);
  EXPECT_NE(blocks.skipping.points(), before);
  checked_worst_quality(blocks.skipping);
}

TEST(Smoothing, ANodeThatStayedIsNotTriedAgainForAChangeThatTheSmootherDidNotMake) {
  twin_blocks blocks(0);
  // This pass finds nothing to move in a regular block, and so settles every node.
  EXPECT_EQ(blocks.unsettled.relocate_unsettled_nodes(blocks.nodes, 1), 1);

  // A dent that the smoother has not made goes unseen.
  for (mixed_mesh* mesh : {&blocks.full, &blocks.skipping}) {
    mesh->set_node_position(block_node(3, 1, 1, 1), {1.3, 1, 1});
    // The node was moved from outside, so the stored qualities have to be renewed before a
    // smoother compares against them.
    update_qualities(*mesh, measured_elements::live);
  }
  EXPECT_GT(blocks.every.relocate_nodes(blocks.nodes, 1), 1);
  EXPECT_EQ(blocks.unsettled.relocate_unsettled_nodes(blocks.nodes, 1), 1);
}

/// Runs a pass on a shaken block, with one inner node held.
template <class Mesh>
void expect_pass_improves(shape kind, const auto& pass) {
  constexpr node_id held = block_node(4, 2, 2, 2);
  const plain_mesh block = make_block(kind, 4, 0.2);
  Mesh mesh;
  load_mesh(mesh, block);
  const mesh_promise promise = promise_of(mesh);
  const double before = checked_worst_quality(mesh);
  const root_context context;
  optimiser<Mesh> opt(mesh, context, {.use_sizes = true}, nullptr);
  opt.collect_fixed_nodes();
  // Set after the fixed nodes are collected, so the collection cannot drop it.
  opt.changed_nodes.set(held);

  // A limit of 0 lets the pass take nothing, which must leave every point as it was; no_id then
  // lifts the limit.
  EXPECT_EQ(pass(opt, 0), 1);
  EXPECT_EQ(mesh.points(), block.points);
  EXPECT_GT(pass(opt, no_id), 1);
  EXPECT_GT(checked_worst_quality(mesh), before);
  EXPECT_TRUE(is_valid_mesh(mesh, promise));
  for (node_id node : opt.changed_nodes.flagged_ids()) EXPECT_EQ(mesh.point(node), block.points[node]);
}

TEST(Smoothing, EveryPassRaisesTheWorstQualityAndLeavesHeldNodesAlone) {
  expect_pass_improves<tet_mesh>(shape::T4,
                                 [](auto& opt, id_type limit) { return relocate_worst_nodes(opt, limit, 1); });
  for (shape kind : all_shapes) {
    for (bool conformal : {true, false}) {
      SCOPED_TRACE(testing::Message() << table_of(kind).node_count << " nodes, conformal " << conformal);
      expect_pass_improves<mixed_mesh>(
          kind, [&](auto& opt, id_type limit) { return relocate_worst_nodes(opt, limit, 1, conformal); });
      expect_pass_improves<mixed_mesh>(
          kind, [&](auto& opt, id_type limit) { return smooth_nodes(opt, {.limit = limit}, 1, conformal); });
    }
  }
}

}  // namespace
}  // namespace quor::brickwork
