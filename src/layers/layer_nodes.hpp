// Makes the new nodes of a layer fit before they are inserted.
#pragma once

#include "core/run_context.hpp"
#include "kernel/delaunay_mgr.hpp"
#include "layers/candidate_checks.hpp"
#include "layers/layer.hpp"
#include "mesh/mixed_mesh.hpp"

namespace quor::brickwork {

/// Moves the new nodes so as to improve the candidates, which meanwhile stand in `mesh`. That mesh is on the kernel's
/// nodes and has no freed element. `exponent` weighs shape (1) against the fit of the edges to the sizes (0).
void optimise_layer_nodes(delaunay_mgr& kernel, mixed_mesh& mesh, const layer& proposed, double exponent,
                          const run_context& context);

struct merge_options {
  double radius = 0.6;       ///< The metric distance up to which two nodes are merged.
  bool keep_prisms = false;  ///< The nodes of hexahedra and wedges are never merged away.
  /// Nodes are also merged into inserted ones that no formed element holds, such as those of inner hard edges.
  bool onto_inserted_nodes = false;
};

/// Merges the new nodes that crowd. A candidate that thereby loses nodes becomes a smaller shape or is dropped, and the
/// new nodes that no candidate holds any more are freed. Returns the number of merges.
id_type place_layer_nodes(delaunay_mgr& kernel, const mixed_mesh& mesh, const candidate_checks& checks,
                          const merge_options& options, mersenne_twister& random, layer& proposed);

}  // namespace quor::brickwork
