// The element shapes and the local numbering of their nodes, edges and faces.
//
//        3                 4                 5              7-------6
//       /|\              / |\               /|\            /|      /|
//      / | \            / /| \             3---4          4-------5 |
//     0--|--1          / 3-|--2            | 2 |          | 3-----|-2
//      \ | /          / /  | /             |/ \|          |/      |/
//        2            0----1               0---1          0-------1
//       T4               P5                 W6               H8
//
// The base of a pyramid, wedge or hexahedron turns counter-clockwise seen from the top; nodes 0, 1, 2 of a tetrahedron
// turn clockwise seen from node 3. Every local face turns counter-clockwise seen from inside its element.
#pragma once

#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <optional>
#include <ranges>

#include "core/ids.hpp"
#include "core/static_vector.hpp"

namespace quor::brickwork {

// ---- Records: node ids, with `no_id` in the slots that the shape does not use

using edge = std::array<node_id, 2>;
using triangle = std::array<node_id, 3>;

/// A quadrangle, or a triangle with `no_id` last.
struct face : std::array<node_id, 4> {};

/// An element of a tetrahedral mesh.
struct tet : std::array<node_id, 4> {};

/// An element of a mixed mesh.
struct element : std::array<node_id, 8> {};

/// What code that serves both kinds of mesh takes for an element.
template <class T>
concept solid = std::same_as<T, tet> || std::same_as<T, element>;

constexpr face triangle_face(node_id a, node_id b, node_id c) { return {a, b, c, no_id}; }
constexpr face triangle_face(const triangle& t) { return triangle_face(t[0], t[1], t[2]); }
constexpr bool is_triangle(const face& f) { return f[3] == no_id; }
constexpr triangle as_triangle(const face& f) { return {f[0], f[1], f[2]}; }

constexpr element tet_record(node_id a, node_id b, node_id c, node_id d) {
  return {a, b, c, d, no_id, no_id, no_id, no_id};
}
constexpr element tet_record(const tet& t) { return tet_record(t[0], t[1], t[2], t[3]); }
constexpr element pyramid_record(node_id a, node_id b, node_id c, node_id d, node_id apex) {
  return {a, b, c, d, apex, no_id, no_id, no_id};
}
constexpr element wedge_record(node_id a, node_id b, node_id c, node_id d, node_id e, node_id f) {
  return {a, b, c, d, e, f, no_id, no_id};
}
constexpr tet as_tet(const element& e) { return {e[0], e[1], e[2], e[3]}; }

// ---- The shapes

/// In the order of their node counts, so that a range of shapes can be selected.
enum class shape : std::uint8_t { T4, P5, W6, H8 };

using local_index = std::uint8_t;
using local_pair = std::array<local_index, 2>;
using local_list = static_vector<local_index, 4>;

struct shape_table {
  unsigned kind;  ///< The number by which scores and patterns know the shape.
  unsigned node_count;
  unsigned edge_count;
  static_vector<local_list, 6> faces;
  /// The edges, then the two diagonals of each quadrangular face.
  static_vector<local_pair, 24> edges_and_diagonals;
  /// The two faces beside each edge: the first runs along the edge, the second against it.
  static_vector<local_pair, 12> edge_faces;
  static_vector<local_list, 8> node_faces;
  /// The far ends of the edges at each node. Three of them span a positive corner.
  static_vector<local_list, 8> node_neighbours;
};

// clang-format off
inline constexpr std::array<shape_table, 4> shape_tables{{
    {.kind = 12, .node_count = 4, .edge_count = 6,
     .faces = {{1, 2, 3}, {2, 0, 3}, {1, 3, 0}, {2, 1, 0}},
     .edges_and_diagonals = {{1, 2}, {2, 0}, {0, 1}, {3, 0}, {3, 1}, {3, 2}},
     .edge_faces = {{0, 3}, {1, 3}, {2, 3}, {2, 1}, {0, 2}, {1, 0}},
     .node_faces = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}},
     .node_neighbours = {{1, 3, 2}, {2, 3, 0}, {3, 1, 0}, {0, 1, 2}}},
    {.kind = 14, .node_count = 5, .edge_count = 8,
     .faces = {{0, 4, 1}, {1, 4, 2}, {2, 4, 3}, {3, 4, 0}, {0, 1, 2, 3}},
     .edges_and_diagonals = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}},
     .edge_faces = {{0, 3}, {1, 0}, {2, 1}, {3, 2}, {4, 0}, {4, 1}, {4, 2}, {4, 3}},
     .node_faces = {{3, 0, 4}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {0, 1, 2, 3}},
     .node_neighbours = {{1, 3, 4}, {2, 0, 4}, {3, 1, 4}, {0, 2, 4}, {0, 1, 2, 3}}},
    {.kind = 17, .node_count = 6, .edge_count = 9,
     .faces = {{0, 1, 2}, {3, 5, 4}, {2, 1, 4, 5}, {0, 2, 5, 3}, {1, 0, 3, 4}},
     .edges_and_diagonals = {{0, 3}, {1, 4}, {2, 5}, {1, 2}, {2, 0}, {0, 1}, {4, 5}, {5, 3}, {3, 4},
                             {2, 4}, {1, 5}, {0, 5}, {2, 3}, {1, 3}, {0, 4}},
     .edge_faces = {{4, 3}, {2, 4}, {3, 2}, {0, 2}, {0, 3}, {0, 4}, {2, 1}, {3, 1}, {4, 1}},
     .node_faces = {{0, 3, 4}, {0, 4, 2}, {0, 2, 3}, {1, 3, 4}, {1, 4, 2}, {1, 2, 3}},
     .node_neighbours = {{1, 2, 3}, {2, 0, 4}, {0, 1, 5}, {5, 4, 0}, {3, 5, 1}, {4, 3, 2}}},
    {.kind = 20, .node_count = 8, .edge_count = 12,
     .faces = {{0, 3, 7, 4}, {1, 5, 6, 2}, {0, 4, 5, 1}, {3, 2, 6, 7}, {0, 1, 2, 3}, {4, 7, 6, 5}},
     .edges_and_diagonals = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7},
                             {0, 7}, {3, 4}, {1, 6}, {5, 2}, {0, 5}, {4, 1}, {3, 6}, {2, 7}, {0, 2}, {1, 3}, {4, 6}, {7, 5}},
     .edge_faces = {{4, 2}, {4, 1}, {4, 3}, {4, 0}, {2, 5}, {1, 5}, {3, 5}, {0, 5}, {2, 0}, {1, 2}, {3, 1}, {0, 3}},
     .node_faces = {{0, 2, 4}, {1, 2, 4}, {1, 3, 4}, {0, 3, 4}, {0, 2, 5}, {1, 2, 5}, {1, 3, 5}, {0, 3, 5}},
     .node_neighbours = {{1, 3, 4}, {2, 0, 5}, {3, 1, 6}, {0, 2, 7}, {7, 5, 0}, {4, 6, 1}, {5, 7, 2}, {6, 4, 3}}},
}};
// clang-format on

