/*
 * Gathers faces through one shared filter: `select_faces` visits the local faces of the elements
 * in order, and the callers' tests look at the link across each face and, for interfaces, at the
 * tags on both sides. Sorting elements by shape is separate from this.
 */
#include "mesh/element_sets.hpp"

namespace quor::brickwork {
namespace {

/// The faces of the elements for which `wanted(element, local face)` holds.
template <class Element>
auto select_faces(std::span<const Element> elements, auto wanted) {
  // `decltype` does not evaluate `elements[0]`, so an empty span is allowed.
  std::vector<decltype(element_face(elements[0], 0))> faces;
  for (element_id e = 0; e < elements.size(); ++e)
    for (unsigned k = 0; k < face_count(elements[e]); ++k)
      if (wanted(e, k)) faces.push_back(element_face(elements[e], k));
  return faces;
}

auto border_of(const auto& mesh) {
  return select_faces(std::span(mesh.elements()),
                      [&](element_id e, unsigned k) { return mesh.is_live(e) && mesh.neighbour(e, k) == no_id; });
}

auto interfaces_of(const auto& mesh, interface_sides sides) {
  return select_faces(std::span(mesh.elements()), [&](element_id e, unsigned k) {
    if (!mesh.is_live(e)) return false;
    const element_id other = mesh.neighbour(e, k);
    // A border face passes whatever `sides` is. Between elements 3 and 8 of different tags,
    // `lower_id` gives the face from 3 only, and `both` gives it from each, turning opposite ways.
    return other == no_id || (mesh.tag(other) != mesh.tag(e) && (sides == interface_sides::both || other > e));
  });
}

}  // namespace

std::vector<triangle> boundary_faces(const tet_mesh& mesh) { return border_of(mesh); }
std::vector<face> boundary_faces(const mixed_mesh& mesh) { return border_of(mesh); }

std::vector<triangle> boundary_faces(std::span<const tet> tets, std::span<const tet_mesh::neighbour_row> neighbours) {
  // Liveness is not tested here, so every record counts, and `neighbours` needs a row for each.
  return select_faces(tets, [&](element_id t, unsigned k) { return neighbours[t][k] == no_id; });
}

std::vector<triangle> interface_faces(const tet_mesh& mesh, interface_sides sides) {
  return interfaces_of(mesh, sides);
}
std::vector<face> interface_faces(const mixed_mesh& mesh, interface_sides sides) { return interfaces_of(mesh, sides); }

void classify_elements(const mixed_mesh& mesh, id_span ids, elements_by_shape& classes) {
  // The order must match the values of `shape`, which index this array below.
  const std::array lists{&classes.tets, &classes.pyramids, &classes.wedges, &classes.hexes};
  // The lists are emptied before `ids` is read, so `ids` must not view one of them.
  for (id_list* list : lists) list->clear();
  for (element_id e : ids)
    if (mesh.is_live(e)) lists[static_cast<unsigned>(shape_of(mesh.element(e)))]->push_back(e);
}

}  // namespace quor::brickwork
