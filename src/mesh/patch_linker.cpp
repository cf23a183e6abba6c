/*
 * Linking runs in two phases, so that a patch which does not fit is turned down before any link is
 * written. The plan hashes the faces around the old elements, then those of the patch, and reads
 * off which side meets which; applying it turns that table into neighbour links. The table and the
 * list of surrounding faces carry the result from one phase to the other, so the second needs a
 * plan that returned true and surrounding elements that have kept their ids since.
 */
#include "mesh/patch_linker.hpp"

#include <algorithm>
#include <cstdint>

#include "mesh/mesh_store.hpp"

namespace quor::brickwork {

template <class Traits>
bool patch_linker<Traits>::plan(const mesh_store<Traits>& mesh, id_span old_ids, std::span<const element_type> patch) {
  faces_.reset(max_faces * (old_ids.size() + patch.size()));
  // Sized before hash_surroundings, which numbers the surrounding sides from count_of(partners_)
  // on. With 4 faces per element and a patch of 3, sides 0 to 11 belong to the patch and 12 is the
  // first surrounding one.
  partners_.assign(max_faces * patch.size(), no_id);
  // These faces go in before those of the patch: read_partners takes the surrounding side of a
  // pair to be its first.
  if (!hash_surroundings(mesh, old_ids)) return false;
  for (id_type i = 0; i < patch.size(); ++i)
    if (!faces_.insert_faces(patch[i], i * max_faces)) return false;
  if (!read_partners()) return false;
  for (id_type i = 0; i < patch.size(); ++i)
    if (meets_a_neighbour_twice(i)) return false;
  return true;
}

template <class Traits>
bool patch_linker<Traits>::hash_surroundings(const mesh_store<Traits>& mesh, id_span old_ids) {
  sorted_old_ids_.assign(old_ids.begin(), old_ids.end());
  sort_unique(sorted_old_ids_);
  if (sorted_old_ids_.size() < old_ids.size()) return false;

  surroundings_.clear();
  on_boundary_ = false;
  for (element_id e : old_ids) {
    assert(mesh.is_live(e));
    const element_type& nodes = mesh.element(e);
    for (unsigned k = 0, n = face_count(nodes); k < n; ++k) {
      const element_id other = mesh.neighbour(e, k);
      on_boundary_ |= other == no_id;
      if (other == no_id || std::ranges::binary_search(sorted_old_ids_, other)) continue;
      const unsigned back = mesh.neighbour_slot(other, e);
      const id_type side = count_of(partners_) + count_of(surroundings_);
      // When back is max_faces, the neighbour has no link to e, and apply would have no slot to
      // rewrite.
      if (back == max_faces || !faces_.insert(reversed(element_face(nodes, k)), side)) return false;
      surroundings_.push_back({other, back});
    }
  }
  return true;
}

// A surrounding face must be met by the patch. A face of the patch may be left bare only where the boundary was
// reached.
template <class Traits>
bool patch_linker<Traits>::read_partners() {
  const id_type patch_sides = count_of(partners_);
  for (const auto& [nodes, first, second] : faces_.entries()) {
    if (second >= patch_sides) {
      if (first >= patch_sides || !on_boundary_) return false;
      continue;
    }
    partners_[second] = first;
    if (first < patch_sides) partners_[first] = second;
  }
  return true;
}

template <class Traits>
bool patch_linker<Traits>::meets_a_neighbour_twice(id_type patch_index) const {
  const id_type patch_sides = count_of(partners_);
  static_vector<std::uint64_t, max_faces> met;
  for (unsigned k = 0; k < max_faces; ++k) {
    const id_type side = partners_[patch_index * max_faces + k];
    if (side == no_id) continue;
    // Owners are shifted past the patch indices, so that element 2 of the mesh is not taken for
    // element 2 of the patch.
    const std::uint64_t neighbour =
        side < patch_sides ? side / max_faces : std::uint64_t{patch_sides} + surroundings_[side - patch_sides].owner;
    if (std::ranges::find(met, neighbour) != met.end()) return true;
    met.push_back(neighbour);
  }
  return false;
}

template <class Traits>
void patch_linker<Traits>::apply(mesh_store<Traits>& mesh, id_span new_ids) const {
  const id_type patch_sides = count_of(partners_);
  for (id_type side = 0; side < patch_sides; ++side) {
    const element_id e = new_ids[side / max_faces];
    const id_type partner = partners_[side];
    element_id other = no_id;
    if (partner < patch_sides) {
      other = new_ids[partner / max_faces];
    } else if (partner != no_id) {
      const surrounding_face& outer = surroundings_[partner - patch_sides];
      other = outer.owner;
      // The loop visits patch sides only, so the link back from a surrounding element has to be
      // written here; a pair within the patch is visited from both ends.
      mesh.set_neighbour(other, outer.local_face, e);
    }
    mesh.set_neighbour(e, side % max_faces, other);
  }
}

template class patch_linker<tet_traits>;
template class patch_linker<mixed_traits>;

}  // namespace quor::brickwork
