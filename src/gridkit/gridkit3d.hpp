// Utilities over volume meshes.
#pragma once

#include <span>
#include <vector>

#include "gridkit/types.hpp"

namespace quor::gridkit3d {

/// The sum of the signed volumes.
double volume(point_span points, std::span<const element> elements);

/// Gives each target node the size interpolated linearly in the tetrahedron that holds its point. A target outside the
/// mesh keeps its size. The tetrahedra may have either orientation, and their nodes must have sizes.
void interpolate_metrics(const std::vector<vec3>& points, std::span<const tet> tets, id_span targets,
                         std::span<double> sizes);

}  // namespace quor::gridkit3d
