// Makes a closed surface of a boundary that has holes or runs into itself.
#pragma once

#include <span>

#include "core/run_context.hpp"
#include "kernel/delaunay_mgr.hpp"

namespace quor::brickwork {

/// Peels tetrahedra off the enclosing cube until the faces of `boundary`, or the rims of their holes, stop it. The
/// faces where it stopped join `hard_input`, turning counter-clockwise seen from outside; the faces of `boundary` that
/// the mesh lacks leave it. The tetrahedra are compacted and must be tagged anew. A stopped run changes nothing.
void close_boundary(delaunay_mgr& mesh, std::span<const triangle> boundary, const run_context& context);

}  // namespace quor::brickwork
