#pragma once

#include "hexdom/delaunay_h8.hpp"

namespace quor::brickwork {

/// What the regularisation is to achieve besides better shapes, and how far it has come.
struct conformity_state {
  bool conform_wanted = false;
  bool wall_quads_wanted = false;
  bool conformal = false;
  bool wall_quads_done = false;  ///< The mesh is conformal and has every wall quadrangle as a face.
  /// Wall enforcement has looked at the walls. Until then, a wall of an interrupted run that is two triangles may be
  /// one that the layers or the regularisation had yet to reach.
  bool wall_quads_tried = false;

  bool is_open() const { return (conform_wanted && !conformal) || (wall_quads_wanted && !wall_quads_done); }
};

/// Improves the mesh in `optim_level` passes over more and more of its worst elements. Three quarters of the way
/// through, it makes the mesh conformal and enforces the wall quadrangles as `state` asks. From level 3 on, passes are
/// repeated once if the result is poor, mostly tetrahedra and pyramids, or short of what was asked.
void regularize_h8(delaunay_h8& engine, conformity_state& state);

}  // namespace quor::brickwork
