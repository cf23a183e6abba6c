// Walks on a mixed mesh in which a quadrangle may face two triangles. They keep the conventions of mesh/walks.hpp.
#pragma once

#include "mesh/mixed_mesh.hpp"

namespace quor::brickwork {

struct walk_flags {
  bool closed = false;      ///< The walk met no border.
  bool conforming = false;  ///< It found something, and crossed no split quadrangle.
};

/// The elements around a node.
walk_flags adjacency_ball(const mixed_mesh& mesh, node_id node, id_list& ball);

/// The elements that have `e` as an edge or as the diagonal of a split face, from `start` (which must be one of them)
/// round to it again or to the border, clockwise seen from `e[0]`.
walk_flags adjacency_edge_shell(const mixed_mesh& mesh, const edge& e, id_list& shell, element_id start);

/// Which links a walk follows.
enum class walk_links : bool {
  face_adjacency,  ///< Both halves of a split quadrangle.
  neighbours,      ///< One neighbour for each face: enough, and faster, in a conformal mesh.
};

constexpr walk_links links_for(bool conformal) {
  return conformal ? walk_links::neighbours : walk_links::face_adjacency;
}

/// The elements at and around an edge (a, b). Keep one and gather again: the lists are reused.
struct edge_neighbourhood {
  id_list ball_a, ball_b;                   ///< Ascending.
  id_list shell;                            ///< Empty when no element has the pair as an edge.
  bool closed = false, conforming = false;  ///< Of the shell.

  /// Over the face adjacency `start` is not used, and an open, conforming shell runs from border to border.
  void gather(const mixed_mesh& mesh, const edge& e, walk_links links, element_id start = no_id);
};

/// The shell of `edge_neighbourhood` alone.
walk_flags collect_edge_shell(const mixed_mesh& mesh, const edge& e, walk_links links, id_list& shell);

/// The ring for the removal of edge `e`, whose closed shell holds tetrahedra and pyramids; empty when there is none.
/// Gives the pair (a, b) to which the ring's faces are to be joined; the ring turns clockwise seen from a. That is `e`
/// itself, unless `e` lies between the bases of pyramids: then it is their two apexes.
[[nodiscard]] edge adjacency_edge_ring(const mixed_mesh& mesh, id_span shell, const edge& e, id_list& ring);

}  // namespace quor::brickwork
