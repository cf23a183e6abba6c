// What the builders of a layer are given, and what they hand back.
#pragma once

#include "core/power_cache.hpp"
#include "kernel/delaunay_mgr.hpp"
#include "layers/layer_points.hpp"
#include "mesh/face_registry.hpp"
#include "mesh/mixed_mesh.hpp"

namespace quor::brickwork {

/// Where one layer is built. Meanwhile only the working front changes, and the kernel gains and loses unused nodes.
struct layer_site {
  delaunay_mgr& kernel;
  const mixed_mesh& mesh;              ///< The elements formed so far, and the hard entities.
  const face_registry& front;          ///< As it was at the start of the layer.
  const face_registry& working_front;  ///< With the stalled faces, and moved across the elements of this layer.
  const layer_points& points;
  double layer_weight = 0.6;    ///< Weighs shape (1) against the fit of the edges to the sizes (0).
  bool layer_nodes = false;     ///< Favours flat faces.
  mutable power_cache power{};  ///< Each build on a face weighs much the same candidates as the last.
};

/// A trial only scores a face. The build whose element enters the layer searches harder.
enum class build_kind : bool { trial, commit };

struct built_element {
  element nodes;
  face tops;                            ///< The image of the base face; see candidate_shapes.hpp. An apex comes first.
  static_vector<node_id, 4> new_nodes;  ///< Made in the kernel for this element: the caller keeps or removes them.
  double quality = 0;
  double score = 0;  ///< Set by the selector.
};

}  // namespace quor::brickwork
