#pragma once

#include <span>

#include "core/bit_vector.hpp"
#include "geometry/node_graph.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

/// The growth per unit of metric length of a size that goes geometrically from `a` to `b` over `length`.
/// The largest double when the sizes differ and one of them is missing, or there is no length to grow over.
double growth_rate(double a, double b, double length);

/// Some nodes of a mesh and the edges between them, in a numbering of their own.
struct grading_graph {
  const compressed_rows& neighbours;
  id_span global_ids;
  /// The local nodes whose size may change. The others only constrain them.
  const bit_vector& free;
};

/// Moves the sizes of the free nodes towards their neighbours', steepest edge first, where an edge grows faster than
/// `limit`. A node only grows or only shrinks, and only when that suits its fixed neighbours better, so some edges may
/// stay too steep. `points` and `sizes` go by global id. Returns the number of nodes changed.
id_type grade_node_sizes(point_span points, const grading_graph& graph, double limit, std::span<double> sizes);

}  // namespace quor::brickwork
