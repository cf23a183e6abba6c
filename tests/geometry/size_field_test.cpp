// Metric lengths and size gradation.
#include <gmock/gmock.h>

#include <cfloat>

#include "geometry/halving_search.hpp"
#include "geometry/metric_length.hpp"
#include "geometry/size_gradation.hpp"

namespace quor::brickwork {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;

TEST(MetricLength, TheLogarithmicMeanIsExactForEqualSizesAndAccurateOnBothSidesOfItsSeries) {
  EXPECT_EQ(log_mean_size(2, 2), 2);
  EXPECT_EQ(log_mean_size(3, -1), -1);
  for (double high : {1.05, 1.0999, 1.1001, 50.0})
    EXPECT_NEAR(log_mean_size(high, 1), (high - 1) / std::log(high), 2e-7) << high;
}

TEST(MetricLength, FoldsLongEdgesAndGivesZeroWithoutASize) {
  const std::vector<vec3> points{{0, 0, 0}, {2, 0, 0}, {0, 0.25, 0}, {0, 0, 1}};
  const std::vector<double> sizes{1, 1, 1, 0};
  const std::vector<edge> edges{{0, 1}, {0, 2}};
  EXPECT_THAT(metric_length_stats(sizes, points, edges), testing::FieldsAre(0.25, 1.125, 2));
  EXPECT_THAT(metric_length_stats(sizes, points, edges, length_form::folded), testing::FieldsAre(0.25, 0.375, 0.5));
  EXPECT_THAT(metric_length_stats(sizes, points, {}), testing::FieldsAre(DBL_MAX, testing::IsNan(), -DBL_MAX));
  for (length_form form : {length_form::plain, length_form::folded})
    EXPECT_EQ(metric_edge_length(sizes, points, 0, 3, form), 0);

  // A long edge folds to size over length, 0.3 / 3, which is a little less than the inverse of the rounded ratio.
  const std::vector<vec3> long_edge{{0, 0, 0}, {3, 0, 0}};
  const std::vector<double> small_sizes{0.3, 0.3};
  const double folded = metric_edge_length(small_sizes, long_edge, 0, 1, length_form::folded);
  EXPECT_EQ(folded, 0.3 / 3);
  EXPECT_LT(folded, folded_length(metric_edge_length(small_sizes, long_edge, 0, 1)));
}

TEST(MetricLength, TheProgressionPointDividesTheMetricLengthAsAsked) {
  const std::vector<vec3> points{{1, 0, 0}, {4, 0, 0}};
  for (double far_size : {1.0, 1.0009, 4.0, 0.1}) {
    const std::vector<double> sizes{1, far_size};
    const sized_point cut = size_progression_point(sizes, points, 0, 1, 0.3);
    EXPECT_NEAR(cut.size, std::pow(far_size, 0.3), 1e-12);
    EXPECT_NEAR(metric_length_ratio(points[0], cut.position, 1, cut.size),
                0.3 * metric_edge_length(sizes, points, 0, 1), 1e-9);
  }
  const sized_point unsized = size_progression_point(std::vector{0.0, 1.0}, points, 0, 1, 0.5);
  EXPECT_EQ(unsized.position, midpoint(points[0], points[1]));
  EXPECT_EQ(unsized.size, 0);
}

TEST(HalvingSearch, FindsAPeakInsideTheBracketOrAtEitherEnd) {
  for (double peak : {-1.0, 0.02, 0.37, 0.5, 0.81, 2.0}) {
    const auto hill = [peak](double x) { return -(x - peak) * (x - peak); };
    const search_sample best =
        halving_search(hill, bracket_maximum(hill, {0, 1.0 / 6, 6}, 1), {.value = 0, .interval = 1e-6});
    EXPECT_NEAR(best.at, std::clamp(peak, 0.0, 1.0), 1e-6);
    EXPECT_EQ(best.value, hill(best.at));
  }
}

/// Grades nodes one unit apart on a line. Their global ids are one more than their local ones.
std::vector<double> graded_line(std::vector<double> sizes, const id_list& free_nodes, double limit, id_type changes) {
  std::vector<vec3> points(1);
  std::vector<edge> edges;
  id_list global_ids;
  for (node_id k = 0; k < sizes.size(); ++k) {
    points.push_back({1.0 * k, 0, 0});
    global_ids.push_back(k + 1);
    if (k > 0) edges.push_back({k - 1, k});
  }
  bit_vector free;
  for (node_id node : free_nodes) free.set(node);
  sizes.insert(sizes.begin(), -1);
  EXPECT_EQ(grade_node_sizes(points, {node_graph_csr(edges), global_ids, free}, limit, sizes), changes);
  return {sizes.begin() + 1, sizes.end()};
}

TEST(SizeGradation, TheGrowthRateIsThatOfAGeometricProgression) {
  constexpr double unbounded = std::numeric_limits<double>::max();
  EXPECT_NEAR(growth_rate(1, 4, 3 / std::log(2)), 1, 1e-12);
  EXPECT_EQ(growth_rate(2, 2, 0), 0);
  for (const auto& [a, b, length] : {std::array{1.0, 2.0, 0.0}, {0.0, 1.0, 1.0}, {1.0, 1e6, 1.0}})
    EXPECT_EQ(growth_rate(a, b, length), unbounded);
}

TEST(SizeGradation, OnlyOneEndOfAFreeEdgeMovesAndJustFarEnough) {
  EXPECT_THAT(graded_line({1, 10}, {0, 1}, 0.2, 1), ElementsAre(DoubleNear(10 - std::log(1.2), 1e-12), 10));
  EXPECT_THAT(graded_line({1, 10}, {0, 1}, std::numeric_limits<double>::max(), 0), ElementsAre(1, 10));
}

TEST(SizeGradation, EdgesOfEqualGrowthComeInTheOrderOfTheHeap) {
  // After node 0 has grown, (1, 2) and (2, 1) are the steepest and equally steep. A heap ordered by growth alone
  // yields the later entry, so node 2 grows where node 1 would otherwise have shrunk.
  EXPECT_THAT(graded_line({1, 10, 3}, {0, 1, 2}, 0.2, 2),
              ElementsAre(DoubleNear(10 - std::log(1.2), 1e-12), 10, DoubleNear(10 - std::log(1.2), 1e-12)));
}

TEST(SizeGradation, AFixedSmallSizeSpreadsAlongTheFreeNodes) {
  const std::vector<double> sizes = graded_line({1, 3, 3, 3, 3, 3, 3}, {1, 2, 3, 4, 5, 6}, 0.5, 4);
  for (unsigned k = 0; k < sizes.size(); ++k) EXPECT_NEAR(sizes[k], std::min(3.0, 1 + k * std::log(1.5)), 0.01) << k;
}

TEST(SizeGradation, FixedNeighboursHoldANodeBack) {
  // Between two that it cannot both suit, it takes the middle.
  EXPECT_THAT(graded_line({1, 4.9, 5}, {1}, 0.2, 1), ElementsAre(1, DoubleNear(3, 0.01), 5));
  // Content with its fixed neighbour, it leaves the change to the free one.
  EXPECT_THAT(graded_line({1, 1, 10}, {1, 2}, 0.2, 1), ElementsAre(1, 1, DoubleNear(1 + std::log(1.2), 1e-12)));
}

}  // namespace
}  // namespace quor::brickwork
