#include "optim/tet_schedule.hpp"

#include "edge_fixtures.hpp"
#include "optim/tet_refinement.hpp"

namespace quor::brickwork {
namespace {

/// A block spoilt by splitting edges and removing them at any cost.
struct poor_bench : tet_bench {
  poor_bench() : tet_bench(make_block(shape::T4, 4, 0.2)) {
    opt.budget = node_budget(30);
    id_list selected;
    optimise_worst_elements(opt, {}, {.split_above = 0}, selected, new_nodes);
    for (int pass = 0; pass < 3; ++pass) optimise_worst_elements(opt, {}, {.largest_ring = 6}, selected, new_nodes);
  }
};

TEST(TetRefinement, InsertsOneNodeOnALongestEdgeThatSeveralTetrahedraShare) {
  tet_bench bench(make_spindle(5, 2));
  bench.opt.budget = node_budget(9);
  id_list tets = all_ids(5);
  refine_long_edges_th4(bench.opt, tets, bench.new_nodes);
  ASSERT_EQ(bench.new_nodes.size(), 1U);
  EXPECT_LT(norm(bench.mesh.point(bench.new_nodes[0])), 1e-12);
  EXPECT_TRUE(tets.empty());
  EXPECT_EQ(bench.opt.budget.left(), 8U);
  EXPECT_TRUE(bench.is_sound());
}

TEST(TetRefinement, RefinesTheGoodNeighboursWithinTheBudget) {
  tet_bench bench(make_block(shape::T4, 3, 0.1));
  bench.opt.budget = node_budget(2);
  id_list tets{0, 80, 160};
  refine_long_edges_alt_th4(bench.opt, tets, 1.1, bench.new_nodes);
  EXPECT_TRUE(bench.new_nodes.empty());
  refine_long_edges_alt_th4(bench.opt, tets, 0, bench.new_nodes);
  EXPECT_EQ(bench.new_nodes.size(), 2U);
  EXPECT_TRUE(bench.is_sound());
}

TEST(TetSchedule, PassesTakeMoreAndMoreElements) {
  const auto limits = [](id_type elements) {
    id_list all;
    for (unsigned pass = 1; pass <= 8; ++pass) all.push_back(pass_plan(pass, elements, 0.01, 1, {}).element_limit);
    return all;
  };
  EXPECT_EQ(limits(1000), (id_list{10, 20, 40, 80, 160, 320, 640, 1000}));
  EXPECT_EQ(limits(100), (id_list{8, 16, 24, 32, 40, 48, 64, 100}));
}

TEST(TetSchedule, RaisesTheWorstQualityOfAPoorMesh) {
  for (id_type budget : {0U, node_budget::unlimited}) {
    poor_bench bench;
    ASSERT_LT(bench.worst_quality(), 0.03);
    optimiser_th4 opt(bench.store, bench.context, {.use_sizes = true, .corner_angles = true});
    opt.budget = node_budget(budget);
    regularize_th4_passes(opt, {.passes = 6, .exponent = 0.6});
    EXPECT_GT(bench.worst_quality(), 0.25);
    EXPECT_EQ(opt.budget.left(), budget);
    EXPECT_TRUE(bench.is_sound());
  }
}

TEST(TetSchedule, LeavesTheOwnersTetrahedraAndThoseOutsideTheDomainAlone) {
  for (bool owner_lists_nodes : {false, true}) {
    poor_bench bench;
    bit_vector frozen, frozen_nodes;
    std::vector<std::pair<element_id, std::array<vec3, 4>>> kept;
    for (element_id t = 0; t < bench.mesh.element_count(); t += 29) {
      if (!bench.mesh.is_live(t)) continue;
      kept.emplace_back(t, corners_of<4>(bench.mesh.points(), bench.mesh.element(t)));
      if (t % 2 == 0) {
        frozen.set(t);
        for (node_id node : bench.mesh.element(t)) frozen_nodes.set(node);
      } else {
        bench.mesh.set_tag(t, outside_tag);
      }
    }
    const auto before = bench.mesh.elements();
    bench.opt.outside_elements = &frozen;
    if (owner_lists_nodes) bench.opt.outside_nodes = &frozen_nodes;
    regularize_th4_passes(bench.opt, {.passes = 5, .insert_nodes = false});
    EXPECT_NE(bench.mesh.elements(), before);
    EXPECT_EQ(bench.opt.inside_element_count(), inside_elements(bench.mesh).size());
    for (const auto& [t, corners] : kept) {
      ASSERT_TRUE(bench.mesh.is_live(t));
      EXPECT_EQ(corners_of<4>(bench.mesh.points(), bench.mesh.element(t)), corners);
    }
  }
}

TEST(TetSchedule, RepairLeavesNoTetrahedronWithOnlyHardNodes) {
  for (const plain_mesh& given :
       {make_block(shape::T4, 1), plain_mesh{make_spindle(4, 1).points, {tet_record(1, 0, 2, 3)}}}) {
    tet_bench bench(given);
    bench.opt.budget = node_budget(node_budget::unlimited);
    regularize_th4_passes(bench.opt, {.collapse_edges = false, .remove_edges = false, .repair = true});
    for (const element& e : inside_elements(bench.mesh)) EXPECT_FALSE(bench.mesh.hard_input.all_hard(nodes_of(e)));
    EXPECT_TRUE(bench.is_sound());
  }
}

}  // namespace
}  // namespace quor::brickwork
