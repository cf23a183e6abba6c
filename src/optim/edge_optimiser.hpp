// The edge optimiser tries removal, split and collapse on one edge, and commits the best if it gains enough.
#pragma once

#include <limits>
#include <optional>

#include "geometry/quality.hpp"
#include "optim/optimiser.hpp"

namespace quor::brickwork {

/// The defaults switch every operator off, and accept any valid change.
struct edge_rules {
  static constexpr unsigned any_ring = std::numeric_limits<unsigned>::max();
  static constexpr double endless = std::numeric_limits<double>::max();

  unsigned largest_ring = 0;                   ///< Of an edge that may be removed.
  double collapse_below = 0;                   ///< A metric length; with an exponent of 1, every edge has length 1.
  double split_above = endless;                ///< The same. No edge is split once the budget is exhausted.
  double quality_factor = negligible_quality;  ///< Every new element must be better than this times the worst old one.
  double required_ratio = negligible_quality;  ///< Of the new value to the old.
  double exponent = 1;                         ///< The shape exponent of those values.
  bool conformal = true;                       ///< Whether a mixed mesh is conformal and must stay so.
  /// In a mixed mesh, a shell is first made to conform, even if nothing is then gained. In a tetrahedral mesh, an edge
  /// between two hard nodes can only be split, whatever its length and the shapes that result.
  bool repair = false;
};

/// Returns the ratio of the new value to the old if the mesh was changed. The edge must not be hard. The nodes of a
/// split or a repair are appended to `new_nodes`; a node that a collapse removes is left in the store, unattached.
std::optional<double> optimise_edge(optimiser_th4& opt, const edge_item& item, const edge_rules& rules,
                                    id_list& new_nodes);
std::optional<double> optimise_edge(optimiser_h8& opt, const edge_item& item, const edge_rules& rules,
                                    id_list& new_nodes);

}  // namespace quor::brickwork
