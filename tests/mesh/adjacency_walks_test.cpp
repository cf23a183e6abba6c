/*
 * Checks walks through the face links of a mixed mesh. The first test compares the ball and shell
 * gathered round an edge with those found by scanning the elements, in blocks where split
 * quadrangles part tetrahedra from other shapes. The later ones take the ring of nodes round an
 * edge and try ring patterns on it until one gives a valid mesh of the same solid, or expect an
 * empty ring where the edge cannot be removed.
 */
#include "mesh/adjacency_walks.hpp"

#include <gmock/gmock.h>

#include "mesh/ring_patterns.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

/// A block of 3 x 3 x 3 cells in which those for which `is_cut` holds are tetrahedra.
plain_mesh block_with_tets(shape others, auto is_cut) {
  plain_mesh block = make_block(shape::H8, 3);
  // Moved out, so that `hex` stays valid while the block's own list is filled again.
  const std::vector<element> cells = std::exchange(block.elements, {});
  for (unsigned cell = 0; cell < cells.size(); ++cell) {
    const element& hex = cells[cell];
    if (is_cut(cell))
      append(block.elements, hex_as_tets(hex));
    else if (others == shape::P5) {
      block.points.push_back((block.points[hex[0]] + block.points[hex[6]]) / 2);
      append(block.elements, hex_as_pyramids(hex, count_of(block.points) - 1));
    } else
      append(block.elements, others == shape::W6 ? hex_as_wedges(hex) : std::vector{hex});
  }
  return block;
}

TEST(AdjacencyWalks, BallsAndShellsPassThroughSplitQuadrangles) {
  for (shape others : {shape::H8, shape::W6, shape::P5}) {
    mixed_mesh mesh;
    // Whole columns are cut, so that the triangles of wedges only meet wedges.
    load_mesh(mesh, block_with_tets(others, [](unsigned cell) { return cell % 9 == 4; }));
    edge_set edges;
    for (const element& record : mesh.elements())
      for (const edge& e : edges_of(record)) edges.insert(e);

    unsigned split_shells = 0;
    edge_neighbourhood around;
    for (const edge& stored : edges)
      for (const edge& e : {stored, reversed(stored)}) {
        // Filled by ascending id; the gathered ball has to match in that order, the shell in
        // whatever order.
        id_list ball, shell;
        for (element_id id = 0; id < mesh.element_count(); ++id) {
          if (has_node(mesh.element(id), e[0])) ball.push_back(id);
          // An element belongs to the shell even if the edge only crosses one of its quadrangles,
          // as where a hexahedron faces two tetrahedra.
          if (edge_or_diagonal_index(mesh.element(id), e[0], e[1])) shell.push_back(id);
        }
        around.gather(mesh, e, walk_links::face_adjacency);
        EXPECT_EQ(around.ball_a, ball);
        EXPECT_EQ(adjacency_ball(mesh, e[0], ball).closed, !mesh.hard_input.is_hard_node(e[0]));
        EXPECT_EQ(around.closed, !mesh.hard_input.is_hard_edge(e));
        if (around.closed || around.conforming) {
          EXPECT_THAT(around.shell, testing::UnorderedElementsAreArray(shell));
        }
        if (around.closed) {
          const auto tets =
              std::ranges::count_if(shell, [&](element_id id) { return node_count(mesh.element(id)) == 4; });
          EXPECT_EQ(around.conforming, tets == 0 || tets == std::ssize(shell));
          split_shells += around.conforming ? 0 : 1;
        }
      }
    // Four uprights and four wall diagonals on each of 3 levels, with four sides on each of 2
    // inner levels, make 32, doubled because each edge is taken both ways.
    EXPECT_EQ(split_shells, 2U * (12 + 8 + 12));  // The column's uprights, inner level sides and wall diagonals.
  }
}

/// Removes the edge that all the elements share, however they are listed, and expects the same solid.
void expect_ring_to_refill(const plain_mesh& given, const edge& e, std::size_t ring_size, bool joins_apexes) {
  mixed_mesh mesh;
  load_mesh(mesh, given);
  // Ascending ids are the first permutation, so the loop meets every order of the shell before it
  // wraps round: 24 orders for four elements.
  id_list shell = all_ids(mesh.element_count()), ring;
  do {
    const edge axis = adjacency_edge_ring(mesh, shell, e, ring);
    ASSERT_EQ(ring.size(), ring_size);
    EXPECT_EQ(axis != e, joins_apexes);
    const auto refills = [&](const ring_pattern& pattern) -> bool {
      return is_valid_mesh(mesh.points(), ring_configuration<element>(axis, ring, pattern).elements, promise_of(mesh));
    };
    EXPECT_TRUE(std::ranges::any_of(ring_quad_patterns(ring_size), refills));
  } while (std::ranges::next_permutation(shell).found);
}

//  5---0---2    seen from node 6, above the edge (0, 1); node 7 lies below it
//  |   |   |
//  4---1---3
const std::vector<vec3> two_squares{{0, 1, 0},   {0, -1, 0}, {2, 1, 0},   {2, -1, 0},
                                    {-2, -1, 0}, {-2, 1, 0}, {0.2, 0, 1}, {0.2, 0, -1}};
const element upper_right = pyramid_record(0, 1, 3, 2, 6), lower_right = pyramid_record(3, 1, 0, 2, 7);

// Axis and ring together hold the nodes of the solid. Two pyramids and two tetrahedra on edge (0,
// 1) have 7 nodes; with apexes 6 and 7 as the new axis, 5 are left for the ring, and 6 once four
// pyramids bring in node 5. Edge (1, 2) is a diagonal of the shared base and stays the axis
// itself.
TEST(AdjacencyEdgeRing, EachKindOfShellGivesARingThatRefillsIt) {
  expect_ring_to_refill(
      {two_squares, {tet_record(6, 2, 0, 1), tet_record(2, 7, 0, 1), tet_record(7, 4, 0, 1), tet_record(4, 6, 0, 1)}},
      {0, 1}, 4, false);
  expect_ring_to_refill({two_squares, {upper_right, lower_right}}, {1, 2}, 4, false);
  expect_ring_to_refill({two_squares, {upper_right, lower_right, tet_record(7, 4, 0, 1), tet_record(4, 6, 0, 1)}},
                        {0, 1}, 5, true);
  expect_ring_to_refill(
      {two_squares, {upper_right, lower_right, pyramid_record(5, 4, 1, 0, 6), pyramid_record(4, 5, 0, 1, 7)}}, {0, 1},
      6, true);
}

TEST(AdjacencyEdgeRing, ThereIsNoneAcrossAHardBaseOrRoundAnOpenShell) {
  mixed_mesh mesh;
  load_mesh(mesh, {two_squares, {upper_right, lower_right}});
  id_list ring;
  EXPECT_EQ(adjacency_edge_ring(mesh, id_list{0, 1}, {0, 1}, ring), (edge{0, 1}));
  EXPECT_TRUE(ring.empty());
  // The edge (1, 2) gave a ring of 4 in the test above; once the base that it crosses is hard, the
  // ring stays empty and the edge comes back unchanged.
  mesh.hard_input.add_hard_face({0, 1, 3, 2});
  EXPECT_EQ(adjacency_edge_ring(mesh, id_list{0, 1}, {1, 2}, ring), (edge{1, 2}));
  EXPECT_TRUE(ring.empty());
}

}  // namespace
}  // namespace quor::brickwork
