#pragma once

#include <span>

#include "mesh/face_registry.hpp"
#include "mesh/mixed_mesh.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

/// The walls and the other hard entities as the caller gave them.
struct input_boundary {
  std::span<const face> faces;
  /// What the tetrahedral mesher was given, in the order of `faces`: a triangle as it is, a quadrangle as two halves.
  std::span<const triangle> split_triangles;
  std::span<const edge> edges;
  bool has_isolated_nodes = false;
};

/// The first front: every wall that the tetrahedra have, once for each side on which the domain lies and facing it.
/// Hard triangles that are no part of such a wall follow the faces of `boundary`.
///
/// The hard entities of `mesh` become these walls, the hard edges that the tetrahedra have, and their hard nodes. Of
/// the hard edges of `tets` only the same and the sides of the hard triangles remain.
face_registry match_boundary_faces(tet_mesh& tets, const input_boundary& boundary, mixed_mesh& mesh);

}  // namespace quor::brickwork
