#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>

#include "geometry/vec3.hpp"
#include "mesh/node_keys.hpp"

namespace quor::brickwork {

/// What lies across one side of a face.
struct face_across {
  /// The consistently oriented face that last lowered the angle, or `no_id`.
  face_id id = no_id;
  /// The least `dihedral_angle` with any other face on that side.
  double angle = std::numeric_limits<double>::max();
};

/// A changing set of oriented triangles and quadrangles, such as a front, indexed by their sides and diagonals.
/// A face and its reversed twin are two faces. An id lasts until its face is removed or the registry compacted; the id
/// that was freed last is the first to be used again.
class face_registry {
public:
  struct addition {
    face_id id;
    bool inserted;
  };

  id_type size() const { return ids_.size(); }
  bool empty() const { return ids_.empty(); }
  /// Every id is below this.
  face_id id_count() const { return count_of(faces_); }
  bool is_live(face_id id) const { return id < id_count() && faces_[id][0] != no_id; }

  /// A live face. The reference lasts until the registry changes.
  const face& operator[](face_id id) const {
    assert(is_live(id));
    return faces_[id];
  }

  /// The number of live faces that hold the node.
  unsigned node_uses(node_id node) const { return node < nodes_.size() ? nodes_[node].uses : 0; }
  /// The nodes of the live faces, ascending.
  id_list used_nodes() const;

  /// The face in this orientation.
  std::optional<face_id> find_face(const face& f) const {
    const auto* entry = may_have_face(f) ? ids_.find(f) : nullptr;
    return entry ? std::optional(entry->value) : std::nullopt;
  }

  /// The face in this orientation, or else its reversed twin.
  std::optional<face_id> find_face_or_twin(const face& f) const {
    const auto id = find_face(f);
    return id ? id : find_face(reversed(f));
  }

  /// A quadrangle that has this diagonal.
  std::optional<face_id> find_diagonal_face(const edge& diagonal) const {
    const auto* entry = may_join(diagonal, &node_entry::across_diagonals) ? diagonals_.find(diagonal) : nullptr;
    return entry ? std::optional(entry->value) : std::nullopt;
  }

  /// Whether the edge is a side of a live face.
  bool has_edge(const edge& e) const { return first_side(e) != no_id; }
  /// Whether the edge is a side of a live quadrangle.
  bool side_of_quad(const edge& e) const;
  /// Appends the faces that have the edge as a side, ascending.
  void faces_of_edge(const edge& e, id_list& faces) const;

  /// For each side of `f`, the best of the other faces on it; `f` itself and its twin do not count.
  /// Among faces at the same angle, a consistently oriented one wins.
  static_vector<face_across, 4> best_face_across_edges(point_span points, const face& f) const;

  /// A face that is already there keeps its id.
  addition add_face(const face& f);
  /// Adds the faces of `other` in the order of their ids, and gives how many were new.
  id_type add_faces(const face_registry& other);
  /// Adds the faces of `source` that `filter` holds in the same orientation.
  void add_common_faces(const face_registry& source, const face_registry& filter);
  /// Replaces the content.
  void assign_faces(std::span<const face> faces);

  /// Removes the face in this orientation, and tells whether it was there.
  bool remove_face(face f);
  /// Gives how many of the two were there.
  unsigned remove_face_and_twin(face f);
  /// Removes the faces of `other`, each in its own orientation, and gives how many were there.
  id_type remove_faces(const face_registry& other);

  /// Makes the ids dense. The live faces keep their order.
  void compact();
  /// Keeps the storage.
  void clear_faces();

private:
  /// Side k of a face has the code 4 * id + k.
  using side_code = id_type;

  /// A superset of some nodes, as one bit for each class of ids.
  using node_filter = std::uint32_t;
  /// The class of a node is the top bits of its 32-bit hash, as many as it takes to number the bits of a filter.
  static constexpr unsigned class_shift = 32 - std::countr_zero(unsigned{std::numeric_limits<node_filter>::digits});
  static constexpr node_filter filter_of(node_id node) {
    return node_filter{1} << (same_id::hash(node) >> class_shift);
  }

  /// Most look-ups fail, and what a node remembers of its partners refuses them without a visit to the tables.
  /// It forgets them only with its last face.
  struct node_entry {
    unsigned uses = 0;
    node_filter along_sides = 0, across_diagonals = 0;
  };

  bool may_join(const edge& e, node_filter node_entry::*partners) const {
    return std::max(e[0], e[1]) < nodes_.size() && (nodes_[e[0]].*partners & filter_of(e[1])) != 0 &&
           (nodes_[e[1]].*partners & filter_of(e[0])) != 0;
  }
  bool may_have_face(const face& f) const {
    return may_join({f[0], f[2]}, is_triangle(f) ? &node_entry::along_sides : &node_entry::across_diagonals);
  }

  side_code first_side(const edge& e) const {
    const auto* entry = may_join(e, &node_entry::along_sides) ? first_sides_.find(e) : nullptr;
    return entry ? entry->value : no_id;
  }

  face_across best_face_across(point_span points, const face& f, unsigned side) const;
  void register_face_nodes(const face& f);
  void clear_indexes();
  void register_face_sides(face_id id);
  void unregister_face_sides(face_id id);

  std::vector<face> faces_;  ///< A removed face starts with `no_id`.
  id_list free_ids_;
  face_id_map ids_;
  /// The sides on one edge form a chain, in ascending order and ended by `no_id`.
  edge_map<side_code> first_sides_;
  std::vector<side_code> next_sides_;
  edge_map<face_id> diagonals_;
  std::vector<node_entry> nodes_;
};

}  // namespace quor::brickwork
