// The smoothing passes of the schedules. Each returns the largest ratio by which a move improved the mesh: 1 when
// nothing moved, or when the run has stopped.
//
// In a mixed mesh, `conformal` tells that the neighbour links lead all round every inner node. Otherwise the balls are
// found by a scan of the mesh.
#pragma once

#include "optim/optimiser.hpp"
#include "optim/selection.hpp"

namespace quor::brickwork {

/// Moves the listed nodes one after the other, held or not. Unless the mesh is conformal, they must be inner nodes.
double relocate_nodes(optimiser<mixed_mesh>& opt, id_span nodes, double p, bool conformal);

/// Moves, one after the other, the nodes of the `limit` worst elements, except the held ones.
double relocate_worst_nodes(optimiser<tet_mesh>& opt, id_type limit, double p);
double relocate_worst_nodes(optimiser<mixed_mesh>& opt, id_type limit, double p, bool conformal);

/// For each selected element, moves all its corners at once, except the held ones.
double smooth_nodes(optimiser<mixed_mesh>& opt, const element_selection& which, double p, bool conformal);

}  // namespace quor::brickwork
