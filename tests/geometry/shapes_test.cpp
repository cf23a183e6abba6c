/*
 * Checks the tables that give each element shape its faces, edges, diagonals and node neighbours.
 * The first test compares them with literal digit strings, using elements whose node ids equal
 * their local numbers. The next three take elements with other ids and check that the tables agree
 * with one another, so they hold no expected lists. The last brings in the coordinates of
 * regular_solids() to check the turning sense of faces and corners by geometry.
 */
#include "geometry/shapes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "geometry/primitives.hpp"
#include "solids.hpp"

namespace quor::brickwork {
namespace {

// The ids start at 10 and the local numbers end at 7, so a lookup that mixes up the two cannot
// pass by chance.
constexpr std::array one_of_each{tet_record(13, 11, 12, 10), pyramid_record(14, 13, 11, 12, 10),
                                 wedge_record(15, 14, 13, 11, 12, 10), element{17, 16, 15, 14, 13, 11, 12, 10}};

bool runs_along(const face& f, const edge& e) { return std::ranges::count(sides_of(f), e) == 1; }

/// Lists of local numbers as digits, a space between lists: "123 203".
std::string digits(const auto& lists) {
  // One character per number, so this is readable for 0 to 9 only, which is enough for at most
  // eight local numbers.
  std::string text;
  for (const auto& list : lists) {
    if (!text.empty()) text += ' ';
    for (const auto n : list) text += static_cast<char>('0' + n);
  }
  return text;
}

// Faces, edges and node neighbours come back as node ids, the other lists as local numbers; with
// identity elements both print alike. In the tetrahedron, edge 0 is "12" and its faces are "03":
// face 0, "123", runs from 1 to 2, and face 3, "210", runs from 2 to 1.
TEST(Shapes, LocalNumbersAreThoseOfTheTables) {
  struct numbering {
    element identity;
    unsigned kind, edge_count;
    const char *faces, *edges_and_diagonals, *edge_faces, *node_faces, *node_neighbours;
  };
  // clang-format off
  const numbering shapes[] = {
      {tet_record(0, 1, 2, 3), 12, 6,
       "123 203 130 210", "12 20 01 30 31 32", "03 13 23 21 02 10", "123 023 013 012", "132 230 310 012"},
      {pyramid_record(0, 1, 2, 3, 4), 14, 8,
       "041 142 243 340 0123", "04 14 24 34 01 12 23 30 02 13", "03 10 21 32 40 41 42 43", "304 014 124 234 0123",
       "134 204 314 024 0123"},
      {wedge_record(0, 1, 2, 3, 4, 5), 17, 9,
       "012 354 2145 0253 1034", "03 14 25 12 20 01 45 53 34 24 15 05 23 13 04", "43 24 32 02 03 04 21 31 41",
       "034 042 023 134 142 123", "123 204 015 540 351 432"},
      {element{0, 1, 2, 3, 4, 5, 6, 7}, 20, 12,
       "0374 1562 0451 3267 0123 4765",
       "01 12 23 30 45 56 67 74 04 15 26 37 07 34 16 52 05 41 36 27 02 13 46 75",
       "42 41 43 40 25 15 35 05 20 12 31 03", "024 124 134 034 025 125 135 035", "134 205 316 027 750 461 572 643"},
  };
  // clang-format on
  for (const numbering& expected : shapes) {
    const element& e = expected.identity;
    std::vector<id_span> faces;
    // The spans collected below refer to the nodes of these faces, so the list has to outlive
    // them.
    const auto face_list = faces_of(e);
    for (const face& f : face_list) faces.push_back(nodes_of(f));
    std::vector<edge> edges;
    // The numbering continues from the edges into the diagonals: a wedge has edges 0 to 8 and
    // diagonals 9 to 14.
    for (unsigned k = 0; k < edge_and_diagonal_count(e); ++k) edges.push_back(element_edge(e, k));
    std::vector<local_pair> beside;
    for (unsigned k = 0; k < edge_count(e); ++k) beside.push_back(edge_faces(e, k));
    std::vector<local_list> at_node;
    std::vector<static_vector<node_id, 4>> joined;
    for (unsigned k = 0; k < node_count(e); ++k) {
      at_node.push_back(node_faces(e, k));
      joined.push_back(node_neighbours(e, k));
    }
    SCOPED_TRACE(expected.kind);
    EXPECT_EQ(table_of(e).kind, expected.kind);
    EXPECT_EQ(edge_count(e), expected.edge_count);
    EXPECT_EQ(digits(faces), expected.faces);
    EXPECT_EQ(digits(edges), expected.edges_and_diagonals);
    EXPECT_EQ(digits(beside), expected.edge_faces);
    EXPECT_EQ(digits(at_node), expected.node_faces);
    EXPECT_EQ(digits(joined), expected.node_neighbours);
  }

  // An ordered pair of corners gives the other two, and swapping the pair swaps the result: (0, 1)
  // gives 2 3, and (1, 0) gives 3 2.
  std::vector<local_pair> others;
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 4; ++j)
      if (i != j) others.push_back(tet_edge_positions(i, j));
  EXPECT_EQ(digits(others), "23 31 12 32 03 20 13 30 01 21 02 10");
}

TEST(Shapes, EachEdgeHasOneFaceAlongItAndOneAgainstIt) {
  for (const element& e : one_of_each)
    for (unsigned k = 0; k < edge_count(e); ++k) {
      const auto [along, against] = edge_faces(e, k);
      EXPECT_TRUE(runs_along(element_face(e, along), element_edge(e, k)));
      EXPECT_TRUE(runs_along(element_face(e, against), reversed(element_edge(e, k))));
    }
}

TEST(Shapes, DiagonalsFollowTheQuadranglesAndAreNoEdges) {
  for (const element& e : one_of_each) {
    // Diagonals are numbered after the edges, two for each quadrangle in face order. Face 0 of the
    // hexahedron is 0374 in local numbers, so (7, 0) must give 12 and (3, 4) must give 13. The
    // table holds the first as 07, so the lookup has to ignore direction.
    unsigned k = edge_count(e);
    for (const face& f : faces_of(e)) {
      if (is_triangle(f)) continue;
      const auto [a, b, c, d] = f;
      EXPECT_EQ(edge_or_diagonal_index(e, c, a), k++);
      EXPECT_EQ(edge_or_diagonal_index(e, b, d), k++);
      EXPECT_FALSE(element_edge_index(e, a, c));
    }
    EXPECT_EQ(k, edge_and_diagonal_count(e));
  }
}

TEST(Shapes, NodeTablesAgreeWithFacesAndEdges) {
  for (const element& e : one_of_each)
    for (unsigned k = 0; k < node_count(e); ++k) {
      for (unsigned f = 0; f < face_count(e); ++f)
        EXPECT_EQ(std::ranges::count(node_faces(e, k), f), has_node(element_face(e, f), e[k]));
      // This includes the node itself, which must be neither its own neighbour nor the end of an
      // edge to itself.
      for (node_id other : nodes_of(e))
        EXPECT_EQ(std::ranges::count(node_neighbours(e, k), other), element_edge_index(e, e[k], other).has_value());
    }
}

TEST(Shapes, FacesTurnCounterClockwiseSeenFromInsideAndCornersArePositive) {
  for (const sample_solid& solid : regular_solids()) {
    const element& e = solid.nodes;
    const vec3 centre = centroid(solid.points, nodes_of(e));
    // The normal at a face has to point towards the centroid, that is, into the element.
    for (const face& f : faces_of(e)) EXPECT_GT(dot(face_normal(solid.points, f), centre - solid.points[f[0]]), 0);
    // The apex of the pyramid has four neighbours, which form no single tetrahedron with it, so it
    // is passed over.
    for (unsigned k = 0; k < node_count(e); ++k)
      if (const auto next = node_neighbours(e, k); next.size() == 3) {
        EXPECT_GT(tet_volume6(solid.points, tet{next[0], next[1], next[2], e[k]}), 0) << k;
      }
  }
}

}  // namespace
}  // namespace quor::brickwork
