#pragma once

#include <limits>

namespace quor::brickwork {

/// The mesher's settings that the layers follow.
struct layer_settings {
  double target_metric = 0;  ///< The size to which the layers grow or shrink; 0 for none.
  double max_gradation = std::numeric_limits<double>::max();
  double optim_weight = 0.6;  ///< Weighs shape (1) against the fit of the edges to the sizes (0).
  bool layer_nodes = false;   ///< Favours regular layers over the sizes.
};

}  // namespace quor::brickwork
