// Lengths measured against the sizes wanted at the nodes. A size of 0 or less means that the node has none.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "geometry/shapes.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

/// The edge length wanted around each node, indexed by node id.
using size_span = std::span<const double>;

struct sized_point {
  vec3 position;
  double size = 0;
};

/// The average of a size that varies geometrically from `a` to `b`; the smaller of the two when that is 0 or less.
inline double log_mean_size(double a, double b) {
  const double low = std::min(a, b), high = std::max(a, b);
  if (low <= 0) return low;
  // Closer sizes take the series, in which equal ones give exactly their size.
  constexpr double series_reach = 0.1;
  const double x = (high - low) / low;
  if (x >= series_reach) return low * x / std::log(1 + x);
  return low * (1 + x * (0.5 - x * (1.0 / 12 - x * (1.0 / 24 - 19 * x / 720))));
}

enum class length_form {
  plain,   ///< Length over size: 1 for an edge of the wanted length, 0 when an end has no size.
  folded,  ///< The smaller of that ratio and its inverse: a conformity in [0, 1].
};

inline double metric_length_ratio(const vec3& p, const vec3& q, double size_p, double size_q,
                                  length_form form = length_form::plain) {
  const double length = distance(p, q), size = log_mean_size(size_p, size_q);
  if (!(size > 0)) return 0;
  return form == length_form::folded && length > size ? size / length : length / size;
}

/// How well a metric length fits: 1 for the wanted length, down to 0 for one too short or too long. The inverse of the
/// rounded length, which need not be size over length to the last bit.
constexpr double folded_length(double length) { return length <= 1 ? length : 1 / length; }

inline double metric_edge_length(size_span sizes, point_span points, node_id a, node_id b,
                                 length_form form = length_form::plain) {
  return metric_length_ratio(points[a], points[b], sizes[a], sizes[b], form);
}

struct length_stats {
  double min, mean, max;
};

/// Of no edges: the largest double, not a number, and the lowest double.
length_stats metric_length_stats(size_span sizes, point_span points, std::span<const edge> edges,
                                 length_form form = length_form::plain);

/// The point at `fraction` of the metric length from `a` to `b`, with its size. When an end has no size: the point at
/// that fraction of the plain length, with none.
sized_point size_progression_point(size_span sizes, point_span points, node_id a, node_id b, double fraction);

}  // namespace quor::brickwork
