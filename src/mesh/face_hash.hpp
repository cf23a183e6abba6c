// Finds the faces that elements share, from their nodes alone.
#pragma once

#include <bit>
#include <cassert>
#include <span>
#include <vector>

#include "geometry/shapes.hpp"
#include "mesh/node_keys.hpp"

namespace quor::brickwork {

/// Pairs each face with its reverse. `Face` is `triangle` or `face`; a side is any number that the caller gives.
template <class Face>
class face_hash {
public:
  struct entry {
    Face nodes;      ///< As the first side lists them.
    id_type first;   ///< The side that brought the face.
    id_type second;  ///< The side that brought its reverse; `no_id` for an outer face of the set.
  };

  /// Empties the table, for at most `faces` insertions. Its cost follows `faces`, not earlier uses.
  void reset(std::size_t faces) {
    entries_.clear();
    slots_.assign(std::bit_ceil(faces + faces / 2 + 1), no_id);
  }

  /// False when the face is already there in this orientation, or has both its sides.
  bool insert(const Face& nodes, id_type side) {
    assert(entries_.size() + 1 < slots_.size());
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = spread_tuple_hash(nodes) & mask;
    for (; slots_[slot] != no_id; slot = (slot + 1) & mask) {
      entry& known = entries_[slots_[slot]];
      const int order = compare_tri_or_quad(known.nodes, nodes);
      if (order == 0) continue;
      if (order > 0 || known.second != no_id) return false;
      known.second = side;
      return true;
    }
    slots_[slot] = count_of(entries_);
    entries_.push_back({nodes, side, no_id});
    return true;
  }

  /// Inserts the faces of an element, local face k as side `first_side` + k. False at the first that does not fit.
  bool insert_faces(const solid auto& e, id_type first_side) {
    for (unsigned k = 0, n = face_count(e); k < n; ++k)
      if (!insert(element_face(e, k), first_side + k)) return false;
    return true;
  }

  /// The distinct faces, in the order in which they first came.
  std::span<const entry> entries() const { return entries_; }

  /// Overwrites the neighbour rows of elements whose face k was inserted as side `Faces` * element + k.
  template <std::size_t Faces>
  void write_neighbours(std::vector<std::array<element_id, Faces>>& rows) const {
    for (auto& row : rows) row.fill(no_id);
    for (const auto& [nodes, first, second] : entries_) {
      if (second == no_id) continue;
      rows[first / Faces][first % Faces] = second / Faces;
      rows[second / Faces][second % Faces] = first / Faces;
    }
  }

private:
  std::vector<entry> entries_;
  id_list slots_;
};

}  // namespace quor::brickwork
