// An edge (a, b) is removed by cutting the ring of nodes around it into faces and joining each face to a and to b.
//
//        a                 a
//       /|\               / \         The ring turns clockwise seen from a.
//     r0-|-r1    ->     r0---r1       A triangle gives two tetrahedra,
//       \|/               \ /         a quadrangle two pyramids.
//        b                 b
#pragma once

#include <span>

#include "geometry/shapes.hpp"

namespace quor::brickwork {

/// One way to cut a ring, by ring positions. Each face turns as the ring does; quadrangles come first.
struct ring_pattern {
  static_vector<local_list, 4> faces;
  static_vector<local_pair, 3> inner_edges;
};

/// Every triangulation of a ring of 3 to 6 nodes, in the order in which to try them; none for another size.
std::span<const ring_pattern> ring_triangulations(std::size_t ring_size);

/// The quadrangle-dominant cuts of a ring of 4, 5, 6 or 8 nodes; none for another size.
std::span<const ring_pattern> ring_quad_patterns(std::size_t ring_size);

/// What replaces the shell of an edge.
template <solid Element>
struct ring_filling {
  static_vector<Element, 8> elements;  ///< For each face of the pattern, its element with a, then that with b.
  static_vector<edge, 3> new_edges;
};

/// Fills the ring around `axis` = (a, b) by a pattern of its size. With `tet`, the pattern must be a triangulation.
template <solid Element>
constexpr ring_filling<Element> ring_configuration(const edge& axis, id_span ring, const ring_pattern& pattern) {
  const auto [a, b] = axis;
  ring_filling<Element> filling;
  for (const local_list& f : pattern.faces) {
    const node_id p = ring[f[0]], q = ring[f[1]], r = ring[f[2]];
    if constexpr (std::same_as<Element, tet>) {
      assert(f.size() == 3);
      filling.elements.push_back({p, q, r, a});
      filling.elements.push_back({r, q, p, b});
    } else {
      const bool is_quad = f.size() == 4;
      filling.elements.push_back(is_quad ? pyramid_record(r, q, p, ring[f[3]], a) : tet_record(p, q, r, a));
      filling.elements.push_back(is_quad ? pyramid_record(p, q, r, ring[f[3]], b) : tet_record(r, q, p, b));
    }
  }
  for (const auto& [from, to] : pattern.inner_edges) filling.new_edges.push_back({ring[from], ring[to]});
  return filling;
}

}  // namespace quor::brickwork
