// Edges and faces compared and looked up by their nodes.
#pragma once

#include "core/flat_table.hpp"
#include "geometry/shapes.hpp"

namespace quor::brickwork {

// ---- Comparisons: 1 for the same face in the same orientation, -1 for the same face reversed, else 0

namespace detail {

template <unsigned Count, class Record>
constexpr unsigned smallest_position(const Record& ids) {
  unsigned position = 0;
  for (unsigned k = 1; k < Count; ++k)
    if (ids[k] < ids[position]) position = k;
  return position;
}

template <unsigned Count, class Record>
constexpr int compare_cycles(const Record& f, const Record& g) {
  const unsigned i = smallest_position<Count>(f), j = smallest_position<Count>(g);
  if (f[i] != g[j]) return 0;
  if (Count == 4 && f[(i + 2) % Count] != g[(j + 2) % Count]) return 0;
  const edge beside_f{f[(i + 1) % Count], f[(i + Count - 1) % Count]};
  const node_id after = g[(j + 1) % Count], before = g[(j + Count - 1) % Count];
  if (beside_f[0] == after && beside_f[1] == before) return 1;
  return beside_f[0] == before && beside_f[1] == after ? -1 : 0;
}

}  // namespace detail

constexpr int compare_triangles(const triangle& t, const triangle& u) { return detail::compare_cycles<3>(t, u); }
constexpr int compare_quads(const face& q, const face& r) { return detail::compare_cycles<4>(q, r); }

constexpr int compare_tri_or_quad(const triangle& t, const triangle& u) { return compare_triangles(t, u); }
constexpr int compare_tri_or_quad(const face& f, const face& g) {
  if (is_triangle(f) != is_triangle(g)) return 0;
  return is_triangle(f) ? detail::compare_cycles<3>(f, g) : compare_quads(f, g);
}

/// A strict weak order that ignores orientation and rotation. Triangles come first.
constexpr bool face_less(const face& f, const face& g) {
  const auto sort_key = [](const face& h) -> std::array<id_type, 5> {
    if (is_triangle(h)) return {0, h[0] + h[1] + h[2], std::min({h[0], h[1], h[2]}), std::max({h[0], h[1], h[2]}), 0};
    const unsigned i = detail::smallest_position<4>(h);
    const node_id after = h[(i + 1) % 4], before = h[(i + 3) % 4];
    return {1, h[i], std::min(after, before), h[(i + 2) % 4], std::max(after, before)};
  };
  return sort_key(f) < sort_key(g);
}

// ---- Sets and maps

/// The same for every order of the ids: rotations and reversals of a key hash alike. Where a pass walks the buckets
/// of an `open_hash_table` in order, this hash decides that order.
template <std::size_t Count>
constexpr std::uint32_t node_tuple_hash(const std::array<node_id, Count>& ids) {
  constexpr std::uint32_t offset_basis = 0x811C9DC5, prime = 0x01000193;
  std::uint32_t sum = 0;
  for (node_id id : ids) sum += (id ^ offset_basis) * prime;
  return sum;
}

/// The same for every order of the ids, with well mixed high bits, for the sets and maps, whose order is that of
/// insertion. Each id is scrambled before it is added, as the nodes of a structured mesh give the same plain sum over
/// and over.
template <std::size_t Count>
constexpr std::uint32_t spread_tuple_hash(const std::array<node_id, Count>& ids) {
  constexpr std::uint64_t golden_ratio = 0x9E3779B97F4A7C15;
  std::uint64_t sum = 0;
  for (node_id id : ids) sum += (id * golden_ratio) ^ ((id * golden_ratio) >> 32);
  return static_cast<std::uint32_t>((sum * golden_ratio) >> 32);
}

/// An edge equals its reverse, and a face its reversed twin.
struct either_orientation {
  static constexpr std::uint32_t hash(const auto& key) { return spread_tuple_hash(key); }
  static constexpr bool equal(const edge& e, const edge& f) {
    return (e[0] == f[0] && e[1] == f[1]) || (e[0] == f[1] && e[1] == f[0]);
  }
  static constexpr bool equal(const triangle& t, const triangle& u) { return compare_triangles(t, u) != 0; }
  static constexpr bool equal(const face& f, const face& g) { return compare_tri_or_quad(f, g) != 0; }
};

/// A face equals only its own rotations.
struct same_orientation {
  static constexpr std::uint32_t hash(const face& f) { return spread_tuple_hash(f); }
  static constexpr bool equal(const face& f, const face& g) { return compare_tri_or_quad(f, g) == 1; }
};

template <class Key>
using node_key_set = flat_table<Key, either_orientation>;
using edge_set = node_key_set<edge>;
using triangle_set = node_key_set<triangle>;
using face_set = node_key_set<face>;

template <class Value = id_type>
using edge_map = flat_table<edge, either_orientation, Value>;
template <class Value = id_type>
using triangle_map = flat_table<triangle, either_orientation, Value>;

using face_id_map = flat_table<face, same_orientation, face_id>;

}  // namespace quor::brickwork
