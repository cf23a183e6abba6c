// Delaunay insertion of nodes in and around poor tetrahedra, while the budget lasts.
// Both passes drop the tetrahedra that they change from the list, and append their nodes to `new_nodes`.
#pragma once

#include "optim/optimiser.hpp"

namespace quor::brickwork {

/// Inserts a node on the longest edge of each tetrahedron that is not hard, or else at its centroid.
void refine_long_edges_th4(optimiser_th4& opt, id_list& tets, id_list& new_nodes);

/// Inserts a node at the centroid of each neighbour of at least `least_quality` that no hard triangle separates.
void refine_long_edges_alt_th4(optimiser_th4& opt, id_list& tets, double least_quality, id_list& new_nodes);

}  // namespace quor::brickwork
