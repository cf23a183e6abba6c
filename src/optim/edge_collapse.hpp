// Edge collapse: both ends merge into a new node between them, or else one end disappears onto a neighbour.
#pragma once

#include <optional>
#include <vector>

#include "optim/optimiser.hpp"

namespace quor::brickwork {

/// Replaces `ranking` by the `most` nearest of the `others`, in order of their metric distance from `node`, or of their
/// plain distance where there is no size.
template <class Mesh>
void rank_collapse_targets(const Mesh& mesh, const quality_params& params, node_id node, id_span others, id_type most,
                           std::vector<ranked_id>& ranking);

struct collapse_rules {
  double edge_fit = 1;        ///< The folded metric length of the edge.
  double quality_factor = 1;  ///< Every new element must be better than this times the worst old one.
  unsigned most_targets = 1;  ///< How many of its nearest neighbours an end is tried on.
  double required_ratio = 1;  ///< Of the new value to the old.
  bool conformal = true;
};

/// Proposes the first form of collapse that exceeds the required ratio, and returns its ratio. `opt.work.collapse_ids`
/// are then to be replaced by `opt.work.trial`, and `middle` holds the new node if there is one. The mesh is not
/// changed. Ends that are held or lie on the border stay.
template <class Mesh>
std::optional<double> collapse_edge(optimiser<Mesh>& opt, const edge& e, const collapse_rules& rules,
                                    std::optional<trial_node<Mesh>>& middle);

}  // namespace quor::brickwork
