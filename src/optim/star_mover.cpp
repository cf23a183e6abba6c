#include "optim/star_mover.hpp"

#include <algorithm>

#include "core/guards.hpp"
#include "geometry/quality.hpp"
#include "mesh/walks.hpp"

namespace quor::brickwork {
namespace {

/// A gain that is more than rounding.
constexpr double strictly_better = 1.000000000001;

}  // namespace

centred_point star_mover::star_centre(node_id node) {
  node_ = node;
  element_ball(mesh_, node, ball_);
  tets_.clear();
  far_faces_.clear();
  for (element_id e : ball_) {
    const tet& t = tets_.emplace_back(mesh_.element(e));
    far_faces_.push_back(element_face(t, *node_index(t, node)));
  }
  return centre_.optimise_node_position(mesh_.points(), far_faces_, mesh_.point(node));
}

bool star_mover::move_if_better(const vec3& position, double quality_factor) {
  const double floor = std::max(mesh_.min_stored_quality(ball_) * quality_factor, negligible_quality);
  undo_guard moved([this, start = mesh_.point(node_)] { mesh_.set_node_position(node_, start); });
  mesh_.set_node_position(node_, position);
  if (!qualities_above(mesh_.points(), tets_, floor, qualities_)) return false;
  moved.keep();
  mesh_.set_element_qualities(ball_, qualities_);
  return true;
}

id_type star_mover::relocate_free_nodes(const run_context& context, id_span nodes, const bit_vector* frozen) {
  if (nodes.empty() || context.check_interruption()) return 0;
  id_type moved = 0;
  for (node_id node : nodes) {
    if (!mesh_.is_attached(node) || mesh_.hard_input.is_hard_node(node) || (frozen && frozen->test(node))) continue;
    const centred_point centre = star_centre(node);
    // Only a centre beyond a face plane is given up at once; one on a plane still has to pass the qualities.
    if (centre.smallest >= 0 && move_if_better(centre.position, strictly_better)) ++moved;
  }
  return moved;
}

}  // namespace quor::brickwork