constexpr shape shape_of(const tet&) { return shape::T4; }
constexpr shape shape_of(const element& e) {
  return e[4] == no_id ? shape::T4 : e[5] == no_id ? shape::P5 : e[6] == no_id ? shape::W6 : shape::H8;
}

constexpr const shape_table& table_of(shape s) { return shape_tables[static_cast<unsigned>(s)]; }
constexpr const shape_table& table_of(const solid auto& e) { return table_of(shape_of(e)); }

// ---- Nodes

constexpr unsigned node_count(const solid auto& e) { return table_of(e).node_count; }
constexpr unsigned node_count(const face& f) { return is_triangle(f) ? 3 : 4; }
constexpr unsigned node_count(const triangle&) { return 3; }
constexpr unsigned node_count(const edge&) { return 2; }

/// The slots of a record that are in use: a view, valid as long as the record.
template <class Record>
constexpr id_span nodes_of(const Record& record) {
  return {record.data(), node_count(record)};
}

/// The slot of a record that holds `node`.
template <class Record>
constexpr std::optional<unsigned> node_index(const Record& record, node_id node) {
  assert(node != no_id);
  unsigned matches = 0;  // Leaving the loop early would cost a mispredicted branch in every step of a walk.
  for (unsigned k = 0; k < record.size(); ++k) matches |= unsigned{record[k] == node} << k;
  if (matches == 0) return std::nullopt;
  return static_cast<unsigned>(std::countr_zero(matches));
}

