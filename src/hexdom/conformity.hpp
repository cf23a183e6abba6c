// Splits the elements of a mixed mesh until their faces match what lies across.
#pragma once

#include "core/run_context.hpp"
#include "mesh/mixed_mesh.hpp"

namespace quor::brickwork {

enum class conformity {
  semi,  ///< A quadrangle may meet the two triangles that are its halves.
  full,
};

/// False when an element could not be split, or the run has stopped. Compacts the elements, and appends the nodes that
/// it creates. A mesh made fully conformal is left in conforming mode.
bool make_conformal(mixed_mesh& mesh, conformity wanted, const run_context& context, id_list& new_nodes);

/// The same repair among the listed elements. `repaired` is replaced by those that then fill their space.
bool conform_elements_local(mixed_mesh& mesh, id_span elements, id_list& repaired, id_list& new_nodes);

}  // namespace quor::brickwork
