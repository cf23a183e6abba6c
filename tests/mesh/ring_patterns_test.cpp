/*
 * Checks the tables of patterns that fill the ring of nodes around an edge with tetrahedra, or
 * with pyramids and tetrahedra. A pattern lists faces by ring position; ring_configuration joins
 * every face to both ends of the axis and reports the new edges. The tests pin the order of the
 * tables, the node order of the elements, and that each pattern fills its ring without gaps or
 * repeats.
 */
#include "mesh/ring_patterns.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "core/id_lists.hpp"
#include "geometry/primitives.hpp"

namespace quor::brickwork {
namespace {

/// Each pattern must fill a regular double cone exactly, bring in just its own new edges, and differ from the others.
template <class Element>
void expect_distinct_fillings(unsigned size, std::span<const ring_pattern> patterns, std::size_t expected_count) {
  const double turn = 2 * std::numbers::pi / size;
  std::vector<vec3> points;
  // The minus sign makes the ring run clockwise seen from the first axis node at z = 1. Run the
  // other way, the elements would have negative volume.
  for (unsigned k = 0; k < size; ++k) points.push_back({std::cos(k * turn), -std::sin(k * turn), 0});
  points.insert(points.end(), {{0, 0, 1}, {0, 0, -1}});
  const auto sorted = [](const edge& e) { return std::min(e, reversed(e)); };

  std::set<std::set<edge>> cuts;
  for (const ring_pattern& pattern : patterns) {
    const auto filling = ring_configuration<Element>({size, size + 1}, all_ids(size), pattern);
    double total = 0;
    std::set<edge> chords, listed;
    for (const Element& e : filling.elements) {
      EXPECT_GT(volume(points, e), 0);
      total += volume(points, e);
      // A chord joins two ring nodes that are not neighbours. With size 4, {0, 2} differs by 2 and
      // counts, while {0, 3} differs by size - 1 and is the side that closes the ring. Edges to
      // the axis drop out because their higher node is size or more.
      for (const edge& side : edges_of(e))
        if (const auto [low, high] = sorted(side); high < size && high - low > 1 && high - low < size - 1)
          chords.insert({low, high});
    }
    for (const edge& e : filling.new_edges) listed.insert(sorted(e));
    // The ring has the area size * sin(turn) / 2, and the two cones have the joint height 2, so
    // the volume is that area times 2 / 3. With every element positive, a matching total rules out
    // a missing piece.
    EXPECT_NEAR(total, size * std::sin(turn) / 3, 1e-12);
    EXPECT_EQ(chords, listed);
    cuts.insert(chords);
  }
  // Patterns with the same chords fall together in the set, so a duplicate makes it smaller than
  // expected.
  EXPECT_EQ(cuts.size(), expected_count) << size;
}

/// A pattern as digits: its faces, then after a slash its inner edges ("0123 403 / 03").
std::string digits(const ring_pattern& pattern) {
  std::string text;
  const auto append = [&](const auto& positions) {
    text += ' ';
    // One character per position is enough, as the rings in the tables have at most 8 nodes.
    for (const auto k : positions) text += static_cast<char>('0' + k);
  };
  for (const local_list& f : pattern.faces) append(f);
  text += " /";
  for (const local_pair& e : pattern.inner_edges) append(e);
  return text.substr(1);
}

// The operators try the patterns in this order, and build the elements of each in the order of its faces.
TEST(RingPatterns, TablesKeepTheirOrder) {
  struct table_case {
    std::span<const ring_pattern> (*table)(std::size_t);
    std::size_t ring_size;
    std::vector<std::string> patterns;
  };
  const table_case cases[] = {
      {ring_triangulations, 3, {"012 /"}},
      {ring_triangulations, 4, {"012 023 / 02", "013 123 / 13"}},
      {ring_triangulations,
       5,
       {"012 023 034 / 02 03", "012 024 234 / 02 24", "123 013 034 / 13 03", "123 134 014 / 13 14",
        "234 124 014 / 24 14"}},
      {ring_triangulations,
       6,
       {"012 023 034 045 / 02 03 04", "012 024 234 045 / 02 24 04", "012 025 245 234 / 20 24 25",
        "012 023 035 345 / 20 03 35", "012 025 235 345 / 02 25 53", "123 134 145 150 / 13 14 15",
        "123 135 345 150 / 13 35 51", "123 013 035 345 / 31 30 35", "123 134 140 045 / 04 41 13",
        "123 013 034 045 / 40 03 31", "234 124 014 045 / 40 41 42", "234 241 145 150 / 51 14 42",
        "234 245 251 150 / 15 52 24", "534 523 512 501 / 51 52 53"}},
      {ring_quad_patterns, 4, {"0123 /"}},
      {ring_quad_patterns, 5, {"0123 403 / 03", "1234 014 / 14", "2340 120 / 20", "3401 231 / 31", "4012 342 / 42"}},
      {ring_quad_patterns,
       6,
       {"0123 3450 / 03", "0123 345 503 / 03 35", "0123 340 045 / 03 40", "3450 012 230 / 03 02",
        "3450 013 312 / 03 13", "1234 4501 / 14", "1234 450 014 / 14 40", "1234 451 150 / 14 51",
        "4501 123 341 / 14 13", "4501 124 423 / 14 24", "2345 5012 / 25", "2345 501 125 / 25 51",
        "2345 502 201 / 25 02", "5012 234 452 / 25 24", "5012 235 534 / 25 35", "0134 123 450 / 13 40",
        "1245 234 501 / 24 51", "2350 345 012 / 35 02"}},
      {ring_quad_patterns,
       8,
       {"0123 3670 6345 / 03 63", "0123 3450 0567 / 03 05", "0123 3470 7456 / 03 47", "1234 4701 7456 / 14 74",
        "1234 4561 1670 / 14 16", "1234 4501 0567 / 14 50", "2345 5012 0567 / 25 05", "2345 5672 2701 / 25 27",
        "2345 5612 1670 / 25 61"}},
  };
  for (const auto& [table, ring_size, patterns] : cases) {
    std::vector<std::string> found;
    for (const ring_pattern& pattern : table(ring_size)) found.push_back(digits(pattern));
    // Comparing text also fixes the first node of each face and the direction of each inner edge,
    // which the filling check ignores because it sorts its edges.
    EXPECT_EQ(found, patterns) << ring_size;
  }
}

TEST(RingPatterns, ElementsTakeTheNodesOfTheirFaceInOrder) {
  using testing::ElementsAre;
  const id_list ring{10, 11, 12, 13, 14};
  const edge axis{20, 21};
  const auto tets = ring_configuration<tet>(axis, id_span(ring).first(4), ring_triangulations(4)[1]);
  // Pattern 1 is "013 123 / 13": face 013 picks ring nodes 10, 11, 13. It joins 20 in that order
  // and 21 in reverse, so that both tetrahedra have positive volume.
  EXPECT_THAT(tets.elements,
              ElementsAre(tet{10, 11, 13, 20}, tet{13, 11, 10, 21}, tet{11, 12, 13, 20}, tet{13, 12, 11, 21}));
  EXPECT_THAT(tets.new_edges, ElementsAre(edge{11, 13}));

  const auto mixed = ring_configuration<element>(axis, ring, ring_quad_patterns(5)[0]);
  // Face 0123 becomes two pyramids and 403 two tetrahedra. The pyramid bases run the opposite way
  // to the tetrahedron faces: reversed towards 20, forward towards 21.
  EXPECT_THAT(mixed.elements, ElementsAre(pyramid_record(12, 11, 10, 13, 20), pyramid_record(10, 11, 12, 13, 21),
                                          tet_record(14, 10, 13, 20), tet_record(13, 10, 14, 21)));
  EXPECT_THAT(mixed.new_edges, ElementsAre(edge{10, 13}));
}

TEST(RingPatterns, EveryPatternFillsItsRing) {
  // Indexed by ring size. A zero means that the table must come back empty for that size, as the
  // quadrangle patterns do for 7 although they exist for 6 and 8.
  const std::size_t triangulations[] = {0, 0, 0, 1, 2, 5, 14, 0, 0, 0},
                    quad_patterns[] = {0, 0, 0, 0, 1, 5, 18, 0, 9, 0};
  for (unsigned size = 2; size < 10; ++size) {
    expect_distinct_fillings<tet>(size, ring_triangulations(size), triangulations[size]);
    expect_distinct_fillings<element>(size, ring_quad_patterns(size), quad_patterns[size]);
  }
}

}  // namespace
}  // namespace quor::brickwork
