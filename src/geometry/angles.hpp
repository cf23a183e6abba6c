#pragma once

#include "geometry/shapes.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

struct dihedral {
  double angle;     ///< In [-pi, pi]: 0 where one face continues the other, right-handed about the side.
  bool consistent;  ///< The faces are oriented alike: they run along the side in opposite directions.
};

/// The angle by which the surface turns from `f` to `g` across side `side` of `f`, which `g` shares.
dihedral dihedral_angle(point_span points, const face& f, unsigned side, const face& g);

/// The solid angle of a triangle seen from `p`: positive when its right-handed normal points away from `p`, and 0 when
/// a corner lies at `p`.
double solid_angle(const vec3& p, const vec3& q1, const vec3& q2, const vec3& q3);

}  // namespace quor::brickwork
