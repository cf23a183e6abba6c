#include "mesh/ring_patterns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "core/id_lists.hpp"
#include "geometry/primitives.hpp"

namespace quor::brickwork {
namespace {

/// Each pattern must fill a regular double cone exactly, bring in just its own new edges, and differ from the others.
template <class Element>
void expect_distinct_fillings(unsigned size, std::span<const ring_pattern> patterns, std::size_t expected_count) {
  const double turn = 2 * std::numbers::pi / size;
  std::vector<vec3> points;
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
      for (const edge& side : edges_of(e))
        if (const auto [low, high] = sorted(side); high < size && high - low > 1 && high - low < size - 1)
          chords.insert({low, high});
    }
    for (const edge& e : filling.new_edges) listed.insert(sorted(e));
    EXPECT_NEAR(total, size * std::sin(turn) / 3, 1e-12);
    EXPECT_EQ(chords, listed);
    cuts.insert(chords);
  }
  EXPECT_EQ(cuts.size(), expected_count) << size;
}

TEST(RingPatterns, EveryPatternFillsItsRing) {
  const std::size_t triangulations[] = {0, 0, 0, 1, 2, 5, 14, 0, 0, 0},
                    quad_patterns[] = {0, 0, 0, 0, 1, 5, 18, 0, 9, 0};
  for (unsigned size = 2; size < 10; ++size) {
    expect_distinct_fillings<tet>(size, ring_triangulations(size), triangulations[size]);
    expect_distinct_fillings<element>(size, ring_quad_patterns(size), quad_patterns[size]);
  }
}

}  // namespace
}  // namespace quor::brickwork
