#pragma once

#include <array>
#include <span>
#include <vector>

#include "mesh/face_hash.hpp"

namespace quor::brickwork {

template <class Traits>
class mesh_store;

/// Works out the links of a patch of new elements that is to replace a set of old ones, before the mesh is touched.
template <class Traits>
class patch_linker {
public:
  using element_type = typename Traits::element_type;

  /// Matches the faces of the patch with each other and with the faces around the old elements. False unless they fit.
  bool plan(const mesh_store<Traits>& mesh, id_span old_ids, std::span<const element_type> patch);

  /// Writes the planned links, once the elements of the patch have their ids.
  void apply(mesh_store<Traits>& mesh, id_span new_ids) const;

private:
  static constexpr unsigned max_faces = Traits::max_faces;

  struct surrounding_face {
    element_id owner;
    unsigned local_face;
  };

  bool hash_surroundings(const mesh_store<Traits>& mesh, id_span old_ids);
  bool read_partners();
  bool meets_a_neighbour_twice(id_type patch_index) const;

  // Side `max_faces` * i + k is face k of element i of the patch; the sides of the surrounding faces follow.
  face_hash<typename Traits::face_type> faces_;
  id_list partners_;  ///< For each side of the patch, the side that meets it, or `no_id`.
  std::vector<surrounding_face> surroundings_;
  id_list sorted_old_ids_;
  bool on_boundary_ = false;
};

}  // namespace quor::brickwork