template <class Record>
constexpr bool has_node(const Record& record, node_id node) {
  assert(node != no_id);
  bool found = false;
  for (node_id n : record) found |= n == node;
  return found;
}

/// The nodes joined to local node `k` by an edge.
constexpr static_vector<node_id, 4> node_neighbours(const solid auto& e, unsigned k) {
  static_vector<node_id, 4> nodes;
  for (local_index n : table_of(e).node_neighbours[k]) nodes.push_back(e[n]);
  return nodes;
}

/// The local faces that hold local node `k`.
constexpr const local_list& node_faces(const solid auto& e, unsigned k) { return table_of(e).node_faces[k]; }

// ---- Faces

constexpr unsigned face_count(const solid auto& e) { return table_of(e).faces.size(); }

/// Local face `k`, which in a tetrahedron lies opposite node `k`.
constexpr triangle element_face(const tet& t, unsigned k) {
  const local_list& f = table_of(shape::T4).faces[k];
  return {t[f[0]], t[f[1]], t[f[2]]};
}
constexpr face element_face(const element& e, unsigned k) {
  const local_list& f = table_of(e).faces[k];
  return {e[f[0]], e[f[1]], e[f[2]], f.size() == 4 ? e[f[3]] : no_id};
}

constexpr auto faces_of(const solid auto& e) {
  static_vector<decltype(element_face(e, 0)), 6> faces;
  for (unsigned k = 0, n = face_count(e); k < n; ++k) faces.push_back(element_face(e, k));
  return faces;
}

/// The same face seen from its other side: the first and third nodes change places.
constexpr triangle reversed(const triangle& t) { return {t[2], t[1], t[0]}; }
constexpr face reversed(const face& f) { return {f[2], f[1], f[0], f[3]}; }

/// The same quadrangle, listed from its node `k` on.
constexpr face starting_at(const face& quad, unsigned k) {
  return {quad[k % 4], quad[(k + 1) % 4], quad[(k + 2) % 4], quad[(k + 3) % 4]};
}

/// The half of a quadrangle that starts at its node `corner`. Corners c and c + 2 are the two halves of one split.
constexpr triangle corner_triangle(const face& quad, unsigned corner) {
  return {quad[corner % 4], quad[(corner + 1) % 4], quad[(corner + 2) % 4]};
}

/// Side `k` lies opposite node `k` of a triangle, and starts at node `k` of a quadrangle.
constexpr edge face_side(const triangle& t, unsigned k) { return {t[(k + 1) % 3], t[(k + 2) % 3]}; }
constexpr edge face_side(const face& f, unsigned k) {
  return is_triangle(f) ? face_side(as_triangle(f), k) : edge{f[k], f[(k + 1) % 4]};
}

template <class Face>
constexpr static_vector<edge, 4> sides_of(const Face& f) {
  static_vector<edge, 4> sides;
  for (unsigned k = 0, n = node_count(f); k < n; ++k) sides.push_back(face_side(f, k));
  return sides;
}

constexpr edge reversed(const edge& e) { return {e[1], e[0]}; }

/// The side of a triangle or a face that joins the two nodes, in either direction.
template <class Face>
constexpr std::optional<unsigned> face_edge_index(const Face& f, const edge& e) {
  for (unsigned k = 0, n = node_count(f); k < n; ++k)
    if (const edge side = face_side(f, k); side == e || side == reversed(e)) return k;
  return std::nullopt;
}

// ---- Edges and face diagonals

constexpr unsigned edge_count(const solid auto& e) { return table_of(e).edge_count; }
constexpr unsigned edge_and_diagonal_count(const solid auto& e) { return table_of(e).edges_and_diagonals.size(); }

/// Local edge `k`; the numbers from `edge_count` on are the face diagonals.
constexpr edge element_edge(const solid auto& e, unsigned k) {
  const auto [from, to] = table_of(e).edges_and_diagonals[k];
  return {e[from], e[to]};
}

