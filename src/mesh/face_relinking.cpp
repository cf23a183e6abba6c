// Rebuilds the face adjacency around a replacement, where whole faces and halves of quadrangles may meet.
#include <algorithm>
#include <optional>

#include "core/guards.hpp"
#include "mesh/face_adjacency.hpp"

namespace quor::brickwork {
namespace {

/// Which parts a pass may pair. Whole faces go first, so that a quadrangle is split only when it has no twin.
enum class pairing { whole_triangles, whole_quads, triangle_with_corner, any };
constexpr pairing passes[] = {pairing::whole_triangles, pairing::whole_quads, pairing::triangle_with_corner,
                              pairing::any};

}  // namespace

class face_adjacency::relinker {
public:
  explicit relinker(face_adjacency& links) : links_(links), mesh_(links.mesh_), work_(links.work_) {}

  bool run(id_span old_ids, id_span new_ids) {
    for (element_id e : new_ids) links_.reset_element(e);
    if (!collect_faces_facing(old_ids)) return false;

    undo_guard rollback([&] { restore(new_ids); });
    open_parts(old_ids, new_ids);
    const bool linked = std::ranges::all_of(passes, [&](pairing pass) { return pair_pass(pass); }) && join_halves() &&
                        keeps_cover() && opens_no_hole(old_ids, new_ids) && respects_mode(new_ids) &&
                        leaves_no_tet_between_twins(new_ids);
    if (!linked) return false;
    rollback.keep();
    for (element_id e : old_ids) links_.reset_element(e);
    return true;
  }

private:
  /// Lists the parts of the surrounding faces that meet an old element. False when an old element is listed twice.
  bool collect_faces_facing(id_span old_ids) {
    work_.old_ids.assign(old_ids.begin(), old_ids.end());
    sort_unique(work_.old_ids);
    links_.neighbours_of_elements(old_ids, work_.surrounding);
    subtract_sorted(work_.surrounding, work_.old_ids);

    const auto is_old = [&](element_id e) { return std::ranges::binary_search(work_.old_ids, e); };
    work_.facing.clear();
    for (element_id e : work_.surrounding)
      for (std::uint8_t f = 0; f < face_count(mesh_.element(e)); ++f) {
        const face_link link = links_.neighbours(e, f);
        if (is_old(link.first)) work_.facing.push_back({{e, f, link.code}, link});
        if (link.is_split() && is_old(link.second)) work_.facing.push_back({{e, f, opposite_corner(link.code)}, link});
      }
    return work_.old_ids.size() == old_ids.size();
  }

  /// Unlinks the facing parts, and hashes them and the new faces, each quadrangle with its four corners.
  void open_parts(id_span old_ids, id_span new_ids) {
    work_.parts.clear();
    work_.chains.reset(old_ids.size() + new_ids.size());
    for (const facing_part& facing : work_.facing) {
      links_.set_neighbour(facing.owner, facing.local_face, facing.part, no_id);
      if (cover(links_.neighbours(facing.owner, facing.local_face)) == 0)
        links_.set_conforming(facing.owner, facing.local_face, no_id);
      open_with_corners(facing);
    }
    for (element_id e : new_ids)
      for (std::uint8_t f = 0; f < face_count(mesh_.element(e)); ++f) open_with_corners({e, f, whole_face});
  }

  void open_with_corners(const part_ref& ref) {
    const face nodes = element_face(mesh_.element(ref.owner), ref.local_face);
    const auto open = [&](corner_code part) {
      const face part_nodes = face_part(nodes, part);
      const std::uint32_t hash = node_tuple_hash(part_nodes);
      work_.chains.insert(hash, count_of(work_.parts));
      work_.parts.push_back({{ref.owner, ref.local_face, part}, part_nodes, hash});
    };
    open(ref.part);
    if (ref.part == whole_face && !is_triangle(nodes))
      for (corner_code corner = 0; corner < 4; ++corner) open(corner);
  }

  static bool admits(pairing pass, const open_part& a, const open_part& b) {
    const auto is_whole_triangle = [](const open_part& p) { return p.part == whole_face && is_triangle(p.nodes); };
    switch (pass) {
      case pairing::whole_triangles: return is_whole_triangle(a) && is_whole_triangle(b);
      case pairing::whole_quads: return !is_triangle(a.nodes) && !is_triangle(b.nodes);
      case pairing::triangle_with_corner: return is_whole_triangle(a) || is_whole_triangle(b);
      case pairing::any: break;
    }
    return true;
  }

