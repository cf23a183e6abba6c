// The full consistency checks of the two meshes.
#include <algorithm>
#include <optional>
#include <string>

#include "mesh/mixed_mesh.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {
namespace {

using complaint = std::optional<std::string>;

// Builds texts such as "element 12 repeats a node".
std::string about(const char* subject, id_type id, const std::string& fault) {
  return std::string(subject) + ' ' + std::to_string(id) + ' ' + fault;
}

// Checks the links from nodes to elements. A node without a link passes here;
// `check_element_nodes` reports it if a live element holds it.
template <class Mesh>
complaint check_nodes(const Mesh& mesh) {
  for (node_id n = 0; n < mesh.node_count(); ++n) {
    const element_id e = mesh.node_element(n);
    if (e == no_id) continue;
    // The range test comes first, because the id is used as an index from here on.
    if (e >= mesh.element_count() || !mesh.is_live(e)) return about("node", n, "is linked to no live element");
    if (!has_node(mesh.element(e), n)) return about("node", n, "is linked to an element that does not hold it");
  }
  return std::nullopt;
}

template <class Mesh>
complaint check_element_nodes(const Mesh& mesh, element_id e) {
  const id_span nodes = nodes_of(mesh.element(e));
  for (node_id n : nodes) {
    if (n >= mesh.node_count() || mesh.is_free_node(n)) return about("element", e, "holds a node that does not exist");
    // The node being looked at counts itself once, so a count of 2 is the first sign of a repeat.
    if (std::ranges::count(nodes, n) > 1) return about("element", e, "repeats a node");
    if (!mesh.is_attached(n)) return about("node", n, "is in an element but linked to none");
  }
  return std::nullopt;
}

template <class Mesh>
bool is_live_id(const Mesh& mesh, element_id e) {
  return e < mesh.element_count() && mesh.is_live(e);
}

// A boundary face has nothing to return. Otherwise the neighbour must be live, have a slot that
// points back, and show the same three nodes in reverse orientation there: 1, 2, 3 against 1, 3,
// 2.
bool is_returned(const tet_mesh& mesh, element_id t, unsigned k) {
  const element_id other = mesh.neighbour(t, k);
  if (other == no_id) return true;
  if (!is_live_id(mesh, other)) return false;
  const unsigned back = mesh.neighbour_slot(other, t);
  // A slot number that is not below `max_faces` names no face, so it must be ruled out before the
  // face is read.
  return back < tet_mesh::max_faces &&
         compare_triangles(element_face(mesh.element(t), k), element_face(mesh.element(other), back)) < 0;
}

/// Whether `other` has a link back to `e` across the reverse of `part`.
bool links_back(const mixed_mesh& mesh, element_id other, element_id e, const face& part) {
  if (other == no_id) return true;
  if (!is_live_id(mesh, other)) return false;
  for (unsigned k = 0; k < face_count(mesh.element(other)); ++k) {
    const face nodes = element_face(mesh.element(other), k);
    const face_link link = mesh.adjacency().neighbours(other, k);
    // A negative result means the same nodes the other way round. The code picks the whole face or
    // one half, so a triangle can match half of a split quadrangle.
    const auto meets = [&](corner_code code) { return compare_tri_or_quad(face_part(nodes, code), part) < 0; };
    if (link.first == e && meets(link.code)) return true;
    if (link.is_split() && link.second == e && meets(opposite_corner(link.code))) return true;
  }
  return false;
}

// An unsplit face needs one link back across all its nodes. A split one is allowed only on a
// quadrangle outside conforming mode, and each half is checked against its own neighbour; a half
// without a neighbour passes.
bool is_returned(const mixed_mesh& mesh, element_id e, unsigned k) {
  const face nodes = element_face(mesh.element(e), k);
  const face_link link = mesh.adjacency().neighbours(e, k);
  if (!link.is_split()) return links_back(mesh, link.first, e, nodes);
  return !mesh.is_conforming_mode() && !is_triangle(nodes) &&
         links_back(mesh, link.first, e, face_part(nodes, link.code)) &&
         links_back(mesh, link.second, e, face_part(nodes, opposite_corner(link.code)));
}

template <class Mesh>
complaint check_links(const Mesh& mesh, element_id e) {
  for (unsigned k = 0; k < Mesh::max_faces; ++k) {
    // Slots past the element's own faces must be empty: a tetrahedron uses four, whatever
    // `max_faces` is.
    const bool sound = k < face_count(mesh.element(e)) ? is_returned(mesh, e, k) : mesh.neighbour(e, k) == no_id;
    if (!sound) return about("element", e, "has a link that is not returned across face " + std::to_string(k));
  }
  return std::nullopt;
}

// Returns the first fault found. The element pass shows that each node in use is linked to
// something, and the final node pass that the link leads to a live element holding that node;
// neither is enough alone.
template <class Mesh>
complaint check_mesh(const Mesh& mesh) {
  id_type live = 0;
  for (element_id e = 0; e < mesh.element_count(); ++e) {
    if (!mesh.is_live(e)) continue;
    ++live;
    // Nodes are checked before links, because the link check compares faces made of these nodes.
    if (complaint fault = check_element_nodes(mesh, e)) return fault;
    if (complaint fault = check_links(mesh, e)) return fault;
  }
  if (live != mesh.live_element_count()) return "the tags and the free list disagree";
  return check_nodes(mesh);
}

}  // namespace

// Both meshes share `check_mesh`; the overloads of `is_returned` supply what differs between them.
std::optional<std::string> tet_mesh::find_inconsistency() const { return check_mesh(*this); }
std::optional<std::string> mixed_mesh::find_inconsistency() const { return check_mesh(*this); }

}  // namespace quor::brickwork
