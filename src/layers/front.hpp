#pragma once

#include <span>

#include "mesh/face_registry.hpp"

namespace quor::brickwork {

/// Takes out the faces that the element closes, and adds its other faces, reversed.
void toggle_front_faces(const element& built, face_registry& front);

/// The faces between the formed elements and the unmeshed space, each facing the latter.
struct layer_front {
  /// The faces on which the next layer is built. Their ids are dense.
  face_registry active;
  /// The faces on which the last wave formed nothing. The next layer may close against them; then they are forgotten.
  face_registry stalled;

  void move_across(std::span<const element> formed);
};

}  // namespace quor::brickwork
