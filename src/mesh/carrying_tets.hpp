// The tetrahedra that carry a given triangle or quadrangle. Each search takes a new stamp of the store.
// A tetrahedron is *in front of* a face when the face's right-handed normal points into it.
#pragma once

#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

using tet_pair = std::array<element_id, 2>;

/// The tetrahedra on either side of a triangle; none when it is not a face of the mesh.
static_vector<element_id, 2> tets_of_triangle(const tet_mesh& mesh, const triangle& t);

/// Looks up edges and triangles that lie close together: each search starts where the last one ended, if it can.
/// The mesh may change between two searches.
class tet_finder {
public:
  explicit tet_finder(const tet_mesh& mesh) : mesh_(mesh) {}

  /// Any tetrahedron that holds the nodes.
  std::optional<element_id> find(const edge& e);
  std::optional<element_id> find(const triangle& t);

  /// The tetrahedra on either side of a triangle of three different nodes, in any order.
  static_vector<element_id, 2> beside(const triangle& t);

private:
  std::optional<element_id> find_holder(const auto& nodes);

  const tet_mesh& mesh_;
  element_id last_ = no_id;
};

std::optional<element_id> tet_in_front_of(const tet_mesh& mesh, const triangle& t);

/// A tetrahedron that holds the three nodes, which need not differ, nor be nodes of the store.
std::optional<element_id> find_tet_of_triangle(const tet_mesh& mesh, const triangle& t);

/// The tetrahedra in front of two triangles that share a side, in the order of that side's shell. They may be one.
std::optional<tet_pair> tets_of_two_triangles(const tet_mesh& mesh, const triangle& first, const triangle& second);

/// The tetrahedra in front of the two halves of a quadrangle, ascending, for whichever diagonal the mesh has.
/// The sliver made of its four nodes never counts. Where both diagonals have tetrahedra in front, the warp of the
/// quadrangle decides; a flat one then has no answer.
std::optional<tet_pair> tets_of_quad(const tet_mesh& mesh, const face& quad);

}  // namespace quor::brickwork
