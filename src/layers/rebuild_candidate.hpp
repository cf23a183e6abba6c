#pragma once

#include <optional>

#include "geometry/vec3.hpp"
#include "layers/candidate_checks.hpp"

namespace quor::brickwork {

/// The element between a front face and tops of which some have been merged, with each other or with nodes of the face.
/// None when they make no shape, or one that a builder would refuse.
std::optional<element> rebuild_candidate(point_span points, const face& base, const face& tops,
                                         const candidate_checks& checks);

}  // namespace quor::brickwork
