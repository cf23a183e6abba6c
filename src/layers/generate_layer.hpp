#pragma once

#include "core/run_context.hpp"
#include "kernel/delaunay_mgr.hpp"
#include "layers/front.hpp"
#include "layers/layer.hpp"
#include "layers/layer_settings.hpp"
#include "mesh/mixed_mesh.hpp"
#include "optim/node_budget.hpp"

namespace quor::brickwork {

struct layer_workspace {
  delaunay_mgr& kernel;
  mixed_mesh& mesh;  ///< The elements formed so far, on the kernel's nodes. It is left as it was.
  const layer_settings& settings;
  node_budget& budget;
  mersenne_twister& random;
  const run_context& context;
  bool has_inner_constraints = false;  ///< The input has hard edges or hard nodes besides those of its walls.
};

/// Proposes at most one element on each active face of the front, the most promising first, and then smooths and merges
/// their new nodes. It spends about half of a limited budget at most, and exhausts one that is too small for the next
/// element. When the run stops, the layer holds what has been built by then.
layer generate_layer(const layer_workspace& work, const layer_front& front);

}  // namespace quor::brickwork
