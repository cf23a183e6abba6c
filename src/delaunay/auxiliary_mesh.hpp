// The mesh of the donors, in which missing node sizes are interpolated.
#pragma once

#include <vector>

#include "kernel/missing_sizes.hpp"

namespace quor::brickwork {

/// The `auxiliary_mesher`: the Delaunay tetrahedra of the convex hull of the nodes.
std::vector<tet> mesh_convex_hull(point_span points, id_span nodes);

inline void fill_missing_node_sizes(delaunay_mgr& kernel, id_span nodes) {
  fill_missing_node_sizes(kernel, nodes, mesh_convex_hull);
}

}  // namespace quor::brickwork
