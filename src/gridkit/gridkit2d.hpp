// Utilities over surface meshes.
#pragma once

#include <span>
#include <vector>

#include "gridkit/types.hpp"

namespace quor::gridkit2d {

/// The faces as triangles, in order and with their orientation: a triangle as it is, a quadrangle as two.
///
/// A quadrangle is cut along its shorter diagonal (of equal ones, that at its smallest id), unless only the other lies
/// inside it. The choice does not depend on how it is listed, so the two sides of an inner wall agree.
std::vector<triangle> split_Q4_into_T3(point_span points, std::span<const face> faces);

}  // namespace quor::gridkit2d
