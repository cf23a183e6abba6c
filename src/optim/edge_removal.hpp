// Edge removal fills the shell of an inner edge anew from its ring (see mesh/ring_patterns.hpp).
// The ring turns clockwise seen from `axis[0]`. A search only proposes: the mesh is not changed.
#pragma once

#include <bitset>
#include <optional>

#include "geometry/quality.hpp"
#include "mesh/ring_patterns.hpp"
#include "optim/optimiser.hpp"

namespace quor::brickwork {

/// The patterns of one ring that are not to be tried again.
using pattern_mask = std::bitset<32>;

template <solid Element>
struct ring_proposal : ring_filling<Element> {
  static_vector<double, 8> qualities;
  unsigned pattern = 0;
  double value = 0;
};

struct removal_rules {
  /// Of two valid triangulations, the one that makes more of these hard edges wins.
  const hard_entities<triangle>* preferred = nullptr;
  double quality_threshold = negligible_quality;  ///< Every new tetrahedron must be better.
  quality_params params{.shape_exponent = 1};
};

/// The best triangulation of a ring of 3 to 6 nodes among those not in `skipped`, to which it adds the ones that fail
/// and the one that it returns: the next call gives the next best.
std::optional<ring_proposal<tet>> remove_edge_th4(const tet_mesh& mesh, const edge& axis, id_span ring,
                                                  pattern_mask& skipped, const removal_rules& rules = {});

/// Weighs every filling of the ring, in a mixed mesh also those with pyramids, against the criteria's reference.
/// The best one replaces `best` if it has a higher value, which the result tells.
template <class Mesh>
bool remove_edge_best(optimiser<Mesh>& opt, const edge& axis, id_span ring, double quality_threshold,
                      proposal<typename Mesh::element_type>& best);

/// Removes the edges from the corners of the enclosing box, for as long as one can be replaced by shorter ones or by
/// edges between the first `given_nodes` nodes. The tetrahedra between those nodes grow towards their convex hull.
void remove_edges_pass_th4(tet_mesh& mesh, id_span box_corners, id_type given_nodes);

}  // namespace quor::brickwork
