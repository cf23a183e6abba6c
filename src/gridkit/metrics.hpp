// Checking, bounding and measuring the node sizes of a whole mesh.
#pragma once

#include <span>

#include <quor/sundry/histogram.hpp>

#include "geometry/metric_length.hpp"
#include "gridkit/types.hpp"

namespace quor::gridkit {

/// Whether every listed node has a positive, finite size.
bool are_valid_metrics(id_span nodes, size_span sizes);

/// Lowers sizes, as little as it can, until none is more than `bound` (at least 1) times another of the same face or
/// edge. Nodes without a size stay out of it.
void bound_metric_variations(std::span<const face> faces, double bound, std::span<double> sizes);
void bound_metric_variations(std::span<const triangle> triangles, double bound, std::span<double> sizes);
void bound_metric_variations(std::span<const edge> edges, double bound, std::span<double> sizes);

/// `grade_node_sizes` for the listed nodes, against those nodes of `tets` that have a size. Pass live tetrahedra only.
void bound_metric_gradations(point_span points, std::span<const tet> tets, id_span nodes, double limit,
                             std::span<double> sizes);

/// Replaces the counts of the histogram by the metric lengths of the edges, each taken once.
/// An edge whose end has no size, or lies beyond `sizes`, counts as 0.
void edge_qualities(point_span points, std::span<const element> elements, size_span sizes, sundry::histogram& lengths);
void edge_qualities(point_span points, std::span<const tet> tets, size_span sizes, sundry::histogram& lengths);

}  // namespace quor::gridkit
