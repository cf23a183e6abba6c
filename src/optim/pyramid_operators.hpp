// Operators of the mixed mesh that do away with pyramids or cut tetrahedra.
#pragma once

#include <optional>

#include "optim/optimiser.hpp"

namespace quor::brickwork {

/// Two pyramids base to base and one tetrahedron, around a side `e` of that base, become three tetrahedra around the
/// line between the apexes. If that has a higher value it replaces `best`. The mesh is not changed.
bool swap_pyramid_tets(optimiser<mixed_mesh>& opt, const edge& e, id_span shell, double quality_threshold,
                       proposal<element>& best);

/// Cuts a pyramid in two along the diagonal on which its base is already split, or else along the strictly better one.
bool split_pyramid_best(optimiser<mixed_mesh>& opt, element_id pyramid);

/// Cuts a tetrahedron in four if they are all valid, better or not, and returns the new node.
std::optional<node_id> insert_barycentre_node(optimiser<mixed_mesh>& opt, element_id tetrahedron);

/// Cuts the listed tetrahedra while the budget lasts and, unless the mesh is `conformal`, the pyramids whose base is
/// not hard. Drops them from the list, appends the new nodes and returns the number of elements cut.
id_type split_pyramids_pass(optimiser<mixed_mesh>& opt, id_list& elements, bool conformal, id_list& new_nodes);

}  // namespace quor::brickwork
