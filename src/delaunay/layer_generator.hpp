#pragma once

#include "core/run_context.hpp"
#include "kernel/delaunay_mgr.hpp"
#include "optim/node_budget.hpp"

namespace quor::brickwork {

/// What chooses the inner nodes for the tetrahedral mesher, one layer at a time, and makes its own use of the
/// tetrahedra. The mesher sets the two members, and then either runs waves or calls `convert_unrefined`.
class layer_generator {
public:
  layer_generator() = default;
  layer_generator(const layer_generator&) = delete;
  layer_generator& operator=(const layer_generator&) = delete;
  virtual ~layer_generator() = default;

  /// `nodes` arrives with those of the last wave, of which the inserted ones have a tetrahedron, and is replaced by the
  /// next layer: nodes of the store that have a size and no tetrahedron. False when this was the last wave.
  virtual bool refine_wave(delaunay_mgr& kernel, id_list& nodes, const run_context& context) = 0;

  /// Takes the tetrahedra as they are, when no inner node is wanted.
  virtual void convert_unrefined(delaunay_mgr& kernel, const run_context& context) = 0;

  /// The nodes that the waves may still make. The mesher warns when they leave it exhausted.
  node_budget budget{node_budget::unlimited};
  /// The inner nodes that are there before the first wave: those that boundary recovery has left.
  id_list node_list;
};

}  // namespace quor::brickwork
