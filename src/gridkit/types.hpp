// The utilities of this folder work on whole meshes given as plain arrays, and know nothing of the stores.
#pragma once

#include "core/ids.hpp"
#include "geometry/shapes.hpp"
#include "geometry/vec3.hpp"

namespace quor {

/// What the columns of a connectivity matrix are.
enum class element_type {
  edges = 3,
  faces = 5,    ///< Triangles and quadrangles in 4 rows, or triangles alone in 3.
  solids = 11,  ///< Any of the four shapes, in 8 rows.
  tets = 12,
};

namespace gridkit {
using namespace brickwork;
}
namespace gridkit2d {
using namespace brickwork;
}
namespace gridkit3d {
using namespace brickwork;
}

}  // namespace quor
