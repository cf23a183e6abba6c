// The bins of the two histograms of a result.
#pragma once

#include <array>
#include <cfloat>

namespace quor::brickwork {

inline constexpr std::array shape_quality_bounds{0.0, 0.01, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};

/// The bounds above 1 are the reciprocals of those below it.
inline constexpr std::array edge_length_bounds{0.0,  0.1,  0.2,  0.3,  0.4, 0.5, 0.6,  0.7, 0.8,  0.9,    1.0,
                                               1.11, 1.25, 1.43, 1.67, 2.0, 2.5, 3.33, 5.0, 10.0, DBL_MAX};

}  // namespace quor::brickwork
