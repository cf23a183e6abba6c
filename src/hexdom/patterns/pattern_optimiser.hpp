// The greedy pass that trades small groups of elements for nobler ones on the same nodes, best gain first.
#pragma once

#include <array>

#include "hexdom/patterns/pattern.hpp"
#include "optim/optimiser.hpp"

namespace quor::brickwork {

struct pattern_report {
  double best_gain = 0;  ///< 0 when nothing was applied.
  std::array<id_type, pattern_count> counts{};

  id_type count(pattern p) const { return counts[static_cast<unsigned>(p)]; }
};

/// Works with the optimiser's `params` and `criteria`, and respects its `excluded_elements` and `changed_nodes`.
class pattern_optimiser {
public:
  explicit pattern_optimiser(optimiser_h8& optimiser) : optimiser_(optimiser) {}

  void setup_pattern_pass(const pattern_settings& settings) { settings_ = settings; }

  /// One pass over the mesh, which goes on around each change until no pattern gains enough.
  pattern_report apply_best_patterns();

private:
  optimiser_h8& optimiser_;
  pattern_settings settings_;
};

}  // namespace quor::brickwork