  /// Pairs the parts bucket by bucket, each with the later ones of its chain; the pairs leave the table. False when a
  /// part has two partners, or one on its own side, or when a link is refused.
  bool pair_pass(pairing pass) {
    open_hash_table& chains = work_.chains;
    for (std::uint32_t bucket = 0; bucket < chains.bucket_count(); ++bucket)
      for (auto at = chains.first(bucket); at != open_hash_table::chain_end; at = chains.next(at)) {
        const open_part& part = work_.parts[chains.value(at)];
        std::optional<open_hash_table::position> partner;
        for (auto later = chains.next(at); later != open_hash_table::chain_end; later = chains.next(later)) {
          const open_part& other = work_.parts[chains.value(later)];
          if (other.hash != part.hash || !admits(pass, part, other)) continue;
          const int sign = compare_tri_or_quad(part.nodes, other.nodes);
          if (sign == 0) continue;
          if (sign > 0 || partner) return false;
          partner = later;
        }
        if (!partner) continue;
        const open_part& other = work_.parts[chains.value(*partner)];
        if (!link_slot(part, other.owner) || !link_slot(other, part.owner)) return false;
        chains.erase(at);
        chains.erase(*partner);
      }
    return true;
  }

  /// Links one side, unless it already has another neighbour or is split along the other diagonal.
  bool link_slot(const part_ref& ref, element_id other) {
    const face_link link = links_.neighbours(ref.owner, ref.local_face);
    const auto is_open = [&](element_id held) { return held == no_id || held == other; };
    if (!link.is_split() && link.first != no_id) return link.first == other;
    if (link.is_split()) {
      const bool fits = ref.part == whole_face  ? is_open(link.first) && is_open(link.second)
                        : ref.part == link.code ? is_open(link.first)
                                                : ref.part == opposite_corner(link.code) && is_open(link.second);
      if (!fits) return false;
    }
    links_.set_neighbour(ref.owner, ref.local_face, ref.part, other);
    return true;
  }

  /// Makes a surrounding quadrangle whole again where both its halves now meet its twin.
  bool join_halves() {
    return std::ranges::all_of(work_.facing, [&](const facing_part& facing) {
      const face_link link = links_.neighbours(facing.owner, facing.local_face);
      if (!link.is_split() || link.first != link.second || link.first == no_id) return true;
      return links_.link_across(facing.owner, links_.split_quad_by_code(facing.owner, facing.local_face)[0],
                                link.first);
    });
  }

  /// How many halves of a face have a neighbour.
  static unsigned cover(const face_link& link) {
    return (link.first != no_id ? 1U : 0U) + (link.second != no_id ? 1U : 0U);
  }

  bool keeps_cover() const {
    return std::ranges::all_of(work_.facing, [&](const facing_part& facing) {
      return cover(links_.neighbours(facing.owner, facing.local_face)) >= cover(facing.saved);
    });
  }

  /// A new face may stay bare only where the old elements reached the boundary.
  bool opens_no_hole(id_span old_ids, id_span new_ids) const {
    const auto is_enclosed = [&](element_id e) {
      for (unsigned f = 0, n = face_count(mesh_.element(e)); f < n; ++f)
        if (cover(links_.neighbours(e, f)) < 2) return false;
      return true;
    };
    return old_ids.empty() || !std::ranges::all_of(old_ids, is_enclosed) || std::ranges::all_of(new_ids, is_enclosed);
  }

  /// A tetrahedron on the four corners of a quadrangle may lie against it, but not between two such quadrangles: their
  /// elements would meet on those nodes with the tetrahedron inside them. Only a tetrahedron with new links can be.
  bool leaves_no_tet_between_twins(id_span new_ids) const {
    const auto lies_between_twins = [&](element_id e) {
      const element& record = mesh_.element(e);
      if (shape_of(record) != shape::T4) return false;
      const auto has_quad_on_its_nodes = [&](element_id other) {
        return std::ranges::any_of(faces_of(mesh_.element(other)), [&](const face& f) {
          return !is_triangle(f) && std::ranges::all_of(f, [&](node_id node) { return has_node(record, node); });
        });
      };
      element_id found = no_id;
      for (unsigned f = 0; f < face_count(record); ++f) {
        const element_id other = links_.neighbour(e, f);
        if (other == no_id || other == found || !has_quad_on_its_nodes(other)) continue;
        if (found != no_id) return true;
        found = other;
      }
      return false;
    };
    return std::ranges::none_of(new_ids, lies_between_twins) &&
           std::ranges::none_of(work_.surrounding, lies_between_twins);
  }

  bool respects_mode(id_span new_ids) const {
    const auto is_whole = [&](element_id e) { return links_.is_conforming(e); };
    return !links_.is_conforming_mode() ||
           (std::ranges::all_of(new_ids, is_whole) && std::ranges::all_of(work_.surrounding, is_whole));
  }

  void restore(id_span new_ids) {
    for (const facing_part& facing : work_.facing) {
      const face_link& saved = facing.saved;
      if (saved.is_split())
        links_.set_neighbour(facing.owner, facing.local_face, opposite_corner(saved.code), saved.second);
      links_.set_neighbour(facing.owner, facing.local_face, saved.code, saved.first);
    }
    for (element_id e : new_ids) links_.reset_element(e);
  }

  face_adjacency& links_;
  const mesh_store<mixed_traits>& mesh_;
  relink_work& work_;
};

bool face_adjacency::update_after_replacement(id_span old_ids, id_span new_ids) {
  return relinker(*this).run(old_ids, new_ids);
}

}  // namespace quor::brickwork
