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
    for (unsigned pass = 1; pass <= 8; ++pass) all.push_back(tet_pass_plan(pass, elements, 1, {}).element_limit);
    return all;
  };
  EXPECT_EQ(limits(1000), (id_list{10, 20, 40, 80, 160, 320, 640, 1000}));
  EXPECT_EQ(limits(100), (id_list{8, 16, 24, 32, 40, 48, 64, 100}));
}

/// Needles round the axis from (0, 0, 20) to (0, 0, -20): one inner edge, and tetrahedra of quality 0.035 for a ring of
/// six, 0.033 for seven.
plain_mesh make_needles(unsigned n) { return make_spindle(n, 20); }

TEST(TetSchedule, TheSecondCallRescuesThePoorestTetrahedraWithTheLargestRing) {
  // Only the second call removes a ring of six. It takes tetrahedra of up to 0.01 times the pass, at most 0.05, and
  // wants each new one better than 1 + 1 / pass times the worst: removing the axis raises the quality 1.59 times. The
  // needles have quality 0.0088 at a height of 80, 0.035 at 20 and 0.059 at 12.
  struct rescue_case {
    unsigned pass;
    double height;
    unsigned tets;
  };
  for (const auto& [pass, height, tets] : {rescue_case{1, 80, 6}, rescue_case{2, 80, 8}, rescue_case{3, 20, 6},
                                           rescue_case{4, 20, 8}, rescue_case{10, 12, 6}}) {
    tet_bench bench(make_spindle(6, height));
    regularize_th4_passes(
        bench.opt,
        {.passes = pass, .relocate_worst = false, .insert_nodes = false, .collapse_edges = false, .first_pass = pass});
    EXPECT_EQ(inside_elements(bench.mesh).size(), tets) << pass << " " << height;
    EXPECT_TRUE(bench.is_sound());
  }
}

/// Whether a node from `first_new` on was ever held fixed when the run asked for interruption.
struct held_watch {
  static bool check(void* watch, double) {
    auto& self = *static_cast<held_watch*>(watch);
    for (node_id node = self.first_new; node < self.opt->mesh.node_count(); ++node)
      self.held = self.held || self.opt->changed_nodes.test(node);
    return self.held && self.interrupt;
  }
  const optimiser_th4* opt;
  node_id first_new;
  bool interrupt;  ///< As soon as a node is held.
  bool held = false;
};

TEST(TetSchedule, MovesTheNodesOfTheSecondCallAndHoldsThemForOneSubIteration) {
  // With sizes that make the axis one size long, only the second call splits it when lengths count; with an exponent
  // of 1 the first call does. Either splits it at its midpoint. An interruption does not leave the node held.
  plain_mesh given = make_needles(7);
  given.points[1].z = -10;
  const vec3 midpoint{0, 0, 5};
  struct split_case {
    double exponent;
    bool interrupt, rescued;
  };
  for (const auto& [exponent, interrupt, rescued] :
       {split_case{1, false, false}, split_case{0.6, false, true}, split_case{0.6, true, true}}) {
    tet_bench bench(given, {.size = 30});
    held_watch watch{.opt = nullptr, .first_new = bench.mesh.node_count(), .interrupt = interrupt};
    root_context context({.interrupt_hdl = &held_watch::check, .pass_thru = &watch});
    optimiser_th4 opt(bench.store, context);
    watch.opt = &opt;
    opt.budget = node_budget(1);
    regularize_th4_passes(opt, {.passes = 5,
                                .exponent = exponent,
                                .relocate_worst = false,
                                .collapse_edges = false,
                                .remove_edges = false,
                                .first_pass = 5});
    ASSERT_EQ(bench.mesh.node_count(), watch.first_new + 1) << exponent << interrupt;
    EXPECT_EQ(opt.context.stopped(), interrupt);
    const vec3 added = bench.mesh.point(watch.first_new);
    EXPECT_EQ(norm(added - midpoint) > 0.5, rescued) << exponent << interrupt;
    EXPECT_LT(std::hypot(added.x, added.y), 1e-9);
    EXPECT_EQ(watch.held, rescued) << exponent << interrupt;
    EXPECT_FALSE(opt.changed_nodes.test(watch.first_new));
    EXPECT_TRUE(bench.is_sound());
  }
}

