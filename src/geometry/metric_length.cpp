#include "geometry/metric_length.hpp"

#include <limits>

namespace quor::brickwork {
namespace {

/// (ratio^s - 1) / (ratio - 1), by its series where that would cancel.
double geometric_fraction(double ratio, double s) {
  constexpr double series_reach = 0.001;  // of the ratio from 1
  const double d = ratio - 1;
  if (ratio >= 1 - series_reach && ratio <= 1 + series_reach)
    return s * (1 + (s - 1) * d / 2 + (s - 1) * (s - 2) * d * d / 6 + (s - 1) * (s - 2) * (s - 3) * d * d * d / 24);
  return (std::pow(ratio, s) - 1) / d;
}

}  // namespace

length_stats metric_length_stats(size_span sizes, point_span points, std::span<const edge> edges, length_form form) {
  using limits = std::numeric_limits<double>;
  length_stats stats{limits::max(), 0, limits::lowest()};
  double sum = 0;
  for (const auto& [a, b] : edges) {
    const double length = metric_edge_length(sizes, points, a, b, form);
    stats.min = std::min(stats.min, length);
    stats.max = std::max(stats.max, length);
    sum += length;
  }
  // Over no edges, 0 / 0.
  stats.mean = sum / static_cast<double>(edges.size());
  return stats;
}

sized_point size_progression_point(size_span sizes, point_span points, node_id a, node_id b, double fraction) {
  // Without both sizes there is no progression, and the point would be an end or not a number.
  if (!(sizes[a] > 0 && sizes[b] > 0)) return {points[a] + fraction * (points[b] - points[a]), 0};
  double t = geometric_fraction(sizes[b] / sizes[a], fraction);
  if (fraction >= 0 && fraction <= 1) t = std::clamp(t, 0.0, 1.0);
  return {points[a] + t * (points[b] - points[a]), sizes[a] + t * (sizes[b] - sizes[a])};
}

}  // namespace quor::brickwork
