// Two small services for those who move a node of a tetrahedral mesh.
#pragma once

#include <vector>

#include "core/mersenne_twister.hpp"
#include "geometry/quality.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

/// The point with a random offset in [low, high) added to each coordinate.
inline vec3 jitter_point(vec3 point, double low, double high, mersenne_twister& random) {
  for (unsigned axis = 0; axis < 3; ++axis) point[axis] += low + random.next() * (high - low) * 0x1p-32;
  return point;
}

/// Whether every listed tetrahedron has a quality above `threshold`. `qualities` is replaced by their qualities, up to
/// and including the first that fails.
inline bool listed_tets_above_quality(const tet_mesh& mesh, id_span tets, double threshold,
                                      std::vector<double>& qualities) {
  qualities.clear();
  for (element_id t : tets) {
    qualities.push_back(quality_t4(mesh.points(), mesh.element(t)));
    if (qualities.back() <= threshold) return false;
  }
  return true;
}

}  // namespace quor::brickwork
