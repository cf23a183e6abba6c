// A pattern is a function from a candidate to a plan. The same plan is weighed when the candidate is queued and
// carried out when its turn comes.
#pragma once

#include <optional>

#include "hexdom/patterns/pattern.hpp"
#include "mesh/mixed_mesh.hpp"

namespace quor::brickwork {

/// A quadrangle, turning as its element lists it, with the elements (or `no_id`) beyond its two halves.
struct quad_seam {
  face quad;
  element_id first, second;
};

struct pattern_plan {
  static_vector<element_id, 6> removed;
  static_vector<element, 2> created;
  static_vector<quad_seam, 6> joined;  ///< New quadrangles, each made of two old triangles.
  static_vector<quad_seam, 2> opened;  ///< Old quadrangles, each cut into two triangles.
  static_vector<edge, 9> lost_edges;   ///< Those whose lengths count against the old elements.
  static_vector<node_id, 2> lost_nodes;
  /// A quadrangle between removed elements, and one between created elements.
  std::optional<face> old_inner_quad, new_inner_quad;
  /// An edge that is lost without becoming the diagonal of a face.
  std::optional<edge> buried_edge;

  /// Notes that local face `f` of the first created element is joined from two triangles.
  void join(unsigned f, element_id first, element_id second) {
    joined.push_back({element_face(created.front(), f), first, second});
  }

  /// Notes that local face `f` of the first removed element is cut in two.
  void open(const mixed_mesh& mesh, unsigned f) {
    const face_link link = mesh.adjacency().neighbours(removed.front(), f);
    opened.push_back({element_face(mesh.element(removed.front()), f), link.first, link.second});
  }

  void lose_edges_between(node_id node, id_span others) {
    for (node_id other : others) lost_edges.push_back({node, other});
  }
};

/// None when the elements do not lie as the pattern needs them.
using optional_plan = std::optional<pattern_plan>;

// ---- Finding one's way among the elements

inline constexpr unsigned pyramid_base_face = 4;
inline constexpr unsigned first_wedge_quad = 2;

/// Whether `e`, which may be `no_id`, is a live element of this shape.
inline bool has_shape(const mixed_mesh& mesh, element_id e, shape kind) {
  return e < mesh.element_count() && mesh.is_live(e) && shape_of(mesh.element(e)) == kind;
}
inline bool is_tet(const mixed_mesh& mesh, element_id e) { return has_shape(mesh, e, shape::T4); }
inline bool is_pyramid(const mixed_mesh& mesh, element_id e) { return has_shape(mesh, e, shape::P5); }
inline bool is_wedge(const mixed_mesh& mesh, element_id e) { return has_shape(mesh, e, shape::W6); }

inline bool is_pyramid_with_apex(const mixed_mesh& mesh, element_id e, node_id apex) {
  return is_pyramid(mesh, e) && mesh.element(e)[4] == apex;
}

/// The slot of a node that the element is known to hold.
inline unsigned slot_of(const element& e, node_id node) { return node_index(e, node).value_or(0); }

/// The other end of the edge that joins a node of a wedge to the opposite triangle.
inline node_id wedge_partner(const element& wedge, node_id node) { return wedge[(slot_of(wedge, node) + 3) % 6]; }

struct tet_view {
  const mixed_mesh& mesh;
  element_id id;

  node_id operator[](unsigned k) const { return mesh.element(id)[k]; }
  /// The element across the face opposite one of the nodes.
  element_id opposite(node_id node) const { return mesh.neighbour(id, slot_of(mesh.element(id), node)); }
  /// The node off the face shared with a neighbour.
  node_id far_from(element_id neighbour) const { return (*this)[mesh.neighbour_slot(id, neighbour)]; }
};

/// A pyramid whose base nodes and sides are counted, round and round, from any one of them.
struct pyramid_view {
  const mixed_mesh& mesh;
  element_id id;
  unsigned start = 0;

  node_id operator[](unsigned k) const { return mesh.element(id)[(start + k) % 4]; }
  node_id apex() const { return mesh.element(id)[4]; }
  /// The element across the triangle over base nodes `k` and `k + 1`.
  element_id beside(unsigned k) const { return mesh.neighbour(id, (start + k) % 4); }

  pyramid_view from_node(node_id node) const { return {mesh, id, slot_of(mesh.element(id), node)}; }
};

}  // namespace quor::brickwork