constexpr static_vector<edge, 12> edges_of(const solid auto& e) {
  static_vector<edge, 12> edges;
  for (unsigned k = 0, n = edge_count(e); k < n; ++k) edges.push_back(element_edge(e, k));
  return edges;
}

constexpr local_pair edge_faces(const solid auto& e, unsigned k) { return table_of(e).edge_faces[k]; }

namespace detail {

inline constexpr local_index not_joined = 0xFF;

/// For each shape and each pair of local nodes, the edge or diagonal that joins them.
inline constexpr auto joining_edges = [] {
  std::array<std::array<std::array<local_index, 8>, 8>, 4> joins{};
  for (unsigned s = 0; s < joins.size(); ++s) {
    for (auto& row : joins[s]) row.fill(not_joined);
    local_index k = 0;
    for (const auto& [i, j] : shape_tables[s].edges_and_diagonals) joins[s][i][j] = joins[s][j][i] = k++;
  }
  return joins;
}();

}  // namespace detail

/// The local edge or face diagonal that joins nodes `a` and `b`.
constexpr std::optional<unsigned> edge_or_diagonal_index(const solid auto& e, node_id a, node_id b) {
  const auto i = node_index(e, a), j = node_index(e, b);
  if (!i || !j) return std::nullopt;
  const local_index k = detail::joining_edges[static_cast<unsigned>(shape_of(e))][*i][*j];
  if (k == detail::not_joined) return std::nullopt;
  return k;
}

/// The local edge that joins nodes `a` and `b`.
constexpr std::optional<unsigned> element_edge_index(const solid auto& e, node_id a, node_id b) {
  const auto k = edge_or_diagonal_index(e, a, b);
  if (!k || *k >= edge_count(e)) return std::nullopt;
  return k;
}

/// Of the two faces beside an edge of the element, the one that runs from `along[1]` to `along[0]`. Leaving each
/// element by this face turns clockwise around the edge, seen from `along[0]`.
constexpr std::optional<unsigned> face_against_edge(const solid auto& e, const edge& along) {
  const auto k = element_edge_index(e, along[0], along[1]);
  if (!k) return std::nullopt;
  return edge_faces(e, *k)[element_edge(e, *k)[0] == along[0] ? 1 : 0];
}

/// The other two slots (c, d) of a tetrahedron, such that (i, j, c, d) has the orientation of (0, 1, 2, 3).
constexpr local_pair tet_edge_positions(unsigned i, unsigned j) {
  assert(i != j);
  constexpr local_pair others[4][4] = {{{}, {2, 3}, {3, 1}, {1, 2}},
                                       {{3, 2}, {}, {0, 3}, {2, 0}},
                                       {{1, 3}, {3, 0}, {}, {0, 1}},
                                       {{2, 1}, {0, 2}, {1, 0}, {}}};
  return others[i][j];
}

// ---- Counting

struct shape_counts {
  unsigned tets = 0, pyramids = 0, wedges = 0, hexes = 0;

  constexpr unsigned& operator[](shape s) {
    return s == shape::T4 ? tets : s == shape::P5 ? pyramids : s == shape::W6 ? wedges : hexes;
  }
  friend constexpr bool operator==(const shape_counts&, const shape_counts&) = default;
};

constexpr shape_counts count_element_kinds(const std::ranges::range auto& elements) {
  shape_counts counts;
  for (const auto& e : elements) ++counts[shape_of(e)];
  return counts;
}

}  // namespace quor::brickwork

// `auto [a, b, c, d] = t;`
template <>
struct std::tuple_size<quor::brickwork::face> : std::integral_constant<std::size_t, 4> {};
template <>
struct std::tuple_size<quor::brickwork::tet> : std::integral_constant<std::size_t, 4> {};
template <std::size_t I>
struct std::tuple_element<I, quor::brickwork::face> : std::type_identity<quor::brickwork::node_id> {};
template <std::size_t I>
struct std::tuple_element<I, quor::brickwork::tet> : std::type_identity<quor::brickwork::node_id> {};
