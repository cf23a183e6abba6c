// Finds the faces and edges of a mesh that lie in the way of a missing edge or triangle.
#pragma once

#include <vector>

#include "mesh/node_keys.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

/// The face of a tetrahedron that lies opposite its node `slot`.
struct tet_face {
  element_id owner;
  unsigned slot;
};

inline triangle nodes_of_face(const tet_mesh& mesh, const tet_face& f) {
  return element_face(mesh.element(f.owner), f.slot);
}
inline node_id apex_of(const tet_mesh& mesh, const tet_face& f) { return mesh.element(f.owner)[f.slot]; }
inline element_id tet_behind(const tet_mesh& mesh, const tet_face& f) { return mesh.neighbour(f.owner, f.slot); }

/// The same face, as the tetrahedron behind it has it.
inline tet_face twin_of(const tet_mesh& mesh, const tet_face& f) {
  const element_id behind = tet_behind(mesh, f);
  return {behind, mesh.neighbour_slot(behind, f.owner)};
}

/// Whether the edge meets the triangle. It does not when it is one of its sides, or only touches it at a common node.
bool pierces(point_span points, const edge& e, const triangle& t, double tolerance);

enum class at_hard_faces : bool { go_on, stop };

/// Tolerances are distances. Each search replaces the content of its list and takes a new stamp of the store.
class crossing_finder {
public:
  explicit crossing_finder(const tet_mesh& mesh) : mesh_(mesh) {}

  /// All inner faces that the segment meets, starting from `segment[0]`. None when the segment is an edge.
  void segment_crossed_faces(const edge& segment, double tolerance, at_hard_faces rule, std::vector<tet_face>& faces);

  /// The sides of those faces that the segment meets.
  void edges_crossing_segment(const edge& segment, double tolerance, std::vector<edge>& edges);

  /// The face by which the segment leaves each tetrahedron, in order. It is a chain only if the segment meets no edge.
  void segment_pipe(const edge& segment, double tolerance, std::vector<tet_face>& pipe);

  /// The edges that pierce a triangle whose sides are in the mesh.
  void find_face_crossings(const triangle& t, double tolerance, std::vector<edge>& edges);

private:
  bool is_crossed(const tet_face& f, const edge& segment, double tolerance) const;
  tet_face face_opposite(element_id t, node_id node) const { return {t, *node_index(mesh_.element(t), node)}; }
  void push_faces_behind(const tet_face& f);

  const tet_mesh& mesh_;
  id_list tets_, ring_;
  std::vector<tet_face> face_stack_, faces_;
  std::vector<edge> edge_stack_;
  edge_set seen_edges_;
};

}  // namespace quor::brickwork
