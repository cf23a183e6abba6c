/*
 * Trims a tetrahedral mesh to its domain and derives neighbour links from bare node records.
 */
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

id_type tet_mesh::drop_outside_tets() {
  const id_type live_before = live_element_count();
  for (element_id t = 0; t < element_count(); ++t) {
    if (tag(t) != outside_tag) continue;
    // Only neighbours inside the domain need their link cleared before t is freed; those tagged
    // outside are freed by this same loop.
    for (element_id other : neighbours(t))
      if (other != no_id && is_inside(other))
        if (const unsigned back = neighbour_slot(other, t); back < max_faces) set_neighbour(other, back, no_id);
    free_element(t);
  }
  const id_type dropped = live_before - live_element_count();
  // A node may still name a freed tetrahedron as its element.
  if (dropped > 0) rebuild_node_elements();
  return dropped;
}

void tet_mesh::keep_nodes_on_live_tets(id_list& nodes) const {
  // The range test comes first, so that is_inside is not asked about an id beyond the store.
  std::erase_if(nodes, [&](node_id n) { return node_element(n) >= element_count() || !is_inside(node_element(n)); });
}

std::optional<std::vector<tet_mesh::neighbour_row>> neighbours_by_face_hash(std::span<const tet> tets) {
  face_hash<triangle> faces;
  faces.reset(tet_mesh::max_faces * tets.size());
  // Face k of tetrahedron t is entered as side t * max_faces + k, which leads back to row t,
  // column k.
  for (element_id t = 0; t < tets.size(); ++t)
    if (!faces.insert_faces(tets[t], t * tet_mesh::max_faces)) return std::nullopt;
  std::vector<tet_mesh::neighbour_row> neighbours(tets.size());
  faces.write_neighbours(neighbours);
  return neighbours;
}

}  // namespace quor::brickwork
