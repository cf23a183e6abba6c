// What is left of a face or an element when node `from` merges into node `to`.
#pragma once

#include "geometry/shapes.hpp"

namespace quor::brickwork {

/// A quadrangle that loses a side becomes a triangle. Any other face that holds both nodes is lost.
std::optional<face> collapse_node_in_face(node_id from, node_id to, face f);

/// A pyramid that loses a side of its base becomes a tetrahedron, and a wedge that loses an edge between its two
/// triangles a pyramid. Any other element that holds both nodes is lost. Orientation is kept.
std::optional<element> collapse_node_in_element(node_id from, node_id to, element e);
std::optional<tet> collapse_node_in_element(node_id from, node_id to, tet t);

}  // namespace quor::brickwork
