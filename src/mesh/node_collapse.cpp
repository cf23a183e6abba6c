/*
 * Merges one node into another within a single record. A record without `from` comes back
 * unchanged, one that holds only `from` has that slot renamed, and one that holds both goes to the
 * `shrink` overload for its type, which builds the smaller shape or returns nothing.
 */
#include "mesh/node_collapse.hpp"

namespace quor::brickwork {
namespace {

/// Of two corners of a quadrangle, the one that directly follows the other.
std::optional<unsigned> later_corner(unsigned i, unsigned j) {
  // The modulo closes the cycle: corners 3 and 0 give 0. Opposite corners, such as 0 and 2, give
  // nothing.
  if ((i + 1) % 4 == j) return j;
  if ((j + 1) % 4 == i) return i;
  return std::nullopt;
}

// In each of these, slot `from` merges into slot `to` of the same record.

std::optional<face> shrink(const face& f, unsigned from, unsigned to) {
  const auto later = later_corner(from, to);
  if (is_triangle(f) || !later) return std::nullopt;
  // The two untouched corners follow the later one, which keeps the orientation: merging 1 into 2
  // gives corners 2, 3, 0.
  return triangle_face(f[to], f[(*later + 1) % 4], f[(*later + 2) % 4]);
}

std::optional<tet> shrink(const tet&, unsigned, unsigned) { return std::nullopt; }

std::optional<element> shrink(const element& e, unsigned from, unsigned to) {
  if (shape_of(e) == shape::P5 && from < 4 && to < 4) {
    if (const auto later = later_corner(from, to))
      return tet_record(e[to], e[(*later + 2) % 4], e[(*later + 1) % 4], e[4]);
  }
  // Slots k and k + 3 are the ends of an edge between the triangles. Merging 0 into 3 leaves the
  // base 1, 4, 5, 2 under apex 3.
  if (shape_of(e) == shape::W6 && from % 3 == to % 3) {
    const unsigned next = (from + 1) % 3, last = (from + 2) % 3;
    return pyramid_record(e[next], e[next + 3], e[last + 3], e[last], e[to]);
  }
  return std::nullopt;
}

template <class Record>
std::optional<Record> collapse(node_id from, node_id to, Record record) {
  const auto from_slot = node_index(record, from);
  if (from == to || !from_slot) return record;
  if (const auto to_slot = node_index(record, to)) return shrink(record, *from_slot, *to_slot);
  record[*from_slot] = to;
  return record;
}

}  // namespace

std::optional<face> collapse_node_in_face(node_id from, node_id to, face f) { return collapse(from, to, f); }
std::optional<element> collapse_node_in_element(node_id from, node_id to, element e) { return collapse(from, to, e); }
std::optional<tet> collapse_node_in_element(node_id from, node_id to, tet t) { return collapse(from, to, t); }

}  // namespace quor::brickwork
