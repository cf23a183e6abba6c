// Small meshes for tests, and their loading into the stores.
#pragma once

#include <vector>

#include "mesh/mixed_mesh.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

struct plain_mesh {
  std::vector<vec3> points;
  std::vector<element> elements;
};

/// The cube [0, n]^3 in unit cells, each one hexahedron, two wedges, six pyramids or six tetrahedra. The cells come in
/// the order of their lowest nodes. Each inner node is moved by at most `shake` along each axis (0.2 is safe).
plain_mesh make_block(shape kind, unsigned n, double shake = 0);

/// The node at (i, j, k) of a block of n cells a side. The cell centres of a block of pyramids follow these nodes.
constexpr node_id block_node(unsigned n, unsigned i, unsigned j, unsigned k) { return i + (n + 1) * (j + (n + 1) * k); }

/// The conforming ways in which `make_block` cuts a cell. The six tetrahedra lie around the diagonal from node 0 to 6.
std::vector<element> hex_as_wedges(const element& hex);
std::vector<element> hex_as_pyramids(const element& hex, node_id centre);
std::vector<element> hex_as_tets(const element& hex);

struct load_options {
  double size = 1;            ///< At every node.
  bool hard_boundary = true;  ///< Registers the outer faces in `hard_input`, with their edges and nodes.
};

/// Fills an empty store, ready for any operator: tag 0, all links, stored qualities. Throws if the faces do not fit.
/// A mixed mesh is left in conforming mode when no face is split.
void load_mesh(tet_mesh& mesh, const plain_mesh& given, const load_options& options = {});
void load_mesh(mixed_mesh& mesh, const plain_mesh& given, const load_options& options = {});

}  // namespace quor::brickwork
