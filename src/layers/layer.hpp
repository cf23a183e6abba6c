#pragma once

#include <vector>

#include "geometry/shapes.hpp"

namespace quor::brickwork {

/// The elements proposed on a front, in the order in which they were built.
struct layer {
  /// How a candidate stands on the front.
  struct footing {
    face base;
    face tops;  ///< The nodes opposite the base, as its builder gave them.
  };

  std::vector<element> candidates;
  std::vector<footing> footings;  ///< One for each candidate.
  id_list new_nodes;              ///< In the store, and in no tetrahedron yet.
};

}  // namespace quor::brickwork
