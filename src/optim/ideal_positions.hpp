// Where a node should be for an element to be regular, given the element's other nodes.
#pragma once

#include <span>

#include "geometry/shapes.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

/// What an ideal position is built from. Its edge lengths are a blend of those that the element has (`exponent` 1 or
/// more) and those that the node sizes ask for (`exponent` 0).
struct placement_field {
  point_span points;
  std::span<const double> sizes;
  double exponent = 1;
};

/// The position of corner `k` that makes the element regular round it. It is not finite if a face at the corner is
/// degenerate, except in a tetrahedron and at the apex of a pyramid.
vec3 ideal_node_position(const placement_field& nodes, const tet& t, unsigned k);
vec3 ideal_node_position(const placement_field& nodes, const element& e, unsigned k);

/// The position of corner `k` of a hexahedron that makes its three faces plane; the node now at that corner is not
/// read. If the planes do not meet in a point, it is the node opposite the corner in the third face.
vec3 planar_target_h8(point_span points, const element& hex, unsigned k);

}  // namespace quor::brickwork
