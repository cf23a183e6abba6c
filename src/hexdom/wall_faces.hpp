// Rebuilds the elements at a wall quadrangle that two triangles cover, so that it becomes a face of the mesh.
#pragma once

#include <span>

#include <quor/brickwork/run_data.hpp>

#include "core/run_context.hpp"
#include "mesh/mixed_mesh.hpp"

namespace quor::brickwork {

struct wall_quad_limits {
  double quality_ratio;  ///< The worst new element must be better than this times the worst old one.
  double good_quality;   ///< Ends the search for a better rebuild; also asked of an element that leans on hard nodes.
  double least_quality;  ///< Asked of any other.
};

struct wall_report {
  id_type missing = 0;  ///< The wall quadrangles that are still no face.
  id_list elements;     ///< Those at their diagonals.
  bool listed = false;  ///< False when the run had stopped, or a missing wall triangle ended the enforcement.
};

/// Appends the nodes that it creates. Does nothing in a run that has stopped.
wall_report enforce_wall_faces(mixed_mesh& mesh, std::span<const face> walls, bool conformal,
                               const wall_quad_limits& limits, const run_context& context, id_list& new_nodes);

/// Adds the wall quadrangles that the mesh lacks to `missing_faces`, and records the warning or error for them, the
/// first diagnostic staying. Runs also after an error or an interruption, so that the caller learns what is missing;
/// after an interruption it records nothing unless `walls_enforced`: an interrupted run keeps its partial mesh. It
/// needs no links of the mesh, only its elements, and does nothing on a mesh without any.
void check_wall_quads(const mixed_mesh& mesh, std::span<const face> walls, unsigned strictness, bool walls_enforced,
                      run_data& data);

}  // namespace quor::brickwork
