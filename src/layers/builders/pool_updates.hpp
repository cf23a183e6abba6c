// Once a top is fixed, the candidates for the others are judged by the edges, the faces and finally the element that
// they would make with it.
#pragma once

#include "layers/builders/base_face.hpp"
#include "layers/builders/candidate_pool.hpp"

namespace quor::brickwork {

/// A choice of tops that is under way.
struct partial_choice {
  const base_face& base;
  const face& tops;  ///< `no_id` where a top is still open; the pool of a fixed one is empty.
  top_pools& pools;
  id_span near_nodes;
  bool flat;  ///< Quadrangles should be plane.
};

/// `fixed` is the corner, or for a wedge on a quadrangle the side, whose top has just been set.
void update_points_h8(const partial_choice& choice, unsigned fixed);
void update_points_w6_tri(const partial_choice& choice, unsigned fixed);
void update_points_w6_quad(const partial_choice& choice, unsigned fixed);

}  // namespace quor::brickwork
