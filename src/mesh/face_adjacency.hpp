#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/open_hash_table.hpp"
#include "mesh/face_matching.hpp"
#include "mesh/mesh_store.hpp"

namespace quor::brickwork {

/// What lies across a face. Across a whole face, `first` and `second` are the same element.
struct face_link {
  element_id first;   ///< Across corner `code`, or `no_id`.
  element_id second;  ///< Across the opposite corner, or `no_id`.
  corner_code code;

  bool is_split() const { return code != whole_face; }
};

/// The links of a mixed mesh that is not yet conformal, in which each half of a quadrangle may have its own neighbour.
/// A triangle that meets half of a quadrangle has a whole link to the quadrangle's element.
///
/// The store's neighbour row holds the link of a whole face, and that of corner 0 or 1 of a split one. In conforming
/// mode no face is split: an operation that would split one fails.
class face_adjacency {
public:
  explicit face_adjacency(mesh_store<mixed_traits>& mesh) : mesh_(mesh) {}

  bool is_conforming_mode() const { return conforming_mode_; }
  /// Switch it on only when the mesh is conformal.
  void set_conforming_mode(bool conforming);

  // ---- Queries

  corner_code code(element_id e, unsigned f) const { return e < splits_.size() ? splits_[e].codes[f] : whole_face; }
  bool is_conforming(element_id e, unsigned f) const { return code(e, f) == whole_face; }
  /// Whether no face of the element is split.
  bool is_conforming(element_id e) const { return e >= splits_.size() || splits_[e].codes == split_row{}.codes; }

  element_id neighbour(element_id e, unsigned f) const { return mesh_.neighbour(e, f); }

  face_link neighbours(element_id e, unsigned f) const {
    const element_id low = mesh_.neighbour(e, f);
    const corner_code corner = code(e, f);
    if (corner == whole_face) return {low, low, corner};
    const element_id high = splits_[e].high_neighbours[f];
    return corner < 2 ? face_link{low, high, corner} : face_link{high, low, corner};
  }

  /// The first whole face of `e` across which `other` lies.
  std::optional<unsigned> conforming_face_toward(element_id e, element_id other) const;

  /// Whether the face is whole, or each half meets an element that has a whole face toward `e`.
  bool is_linked(element_id e, unsigned f) const;

  /// The triangles that face `neighbours().first` and `.second`. A whole quadrangle is cut from its first node, and a
  /// triangle is given twice.
  std::array<triangle, 2> split_quad_by_code(element_id e, unsigned f) const;

  /// Fills `found` with the elements across the faces of the listed ones, ascending.
  void neighbours_of_elements(id_span ids, id_list& found) const;
  /// The same, together with the listed elements.
  void collect_face_neighbours(id_span ids, id_list& found) const;

  struct face_pair {
    face_match own, other;
  };
  /// The face of `e` that holds `t` and the face of `other` that holds its reverse, if each is unique.
  std::optional<face_pair> match_face_pair(element_id e, element_id other, const triangle& t) const;

  // ---- Linking. An operation that returns false has changed nothing.

  /// Sets one side of a link, unchecked. The other half of a face that was whole keeps the old neighbour.
  void set_neighbour(element_id e, unsigned f, corner_code part, element_id other);
  void set_conforming(element_id e, unsigned f, element_id other);

  /// Forgets the element's own links.
  void reset_element(element_id e);

  /// Links `e`, which holds `t`, with `other`, which holds its reverse.
  bool link_across(element_id e, const triangle& t, element_id other);

  /// Links `e1`, which holds `t1`, and `e2`, which holds `t2`, with the element that holds both reversed (or `no_id`).
  bool link_triangles_to_quad(element_id e1, element_id e2, const triangle& t1, const triangle& t2,
                              element_id quad_element);

  /// Links the halves `t1` and `t2` of face `f` of `e` with the elements `a` and `b` (or `no_id`) that hold their
  /// reverses.
  bool link_split_quad(element_id e, unsigned f, const triangle& t1, element_id a, const triangle& t2, element_id b);

  /// Links new elements, already in the store, with each other and with the faces that met the old ones, whose own
  /// links are forgotten. False, with the new elements unlinked, when faces conflict or a surrounding face loses cover.
  bool update_after_replacement(id_span old_ids, id_span new_ids);

  // ---- For the mesh that owns the adjacency

  /// Follows a compaction of the elements.
  void renumber(id_span new_ids);
  /// Forgets all splits and leaves conforming mode.
  void clear();

private:
  struct split_row {
    std::array<element_id, 6> high_neighbours{};  ///< Across corner 2 or 3; read only where the face is split.
    std::array<corner_code, 6> codes{whole_face, whole_face, whole_face, whole_face, whole_face, whole_face};
  };

  struct part_ref {
    element_id owner;
    std::uint8_t local_face;
    corner_code part;
  };
  struct facing_part : part_ref {
    face_link saved;
  };
  struct open_part : part_ref {
    face nodes;
    std::uint32_t hash;
  };

  /// The scratch of `update_after_replacement`.
  struct relink_work {
    id_list old_ids, surrounding;
    std::vector<facing_part> facing;
    std::vector<open_part> parts;
    /// The parts not yet paired, by index in `parts`. Which of two halves of a quadrangle links last, and so which
    /// corner the face records, follows the order of its buckets.
    open_hash_table chains;
  };

  class relinker;

  /// A triangle on a face of `owner`, and the element (or `no_id`) that is to lie across it.
  struct half_link {
    element_id owner;
    face_match own;
    triangle nodes;
    element_id other;
  };

  bool link_halves(const half_link& first, const half_link& second);

  mesh_store<mixed_traits>& mesh_;
  std::vector<split_row> splits_;  ///< Elements beyond the end have no split face.
  bool conforming_mode_ = false;
  relink_work work_;
};

}  // namespace quor::brickwork
