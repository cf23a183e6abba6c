// Replaces one element by smaller ones whose faces match the triangles across its split quadrangles.
#pragma once

#include "mesh/mixed_mesh.hpp"

namespace quor::brickwork {

/// Local faces of one element, ascending.
using local_face_list = static_vector<unsigned, 6>;

/// Cuts each of the listed quadrangles of `e` along the diagonal on which its link is split: without a new node where
/// the diagonals allow it, else around one at the centroid, which is appended to `new_nodes`. `pieces` is replaced by
/// the new elements. False when a piece would be flat or inverted, or the pieces do not fit: the elements are then as
/// they were, and the ids that the attempts took are free again, in the order in which they were given back. Needs the
/// mesh in non-conforming mode, in which alone a face is split.
bool split_for_conformity(mixed_mesh& mesh, element_id e, const local_face_list& faces, id_list& pieces,
                          id_list& new_nodes);

}  // namespace quor::brickwork
