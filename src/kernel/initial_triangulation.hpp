// The Delaunay tetrahedrisation of a set of nodes inside an enclosing cube.
#pragma once

#include "core/run_context.hpp"
#include "kernel/delaunay_mgr.hpp"

namespace quor::brickwork {

struct enclosure {
  double box_factor = 3;      ///< The side of the cube over the largest extent of the nodes.
  bool helper_nodes = false;  ///< Scatter one node for every hundred just inside the cube, to relieve its corners.
};

/// Meshes a cube around the nodes and inserts them; every tetrahedron is tagged as outside. The nodes that cannot be
/// inserted go to `hard_work`. Nodes that are not finite, or that lie in one coordinate plane, are an error.
void triangulate_nodes(delaunay_mgr& kernel, id_list nodes, const enclosure& options, const run_context& context);

/// The same for the hard nodes of the input. Returns their box.
bounding_box triangulate_flagged_nodes(delaunay_mgr& kernel, const enclosure& options, const run_context& context);

}  // namespace quor::brickwork
