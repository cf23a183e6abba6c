/*
 * Moves a front across built elements by cancelling the faces they share with it and adding the
 * others reversed.
 */
#include "layers/front.hpp"

namespace quor::brickwork {

void toggle_front_faces(const element& built, face_registry& front) {
  for (const face& f : faces_of(built))
    if (!front.remove_face(f)) front.add_face(reversed(f));
}

void layer_front::move_across(std::span<const element> formed) {
  const face_registry before = active;
  for (const element& e : formed)
    for (const face& f : faces_of(e))
      if (!active.remove_face(f) && !stalled.remove_face(f)) active.add_face(reversed(f));

  // Only now may the old stalled faces go, since the elements could close against them above.
  // Active faces that were there before and still are had nothing formed on them.
  stalled.clear_faces();
  stalled.add_common_faces(active, before);
  active.remove_faces(stalled);
  active.compact();
}

}  // namespace quor::brickwork
