/*
 * Runs whole pattern passes over blocks of cells cut into tetrahedra, pyramids or wedges, and
 * checks what comes out: hexahedra rebuilt, walls and hard edges kept, switches and limits obeyed,
 * few allocations. Each pass goes through the bench, whose settings must be filled in before it
 * runs. Two further tests fix orders on which the result depends, that of the candidates of one
 * element and that in which the heap hands out equal gains.
 */
#include "hexdom/patterns/gain_heap.hpp"
#include "hexdom/patterns/pattern_fixtures.hpp"
#include "support/failing_heap.hpp"

namespace quor::brickwork {
namespace {

constexpr load_options hard_boundary{.hard_boundary = true};

// The angle sums are built from the mesh as it stands, so this comes after loading; from then on
// the passes have to keep them up to date.
void switch_criteria_on(pattern_bench& bench) {
  bench.opt.criteria.set_count_weights(0.6);
  bench.opt.criteria.angles.rebuild(bench.mesh.points(), bench.mesh.elements(), bench.mesh.tags());
}

TEST(PatternPass, RebuildsTheHexahedraOfACutBlock) {
  for (shape kind : {shape::T4, shape::P5, shape::W6})
    for (bool conformal : {false, true}) {
      if (conformal && kind != shape::P5) continue;  // The other cuts run through neighbouring cells.
      pattern_bench bench(make_block(kind, 3, 0.1));
      bench.promise.boundary = outer_faces_of(make_block(shape::H8, 3).elements);
      // The hard faces are read through the promise, so they must be added before the promise is
      // dropped for tetrahedra.
      bench.mesh.hard_input.add_hard_faces(*bench.promise.boundary);
      if (kind == shape::T4) bench.promise.boundary.reset();  // Greed leaves some cells unfinished.
      switch_criteria_on(bench);
      bench.settings.conformal = conformal;
      bench.run();
      // The block has 3 x 3 x 3 = 27 cells. Pyramids and wedges must give them all back,
      // tetrahedra a little over half.
      EXPECT_GE(bench.counts().hexes, kind == shape::T4 ? 14U : 27U);
      EXPECT_TRUE(bench.is_sound());
    }
}

TEST(PatternPass, KeepsWallsAndHardEdgesAndTheAngleSumsThroughAnySequenceOfPatterns) {
  constexpr unsigned n = 4;
  mersenne_twister random;
  for (shape kind : {shape::T4, shape::P5, shape::W6})
    for (bool conformal : {false, true}) {
      const plain_mesh block = renumbered(make_block(kind, n, 0.2), random);
      pattern_bench bench(block, hard_boundary);
      std::vector<face> walls;
      hard_entities<triangle> tet_side;
      bench.opt.tet_hard_input = &tet_side;
      // Every 17th element gives one of its faces, picked at random, as a wall. In a block of
      // tetrahedra, an edge of the element five places on becomes hard as well, in a store of its
      // own that the optimiser reaches by pointer.
      for (std::size_t i = 0; i < block.elements.size(); i += 17) {
        walls.push_back(element_face(block.elements[i], random.next() % face_count(block.elements[i])));
        if (kind == shape::T4) tet_side.add_hard_edge(element_edge(block.elements[i + 5], random.next() % 6));
      }
      bench.mesh.hard_input.add_hard_faces(walls);
      switch_criteria_on(bench);

      // Losses are taken too, so that the mesh is well stirred.
      bench.settings = {.conformal = conformal, .gain_threshold = 0.3, .operation_limit = 150};
      for (unsigned pass = 0; pass < 4; ++pass) {
        bench.run();
        ASSERT_TRUE(bench.is_sound());
      }

      const std::vector<element> elements = inside_elements(bench.mesh);
      // Guards against a test that passes because nothing happened; a conformal pass over
      // tetrahedra or wedges is allowed to change nothing.
      EXPECT_TRUE(elements.size() < block.elements.size() || (conformal && kind != shape::P5));
      for (const face& wall : walls)
        EXPECT_TRUE(std::ranges::any_of(elements, [&](const element& e) { return has_face(e, wall); }));
      for (const edge& hard : tet_side.edges())
        EXPECT_TRUE(std::ranges::any_of(
            elements, [&](const element& e) { return element_edge_index(e, hard[0], hard[1]).has_value(); }));

      id_list used = all_ids(bench.mesh.node_count());
      // Nodes that the merges have detached have no angles to compare, so they are dropped before
      // the sums kept through the passes are set against freshly built ones.
      bench.mesh.keep_attached_nodes(used);
      corner_angles<element> fresh;
      fresh.rebuild(bench.mesh.points(), bench.mesh.elements(), bench.mesh.tags());
      if (conformal) {
        EXPECT_NEAR(bench.opt.criteria.angles.min_angle_ratio(used).mean, fresh.min_angle_ratio(used).mean, 1e-4);
      }
    }
}

TEST(PatternPass, ObeysItsSwitchesThresholdAndLimit) {
  const auto run = [](const pattern_settings& settings) {
    pattern_bench bench(make_block(shape::P5, 2, 0.2), hard_boundary);
    bench.settings = settings;
    return bench.run();
  };
  const auto merges = [&](const pattern_settings& settings) { return run(settings).count(pattern::hex_around_node); };
  const double best = run({.transform_elements = false}).best_gain;

  // Eight cells of six pyramids each: a merge per cell, and each removes the node at the centre.
  // That is why forbidding removals alone brings the count to 0.
  EXPECT_EQ(merges({.transform_elements = false}), 8U);
  EXPECT_EQ(merges({.remove_nodes = false}), 0U);
  EXPECT_EQ(merges({.remove_nodes = false, .transform_elements = false}), 8U) << "the removals are all that is left";
  EXPECT_EQ(merges({.transform_elements = false, .operation_limit = 3}), 3U);
  EXPECT_EQ(run({.transform_elements = false, .operation_limit = 1}).best_gain, best) << "the best goes first";
  EXPECT_EQ(run({.operation_limit = 0}).best_gain, 0);
  // The threshold sits a hair below the best gain, then a hair above it; the other seven cells
  // gain less and fall out in both runs.
  EXPECT_EQ(merges({.transform_elements = false, .gain_threshold = best * 0.9999}), 1U);
  EXPECT_EQ(merges({.transform_elements = false, .gain_threshold = best * 1.0001}), 0U);
  EXPECT_EQ(pattern_bench(plain_mesh{}).run().best_gain, 0);
}

TEST(PatternPass, AllocatesNothingForACandidate) {
  pattern_bench bench(make_block(shape::T4, 8, 0.2), hard_boundary);
  switch_criteria_on(bench);
  bench.settings.conformal = false;
  std::size_t allocations = 0;
  {
    // Serves here to count requests. The bench is built before it and the expectations come after
    // its scope, so that the count covers the pass alone.
    const failing_heap heap(no_id);
    bench.run();
    allocations = heap.requests();
  }
  EXPECT_GT(bench.counts().hexes, 100U);
  // A cube takes at least five tetrahedra, so the 512 cells hold 2560 or more elements: fewer than
  // 200 requests rule out even one per element.
  EXPECT_LT(allocations, 200U);
}

TEST(PatternCandidates, ComeFromAPyramidTurnByTurnThenMergeByMerge) {
  // Of the six pyramids of a cell, each meets four others on its sides and the boundary on its base.
  pattern_bench bench(make_block(shape::P5, 1));
  candidate_list found;
  element_candidates(bench.mesh, 0, asking::near_change, found);
  std::vector<pattern> codes;
  for (const pattern_candidate& candidate : found) codes.push_back(candidate.code);
  std::vector<pattern> expected{pattern::split_pyramid};
  expected.insert(expected.end(), 4, pattern::turn_pyramid);
  expected.insert(expected.end(), 4, pattern::hex_of_pyramids);
  expected.push_back(pattern::hex_around_node);
  EXPECT_EQ(codes, expected);
}

TEST(PatternPass, TakesEqualGainsInTheOrderOfABinaryHeapOnTheGainAlone) {
  gain_heap heap;
  for (element_id anchor : {0U, 1U, 2U}) heap.push({1, 0, {anchor, pattern::pyramid_of_tets}});
  heap.push({0.5, 0, {3, pattern::pyramid_of_tets}});
  // Anchor 4 rises past 1 and 0, which leaves the heap as 4, 0, 2, 3, 1. Popping 4 puts 1 on top,
  // and its equals do not displace it. Popping 1 puts 3 on top, which sinks below 0; then 0, 2 and
  // 3 follow.
  heap.push({2, 0, {4, pattern::pyramid_of_tets}});
  id_list order;
  while (!heap.empty()) order.push_back(heap.pop().candidate.anchor);
  // A new entry rises only above smaller gains, and the last takes the place of the top and sinks only below greater
  // ones: equal gains need not come out in the order in which they went in.
  EXPECT_EQ(order, (id_list{4, 1, 0, 2, 3}));
}
}  // namespace
}  // namespace quor::brickwork
