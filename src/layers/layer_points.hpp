// Where the nodes of the next layer should lie, before any element is built.
#pragma once

#include <optional>
#include <vector>

#include "core/flat_table.hpp"
#include "geometry/metric_length.hpp"
#include "kernel/delaunay_mgr.hpp"
#include "mesh/face_registry.hpp"

namespace quor::brickwork {

/// Points one layer away from a front, with their sizes. There is none where the size field does not reach.
struct layer_points {
  using proposal = std::optional<sized_point>;

  /// What the face alone wants above one of its corners.
  const proposal& corner_point(face_id f, unsigned corner) const { return corner_points[4 * std::size_t{f} + corner]; }

  /// The mean of the corner points around a node; none for a node that is not on the front.
  proposal node_point(node_id node) const {
    const auto position = front_nodes.index_of(node);
    return position ? node_points[*position] : std::nullopt;
  }

  unique_index_set front_nodes;         ///< Ascending.
  std::vector<proposal> corner_points;  ///< Four for each face of the front.
  std::vector<proposal> node_points;    ///< By position in `front_nodes`.
};

/// Raises a trial wedge or hexahedron on every face of a compact front and fits its top to the size field.
/// `shape_weight` runs from 0, where only the edge lengths of the trial count, to 1, where only its shape does.
layer_points make_layer_nodes(delaunay_mgr& kernel, const face_registry& front, double shape_weight);

}  // namespace quor::brickwork
