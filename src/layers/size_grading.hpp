#pragma once

#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

struct size_target {
  double size;
  double gradation_limit;
};

/// Brings the sizes of a wave's nodes, and of the pending nodes among the tetrahedra marked `since` or later, as close
/// to the target as the other nodes of those tetrahedra allow.
void grade_sizes_near_elements(tet_mesh& tets, mark_type since, id_span wave_nodes, id_span pending_nodes,
                               const size_target& target);

}  // namespace quor::brickwork
