// Sizes for the nodes of a tetrahedral mesh that have none.
#pragma once

#include <vector>

#include "kernel/delaunay_mgr.hpp"

namespace quor::brickwork {

/// Tetrahedra over some distinct nodes, in terms of their ids; none when they cannot be meshed.
using auxiliary_mesher = std::vector<tet> (*)(point_span points, id_span nodes);

/// The listed nodes that have a tetrahedron and no size take one from the donors, the nodes next to any of them that
/// have a size: by interpolation where the mesh of the donors holds them, else from the nearest donor.
void interpolate_sizes_aux_mesh(tet_mesh& mesh, id_list nodes, auxiliary_mesher mesh_donors);

/// The same, except that the background mesh is asked first.
void fill_missing_node_sizes(delaunay_mgr& kernel, id_span nodes, auxiliary_mesher mesh_donors);

}  // namespace quor::brickwork
