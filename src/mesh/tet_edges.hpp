// The edges of a tetrahedral mesh, each once, without a set of them.
#pragma once

#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

/// The edges around which no tetrahedron has a lower id than `t`.
static_vector<edge, 6> owned_edges(const tet_mesh& mesh, element_id t);

/// Calls `visit(edge, owner)` for each edge whose owner is inside the domain, by ascending owner. The mesh must not
/// change.
void for_each_tet_edge(const tet_mesh& mesh, auto&& visit) {
  for (element_id t = 0; t < mesh.element_count(); ++t) {
    if (!mesh.is_inside(t)) continue;
    for (const edge& e : owned_edges(mesh, t)) visit(e, t);
  }
}

}  // namespace quor::brickwork
