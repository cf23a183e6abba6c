/*
 * Builds a cube of unit cells in plain vectors and copies such meshes into the stores that the
 * tests work on. Grid points come first, then each cell is named by its eight corners and cut into
 * the wanted shape. Both loaders add nodes, then elements, then links, and only then the node
 * lists and hard faces. Because a misfit throws midway, a store whose loading failed is left
 * partly filled.
 */
#include "support/blocks.hpp"

#include <stdexcept>

#include "core/mersenne_twister.hpp"
#include "geometry/quality.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

element block_cell(unsigned n, unsigned i, unsigned j, unsigned k) {
  const auto at = [&](unsigned di, unsigned dj, unsigned dk) { return block_node(n, i + di, j + dj, k + dk); };
  return {at(0, 0, 0), at(1, 0, 0), at(1, 1, 0), at(0, 1, 0), at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1)};
}

// With i running fastest, a point's position in the list equals its `block_node` id: for n = 2,
// (1, 0, 1) is point 1 + 3 * (0 + 3 * 1) = 10.
std::vector<vec3> block_points(unsigned n, double shake) {
  mersenne_twister random;
  // A draw of 0 gives -shake and a draw of 2147483648 gives 0.
  const auto offset = [&] { return shake * (random.next() / 2147483648.0 - 1); };
  std::vector<vec3> points;
  for (unsigned k = 0; k <= n; ++k)
    for (unsigned j = 0; j <= n; ++j)
      for (unsigned i = 0; i <= n; ++i) {
        points.push_back({1.0 * i, 1.0 * j, 1.0 * k});
        // The remainder is 0 at both 0 and n, so outer nodes stay put and the cube keeps its
        // volume. With n = 1 no node moves.
        if (i % n != 0 && j % n != 0 && k % n != 0) points.back() += vec3{offset(), offset(), offset()};
      }
  return points;
}

void add_cell(plain_mesh& block, shape kind, const element& hex) {
  switch (kind) {
    case shape::H8: return block.elements.push_back(hex);
    case shape::W6: return append(block.elements, hex_as_wedges(hex));
    case shape::T4: return append(block.elements, hex_as_tets(hex));
    case shape::P5:
      // The pyramids take the id that the centre is about to get, so they must be made before the
      // point is pushed.
      append(block.elements, hex_as_pyramids(hex, count_of(block.points)));
      block.points.push_back(centroid(block.points, nodes_of(hex)));
  }
}

void require(bool fits) {
  if (!fits) throw std::invalid_argument("the elements of the fixture do not fit together");
}

}  // namespace

// Both wedges share the quadrangle 0, 2, 6, 4. The cuts 0-2 below and 4-6 above are parallel, so
// stacked cells match.
std::vector<element> hex_as_wedges(const element& h) {
  return {wedge_record(h[0], h[1], h[2], h[4], h[5], h[6]), wedge_record(h[0], h[2], h[3], h[4], h[6], h[7])};
}

std::vector<element> hex_as_pyramids(const element& hex, node_id centre) {
  std::vector<element> pyramids;
  for (const face& f : faces_of(hex)) pyramids.push_back(pyramid_record(f[0], f[1], f[2], f[3], centre));
  return pyramids;
}

std::vector<element> hex_as_tets(const element& hex) {
  // A closed walk along cell edges through the six nodes off the diagonal. Node 1 is repeated so
  // that k + 1 stays in range at k = 5.
  constexpr unsigned ring[] = {1, 2, 3, 7, 4, 5, 1};
  std::vector<element> tets;
  for (unsigned k = 0; k < 6; ++k) tets.push_back(tet_record(hex[0], hex[ring[k + 1]], hex[ring[k]], hex[6]));
  return tets;
}

plain_mesh make_block(shape kind, unsigned n, double shake) {
  plain_mesh block{block_points(n, shake), {}};
  for (unsigned k = 0; k < n; ++k)
    for (unsigned j = 0; j < n; ++j)
      for (unsigned i = 0; i < n; ++i) add_cell(block, kind, block_cell(n, i, j, k));
  return block;
}

void load_mesh(tet_mesh& mesh, const plain_mesh& given, const load_options& options) {
  for (const vec3& point : given.points) mesh.add_node(point, options.size);
  for (const element& e : given.elements) {
    require(shape_of(e) == shape::T4);
    mesh.add_element(as_tet(e), 0, shape_quality(given.points, e));
  }
  require(mesh.build_neighbours());
  mesh.rebuild_node_elements();
  if (options.hard_boundary)
    for (const face& f : outer_faces_of(given.elements)) mesh.hard_input.add_hard_face(as_triangle(f));
}

void load_mesh(mixed_mesh& mesh, const plain_mesh& given, const load_options& options) {
  for (const vec3& point : given.points) mesh.add_node(point, options.size);
  for (const element& e : given.elements) mesh.add_element(e, 0, shape_quality(given.points, e));
  const id_list ids = all_ids(mesh.element_count());
  face_adjacency& links = mesh.adjacency();
  require(links.update_after_replacement({}, ids));
  // Conformity is asked of the links, so they must exist by now. One split face is enough to leave
  // the mode off.
  links.set_conforming_mode(std::ranges::all_of(ids, [&](element_id e) { return links.is_conforming(e); }));
  mesh.rebuild_node_elements();
  if (options.hard_boundary) mesh.hard_input.add_hard_faces(outer_faces_of(given.elements));
}

}  // namespace quor::brickwork
