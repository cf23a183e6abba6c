// Walks along the neighbour links of a `tet_mesh` or a `mixed_mesh`: the ball of a node, the shell of an edge.
//
// A walk replaces the content of the lists that it is given, and tells whether it is closed: whether it met no border.
// `start` is an element that holds the (first) node; `no_id` stands for the one that the store knows.
// Unless it says otherwise, a walk takes a new stamp of the store.
#pragma once

#include "core/flat_table.hpp"
#include "mesh/mixed_mesh.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

/// The elements around a node, depth first. A node that no element holds has an empty, open ball.
bool element_ball(const tet_mesh& mesh, node_id node, id_list& ball, element_id start = no_id);
bool element_ball(const mixed_mesh& mesh, node_id node, id_list& ball, element_id start = no_id);

/// The scratch of a walk that must leave the store's stamps alone.
struct private_walk {
  unique_index_set visited;
  id_list stack;
};

/// `element_ball`, without a stamp.
bool tet_ball_hashed(const tet_mesh& mesh, node_id node, id_list& ball, private_walk& scratch);

/// An element that has `e` as an edge; a face diagonal does not count.
std::optional<element_id> find_element_with_edge(const tet_mesh& mesh, const edge& e, element_id start = no_id);
std::optional<element_id> find_element_with_edge(const mixed_mesh& mesh, const edge& e, element_id start = no_id);

/// The elements around an edge, from the one that `find_element_with_edge` gives, turning clockwise seen from `e[0]`.
/// An open shell goes on with the elements on the other side of the first, turning away from it.
/// The shell of a pair that is no edge is empty and open. No stamp is taken when `start` has the edge.
bool edge_shell(const tet_mesh& mesh, const edge& e, id_list& shell, element_id start = no_id);
bool edge_shell(const mixed_mesh& mesh, const edge& e, id_list& shell, element_id start = no_id);

/// The same, with the nodes around the edge, clockwise seen from `e[0]`. In a closed shell, tetrahedron i holds ring
/// nodes i and i + 1. The ring of an open shell has one node more, and runs from border to border.
bool edge_shell_ring(const tet_mesh& mesh, const edge& e, id_list& shell, id_list& ring, element_id start = no_id);

/// The shell of an edge, split into the tetrahedra whose bit is set and the others, both ascending.
void split_shell_by_bitset(const tet_mesh& mesh, const edge& e, const bit_vector& bits, id_list& kept, id_list& others);

}  // namespace quor::brickwork
