// What the regularisation schedules of both meshes share: each pass takes more of the worst elements than the one
// before, and is content with smaller gains.
#pragma once

#include "optim/edge_optimiser.hpp"

namespace quor::brickwork {

inline constexpr unsigned most_passes = 10;

/// Below this an element is poor enough to keep a schedule going for any gain.
inline constexpr double poor_quality = 0.01;

/// Whether an element inside the domain is poor, or there is none.
template <class Mesh>
bool is_poor_mesh(const Mesh& mesh);

/// The changes that a schedule may make.
struct edit_switches {
  bool insert_nodes = true, collapse_edges = true, remove_edges = true;

  bool any() const { return insert_nodes || collapse_edges || remove_edges; }
};

/// The constants of one pass.
struct pass_plan {
  /// For pass `pass` (from 1) of a schedule whose first pass takes `first_share` of the elements.
  pass_plan(unsigned pass, id_type element_count, double first_share, double exponent, const edit_switches& edits);

  double improvement_bar;  ///< A sub-iteration that gains more is followed by another.
  id_type element_limit;   ///< How many of the worst elements are worked on.
  double rescue_quality;   ///< Elements up to this quality get the `rescue` rules.
  double refine_quality;   ///< Elements up to this quality are refined if all their nodes are hard.
  edge_rules improve;      ///< Weighs shape and length, and asks for a gain.
  edge_rules rescue;       ///< Takes any change that raises the worst quality enough.
};

}  // namespace quor::brickwork