TEST(TetSchedule, RefinesPoorTetrahedraWhoseNodesAreAllHard) {
  // In pass 1 no edge operator takes tetrahedra of quality 0.033, but the refinement takes those below 0.04.
  struct refinement_case {
    double height;
    bool hard_boundary;
    unsigned added;
  };
  for (const auto& [height, hard_boundary, added] :
       {refinement_case{20, true, 1}, refinement_case{20, false, 0}, refinement_case{10, true, 0}}) {
    tet_bench bench(make_spindle(7, height), {.size = 2 * height, .hard_boundary = hard_boundary});
    bench.opt.budget = node_budget(5);
    const id_type nodes = bench.mesh.node_count();
    regularize_th4_passes(bench.opt,
                          {.exponent = 0.6, .relocate_worst = false, .collapse_edges = false, .remove_edges = false});
    EXPECT_EQ(bench.mesh.node_count(), nodes + added) << height << hard_boundary;
    EXPECT_TRUE(bench.is_sound());
  }
}

TEST(TetSchedule, RefinesTheLongestEdgeOfTetrahedraThatTheSecondCallLeavesPoor) {
  // Halving the axis of needles of height 80 only doubles their quality of 0.0083, which the second call of pass 1
  // refuses; the refinement puts the node on the axis all the same, and holds it for the next sub-iteration. Needles
  // of height 60, of quality 0.011, are not taken at all.
  for (const auto& [height, added] : {std::pair(80.0, 1U), std::pair(60.0, 0U)}) {
    tet_bench bench(make_spindle(7, height), {.size = 2 * height, .hard_boundary = false});
    held_watch watch{.opt = nullptr, .first_new = bench.mesh.node_count(), .interrupt = false};
    root_context context({.interrupt_hdl = &held_watch::check, .pass_thru = &watch});
    optimiser_th4 opt(bench.store, context);
    watch.opt = &opt;
    opt.budget = node_budget(3);
    regularize_th4_passes(opt,
                          {.exponent = 0.6, .relocate_worst = false, .collapse_edges = false, .remove_edges = false});
    ASSERT_EQ(bench.mesh.node_count(), watch.first_new + added) << height;
    if (added != 0) {
      EXPECT_LT(norm(bench.mesh.point(watch.first_new)), 1e-9);
    }
    EXPECT_EQ(watch.held, added != 0) << height;
    EXPECT_TRUE(bench.is_sound());
  }
}

TEST(TetSchedule, RefinesTheGoodNeighboursOfTetrahedraThatTheSecondCallLeavesPoor) {
  // With one needle frozen, for the optimiser and for insertion, no operator and no node on the axis reaches the
  // others. From pass 4 on the second call takes them, and the refinement then puts nodes into their neighbours; in
  // pass 1 it takes none of them.
  for (const auto& [pass, added] : {std::pair(1U, 0U), std::pair(4U, 3U)}) {
    tet_bench bench(make_needles(7), {.size = 40, .hard_boundary = false});
    bit_vector frozen;
    frozen.set(3);
    bench.opt.outside_elements = &frozen;
    bench.store.frozen_tets = &frozen;
    bench.opt.budget = node_budget(3);
    const id_type nodes = bench.mesh.node_count();
    const tet needle = bench.mesh.element(3);
    regularize_th4_passes(
        bench.opt,
        {.passes = pass, .relocate_worst = false, .collapse_edges = false, .remove_edges = false, .first_pass = pass});
    EXPECT_EQ(bench.mesh.node_count(), nodes + added) << pass;
    EXPECT_TRUE(bench.mesh.is_live(3));
    EXPECT_EQ(bench.mesh.element(3), needle);
    EXPECT_TRUE(bench.is_sound());
  }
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
