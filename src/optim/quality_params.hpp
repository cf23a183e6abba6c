// The value of a configuration blends its worst shape with the worst fit of its edges to the sizes.
#pragma once

#include <algorithm>
#include <cmath>

#include "geometry/metric_length.hpp"
#include "kernel/segment_walker.hpp"

namespace quor::brickwork {

struct quality_params {
  /// Weighs shape (1) against fit (0). From 1 on, lengths play no part.
  double shape_exponent = 0.6;
  /// When given, lengths are measured through this walker's mesh and not from the sizes at their ends.
  segment_walker* background_lengths = nullptr;

  bool weighs_lengths() const { return shape_exponent < 1; }

  /// quality^p x fit^(1 - p).
  double blend(double quality, double fit) const {
    if (!weighs_lengths()) return quality;
    return fit > 0 ? std::pow(quality / fit, shape_exponent) * fit : 0;
  }

  /// 0 when an end has no size.
  double metric_length(const auto& mesh, node_id a, node_id b) const {
    if (background_lengths != nullptr) {
      const double walked = background_lengths->segment_metric_length(mesh.point(a), mesh.point(b)).value_or(0);
      if (walked != 0) return walked;
    }
    return metric_edge_length(mesh.sizes(), mesh.points(), a, b);
  }

  double edge_fit(const auto& mesh, node_id a, node_id b) const { return folded_length(metric_length(mesh, a, b)); }

  /// The worst fit of the edges from `node` to the `others`; 1 if there are none.
  double worst_fit(const auto& mesh, node_id node, id_span others) const {
    double worst = 1;
    for (node_id other : others) worst = std::min(worst, edge_fit(mesh, node, other));
    return worst;
  }
};

}  // namespace quor::brickwork
