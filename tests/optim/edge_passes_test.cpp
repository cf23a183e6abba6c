/*
 * Covers the way from a mesh to a pass over many edges: the worst elements are selected, their
 * edges are listed as items, and the optimiser works through these in order. Changes made early in
 * a pass replace elements that later entries still name, so several tests look at what happens to
 * stale entries. Hard faces and edges, agreement with single calls, and random mixed meshes are
 * checked as well. Passes that split draw on a budget that has to be set beforehand.
 */
#include "optim/edge_passes.hpp"

#include "core/mersenne_twister.hpp"
#include "edge_fixtures.hpp"
#include "mesh/element_sets.hpp"
#include "optim/pyramid_operators.hpp"

namespace quor::brickwork {
namespace {

// Removal, collapse and split are all open, whatever the ring or the length.
constexpr edge_rules anything_goes{
    .largest_ring = edge_rules::any_ring, .collapse_below = edge_rules::endless, .split_above = 0};

TEST(Selection, TakesTheWorstByQualityThenIdAndSkipsTheExcluded) {
  mixed_bench bench(make_block(shape::T4, 3));
  std::vector<ranked_id> expected;
  for (element_id e = 0; e < bench.mesh.element_count(); ++e) {
    // The stored quality is overwritten, since selection goes by that value. Seven and ten share
    // no factor, so each of 0.0 to 0.9 returns every ten ids, and these ties have to be settled by
    // id.
    bench.mesh.set_quality(e, (e * 7 % 10) / 10.0);
    if (e % 3 == 0)
      bench.opt.excluded_elements.set(e);
    else if (bench.mesh.quality(e) <= 0.5)
      expected.emplace_back(bench.mesh.quality(e), e);
  }
  std::ranges::sort(expected);

  id_list selected;
  // A limit of 0 must give an empty list, and no_id is larger than any count, so it sets no limit.
  for (id_type limit : {0U, 1U, 7U, 25U, no_id}) {
    select_worst_elements(bench.opt, {.max_quality = 0.5, .limit = limit}, selected);
    ASSERT_EQ(selected.size(), std::min(limit, count_of(expected)));
    for (std::size_t k = 0; k < selected.size(); ++k) EXPECT_EQ(selected[k], expected[k].second);
  }
  select_worst_elements(bench.opt, {.first_shape = shape::P5}, selected);
  EXPECT_TRUE(selected.empty());
}

TEST(Selection, ListsEachInnerEdgeAndDiagonalOnceWorstFitFirst) {
  plain_mesh block = make_block(shape::H8, 2);
  const node_id centre = block_node(2, 1, 1, 1);
  // The edge below the centre shrinks to 0.4 and the one above it grows to 1.6.
  block.points[centre].z = 0.4;
  mixed_bench bench(block);
  std::vector<edge_item> items;
  collect_element_edges(bench.opt, all_ids(8), edge_choice::worst_fit_first, items);
  // Six edges meet at the centre, and each of the twelve inner faces has two diagonals, which
  // makes 30 although neighbouring cells share them.
  ASSERT_EQ(items.size(), 6 + 2 * 12U);
  EXPECT_EQ(element_edge(bench.mesh.element(0), items[0].local_edge), (edge{block_node(2, 1, 1, 0), centre}));

  collect_element_edges(bench.opt, id_list{7}, edge_choice::longest_only, items);
  ASSERT_EQ(items.size(), 1U);
  // This edge of 1.6 wins although a diagonal from the centre is about 1.89 long: longest_only
  // looks at edges and leaves diagonals out.
  EXPECT_EQ(element_edge(bench.mesh.element(7), items[0].local_edge), (edge{centre, block_node(2, 1, 1, 2)}));
}

TEST(EdgePasses, SplitTheLongestInnerEdgeAndDropWhatHasChanged) {
  plain_mesh block = make_block(shape::H8, 2);
  block.points[block_node(2, 1, 1, 1)].z = 0.8;
  mixed_bench bench(block);
  bench.opt.budget = node_budget(1);
  id_list elements{7, 0, 6};
  EXPECT_EQ(split_longest_edges(bench.opt, elements, true, bench.new_nodes).changes, 1U);
  // Elements 7 and 6 both had the edge that was split and are gone. Element 0 is untouched and
  // stays in the list, as the only node of the budget is spent.
  EXPECT_EQ(elements, id_list{0});
  // In each of the four upper hexahedra the new node lies on two faces and forms a pyramid with
  // each of the other four, 16 in all.
  EXPECT_EQ(bench.counts(), (shape_counts{.pyramids = 16, .hexes = 4}));
  EXPECT_TRUE(bench.is_sound());
}

TEST(EdgePasses, KeepInnerWallsAndHardEdgesOfAMixedMesh) {
  mixed_bench bench(make_block(shape::P5, 3, 0.1));
  const face wall{block_node(3, 1, 1, 1), block_node(3, 2, 1, 1), block_node(3, 2, 2, 1), block_node(3, 1, 2, 1)};
  const edge wire{block_node(3, 1, 1, 2), block_node(3, 2, 1, 2)};
  bench.mesh.hard_input.add_hard_face(wall);
  bench.mesh.hard_input.add_hard_edge(wire);
  // The workbench collected the fixed nodes when it was built, before the wall and the wire were
  // added, so they must be collected again.
  bench.opt.collect_fixed_nodes();
  bench.opt.budget = node_budget(100);
  id_list selected;
  for (int pass = 0; pass < 4; ++pass)
    EXPECT_GT(optimise_worst_elements(bench.opt, {}, anything_goes, selected, bench.new_nodes).changes, 0U);

  unsigned sides = 0;
  for (const element& e : inside_elements(bench.mesh))
    for (const face& f : faces_of(e)) sides += compare_tri_or_quad(f, wall) != 0 ? 1U : 0U;
  // The wall has to survive as one face of an element on either side, hence two.
  EXPECT_EQ(sides, 2U);
  EXPECT_TRUE(find_element_with_edge(bench.mesh, wire));
  EXPECT_TRUE(bench.is_sound());
}

TEST(EdgePasses, CollapseInATetrahedralPassAsEdgeByEdge) {
  // Whatever a pass keeps from one edge to the next, it must end where the edges taken one at a time end.
  for (const double exponent : {1.0, 0.6}) {
    const plain_mesh block = make_block(shape::T4, 5, 0.3);
    const edge_rules rules{.collapse_below = edge_rules::endless, .quality_factor = 0.2, .exponent = exponent};
    tet_bench pass(block), single(block);
    std::vector<edge_item> items;
    id_type changes = 0, single_changes = 0;
    for (int round = 0; round < 3; ++round) {
      collect_element_edges(pass.opt, all_ids(pass.mesh.element_count()), edge_choice::worst_fit_first, items);
      // The pass may change the list it is given, so the single calls work from a copy.
      const std::vector<edge_item> all_items = items;
      changes += optimise_edges(pass.opt, items, rules, pass.new_nodes).changes;

      // Starting a round lets is_recent tell which owners were replaced since; their items are
      // skipped here because the ids no longer stand for the same elements.
      single.mesh.begin_round();
      for (const edge_item& item : all_items)
        if (!single.mesh.is_recent(item.owner) && optimise_edge(single.opt, item, rules, single.new_nodes))
          ++single_changes;
    }

    // Without a fair number of collapses the comparison would hold trivially.
    EXPECT_GT(changes, 10U);
    EXPECT_EQ(changes, single_changes);
    // The items come from one mesh and are used on both, so ids must agree as well as shapes.
    ASSERT_EQ(pass.mesh.element_count(), single.mesh.element_count());
    for (element_id e = 0; e < pass.mesh.element_count(); ++e) {
      ASSERT_EQ(pass.mesh.is_live(e), single.mesh.is_live(e)) << "element " << e;
      if (pass.mesh.is_live(e)) {
        EXPECT_EQ(pass.mesh.element(e), single.mesh.element(e)) << "element " << e;
      }
    }
    EXPECT_TRUE(pass.is_sound());
  }
}

/// A shaken block whose cells are cut at random, so that many quadrangles meet two triangles.
plain_mesh make_patchwork(mersenne_twister& random) {
  plain_mesh block = make_block(shape::H8, 3, 0.2);
  // The old list is moved out first, so that the loop does not read the vector it appends to.
  for (const element& hex : std::exchange(block.elements, {})) {
    switch (random.next() % 4) {
      case 0: block.elements.push_back(hex); break;
      case 1: append(block.elements, hex_as_wedges(hex)); break;
      case 2: append(block.elements, hex_as_tets(hex)); break;
      default:
        // The centroid has to be added before the pyramids, which take the last point as their
        // apex.
        block.points.push_back(centroid(block.points, hex));
        append(block.elements, hex_as_pyramids(hex, count_of(block.points) - 1));
    }
  }
  return block;
}

TEST(EdgePasses, KeepAMixedMeshSoundWhateverTheyAreAllowed) {
  mersenne_twister random;
  for (unsigned run = 0; run < 24; ++run) {
    const bool conformal = run % 3 == 0;
    mixed_bench bench(conformal ? make_block(run % 2 == 0 ? shape::P5 : shape::W6, 3, 0.2) : make_patchwork(random));
    if (!conformal) bench.promise.boundary.reset();  // a wall quadrangle may become its two triangles
    bench.opt.budget = node_budget(40);
    id_type changes = 0;
    for (unsigned pass = 0; pass < 12; ++pass) {
      // The passes take turns: split first, then removal, then collapse, each with the other two
      // switched off.
      const edge_rules rules{.largest_ring = pass % 3 == 1 ? edge_rules::any_ring : 0,
                             .collapse_below = pass % 3 == 2 ? edge_rules::endless : 0,
                             .split_above = pass % 3 == 0 ? 0 : edge_rules::endless,
                             .quality_factor = 0.2,
                             .conformal = conformal};
      id_list elements = all_ids(bench.mesh.element_count());
      random.shuffle(elements);
      // A random quarter of the ids is tried, which may include ids of elements that are already
      // gone.
      elements.resize(elements.size() / 4);
      changes += optimise_element_edges(bench.opt, elements, rules, bench.new_nodes).changes;
      elements.resize(std::min<std::size_t>(elements.size(), 2));
      split_pyramids_pass(bench.opt, elements, conformal, bench.new_nodes);
      // Checked after each pass, so that a failure names the run and the pass that caused it.
      ASSERT_TRUE(bench.is_sound()) << "run " << run << ", pass " << pass;
    }
    EXPECT_GT(changes, 12U);
  }
}

}  // namespace
}  // namespace quor::brickwork
