#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mesh/mesh_store.hpp"

namespace quor::brickwork {

/// A conforming mesh of tetrahedra; neighbour k of each lies opposite its node k.
/// `points()` is the same vector for the whole life of the mesh, so a spatial index may stay bound to it.
class tet_mesh : public mesh_store<tet_traits> {
public:
  /// Unlinks and frees the tetrahedra outside the domain. Returns their number.
  id_type drop_outside_tets();

  /// Keeps, in order, the nodes that are linked to a tetrahedron inside the domain.
  void keep_nodes_on_live_tets(id_list& nodes) const;

  /// Describes the first broken invariant of the records and links, if any. Costs a pass over the mesh.
  std::optional<std::string> find_inconsistency() const;

private:
  friend class mixed_mesh;  // which may stand on these nodes
};

/// The neighbours within a set of tetrahedra; none when a face has three of them, or two on one side.
std::optional<std::vector<tet_mesh::neighbour_row>> neighbours_by_face_hash(std::span<const tet> tets);

}  // namespace quor::brickwork
