/*
 * Compares walks through neighbour links with plain scans over all elements. A ball holds the
 * elements around a node, a shell those around an edge, and the walk also tells whether it is
 * closed, which fails on the hard boundary. Further tests cover the direction of rings, a walk
 * with private scratch memory, the visit of each edge from one owner, and a table of precomputed
 * balls.
 */
#include "mesh/walks.hpp"

#include <gmock/gmock.h>

#include "geometry/primitives.hpp"
#include "mesh/ball_table.hpp"
#include "mesh/element_sets.hpp"
#include "mesh/tet_edges.hpp"
#include "support/blocks.hpp"

namespace quor::brickwork {
namespace {

using testing::ElementsAreArray;
using testing::UnorderedElementsAreArray;

id_list scan(const auto& mesh, auto wanted) {
  id_list ids = all_ids(mesh.element_count());
  std::erase_if(ids, [&](element_id e) { return !wanted(mesh.element(e)); });
  return ids;
}

void expect_walks_to_match_scans(const auto& mesh) {
  id_list found;
  for (node_id a = 0; a < mesh.node_count(); ++a) {
    EXPECT_EQ(element_ball(mesh, a, found), !mesh.hard_input.is_hard_node(a));
    // Scans give ascending ids and walks their own order, so only the contents are compared.
    EXPECT_THAT(found, UnorderedElementsAreArray(scan(mesh, [&](const auto& e) { return has_node(e, a); })));
    for (node_id b = 0; b < mesh.node_count(); ++b) {
      const id_list expected = scan(mesh, [&](const auto& e) { return element_edge_index(e, a, b); });
      EXPECT_EQ(edge_shell(mesh, {a, b}, found), !expected.empty() && !mesh.hard_input.is_hard_edge({a, b}));
      EXPECT_THAT(found, UnorderedElementsAreArray(expected));
    }
  }
}

TEST(Walks, BallsAndShellsHoldWhatAScanFindsAndAreClosedInside) {
  tet_mesh tets;
  load_mesh(tets, make_block(shape::T4, 2));
  // This node has no element, so its ball is empty and not closed; making it hard lets the same
  // expectation hold for it.
  tets.hard_input.add_hard_node(tets.add_node({9, 9, 9}, 1));
  expect_walks_to_match_scans(tets);
  for (shape kind : {shape::T4, shape::P5, shape::W6, shape::H8}) {
    mixed_mesh mesh;
    load_mesh(mesh, make_block(kind, 2));
    expect_walks_to_match_scans(mesh);
  }
}

TEST(Walks, ARingTurnsClockwiseAndBothStoresTurnAlike) {
  tet_mesh mesh;
  mixed_mesh mixed;
  load_mesh(mesh, make_block(shape::T4, 2, 0.2));
  load_mesh(mixed, make_block(shape::T4, 2, 0.2));
  id_list shell, ring, mixed_shell;
  for (element_id start = 0; start < mesh.element_count(); ++start)
    for (const edge& e : edges_of(mesh.element(start))) {
      const bool closed = edge_shell_ring(mesh, e, shell, ring, start);
      // A closed ring has as many nodes as elements, and an open one has a node more at its end.
      // The modulo below therefore wraps only when closed: with six elements, the last sector
      // joins ring[5] to ring[0].
      ASSERT_EQ(ring.size(), shell.size() + (closed ? 0 : 1));
      EXPECT_EQ(shell.front(), start);
      for (std::size_t i = 0; i < shell.size(); ++i) {
        const tet sector{ring[i], ring[(i + 1) % ring.size()], e[1], e[0]};
        EXPECT_GT(volume(mesh.points(), sector), 0);
        const auto is_sector = [&](element_id t) { return std::ranges::is_permutation(mesh.element(t), sector); };
        // Only in a closed shell does element i have to lie between ring nodes i and i + 1; an
        // open one may hold its elements in another order.
        EXPECT_TRUE(closed ? is_sector(shell[i]) : std::ranges::any_of(shell, is_sector));
      }
      edge_shell(mixed, e, mixed_shell, start);
      EXPECT_EQ(mixed_shell, shell);
    }
}

TEST(Walks, AHashedBallLeavesTheStampsAlone) {
  tet_mesh mesh;
  load_mesh(mesh, make_block(shape::T4, 2));
  id_list stamped, hashed;
  private_walk scratch;
  for (node_id node = 0; node < mesh.node_count(); ++node) {
    const bool closed = element_ball(mesh, node, stamped);
    EXPECT_EQ(tet_ball_hashed(mesh, node, hashed, scratch), closed);
    EXPECT_EQ(hashed, stamped);
    // The block has 48 tetrahedra, so 1000 is no id a walk could mark itself. It stays marked only
    // if the hashed walk leaves the shared stamps alone.
    mesh.stamps().mark(1000);
    tet_ball_hashed(mesh, node, hashed, scratch);
    EXPECT_TRUE(mesh.stamps().is_marked(1000));
  }
}

TEST(TetEdges, EachEdgeComesOnceFromItsLowestTetrahedronUnlessThatIsOutside) {
  tet_mesh mesh;
  load_mesh(mesh, make_block(shape::T4, 3));
  edge_set all;
  insert_element_edges(mesh, all_ids(mesh.element_count()), all);
  mesh.set_tag(0, outside_tag);
  id_list shell;
  for_each_tet_edge(mesh, [&](const edge& e, element_id owner) {
    // Erasing succeeds once per edge, so a second visit to the same edge fails here.
    EXPECT_TRUE(all.erase(e));
    edge_shell(mesh, e, shell);
    EXPECT_EQ(std::ranges::min(shell), owner);
  });
  // Tetrahedron 0 is the lowest around each of its six edges. As it is outside, they are skipped
  // altogether and not passed on to the next tetrahedron.
  EXPECT_THAT(all, testing::SizeIs(6));
  for (const edge& e : edges_of(mesh.element(0))) EXPECT_TRUE(all.contains(e));
}

TEST(BallTable, HoldsTheLiveElementsFromTheFirstOnForTheListedNodesOnly) {
  mixed_mesh mesh;
  load_mesh(mesh, make_block(shape::H8, 2));
  const node_id centre = block_node(2, 1, 1, 1), corner = block_node(2, 2, 2, 2);
  id_list scratch;
  EXPECT_EQ(element_ball_cached(mesh, nullptr, centre, scratch).size(), 8U);
  // The corner lies on the boundary, where no closed ball exists, so without a table it gives
  // nothing; the table below does list its element 7.
  EXPECT_TRUE(element_ball_cached(mesh, nullptr, corner, scratch).empty());

  ball_table table;
  table.build(mesh, id_list{2});
  mesh.free_element(5);
  table.build(mesh, id_list{corner, centre, corner}, 1);
  // Element 0 lies before the first id given, 1, and 5 has been freed. The corner listed twice
  // still gets its element once, and node 2 from the earlier build is forgotten.
  EXPECT_THAT(table.ball(centre), ElementsAreArray({1, 2, 3, 4, 6, 7}));
  EXPECT_THAT(element_ball_cached(mesh, &table, corner, scratch), ElementsAreArray({7}));
  EXPECT_TRUE(table.ball(2).empty());
}

}  // namespace
}  // namespace quor::brickwork
