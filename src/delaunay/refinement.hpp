// Inserting the nodes of a layer generator, wave after wave, into a store that has been given room for them.
#pragma once

#include "delaunay/layer_generator.hpp"

namespace quor::brickwork {

/// The size that the mesh tends to away from the boundary (0 for none), and how fast it may get there.
struct size_goal {
  double target = 0;
  double gradation = 0.5;
};

/// The number of tetrahedra that the domain will hold once it follows its sizes. It may be infinite.
double estimate_refined_elements(const tet_mesh& mesh, const size_goal& goal);

/// Makes room for the refined mesh, and for `idle_nodes` that are no part of it. False when memory runs out.
[[nodiscard]] bool reserve_for_refine(delaunay_mgr& kernel, const size_goal& goal, id_type nodes_limit,
                                      id_type idle_nodes);

/// Runs waves until the generator has done or the run stops. A node that cannot be inserted is left without
/// tetrahedron.
void refine_mesh(delaunay_mgr& kernel, layer_generator& generator, const run_context& context);

}  // namespace quor::brickwork
