/*
 * Checks where ideal_node_position and planar_target_h8 would put one corner of an element, given
 * the others. The regular solids have edges of length 1, so the right answers are known in closed
 * form.
 */
#include "optim/ideal_positions.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/solids.hpp"
#include "geometry/surface_quality.hpp"

namespace quor::brickwork {
namespace {

TEST(IdealPositions, EveryCornerOfARegularElementIsWhereItShouldBe) {
  const std::vector<double> sizes(8, 1);
  // With lengths and sizes all 1 the blend is 1 too, so the exponent must make no difference.
  for (const sample_solid& solid : regular_solids())
    for (double exponent : {1.0, 0.3})
      for (unsigned k = 0; k < solid.points.size(); ++k)
        EXPECT_LT(distance(ideal_node_position({solid.points, sizes, exponent}, solid.nodes, k), solid.points[k]),
                  1e-12)
            << solid.points.size() << " nodes, corner " << k;
}

TEST(IdealPositions, ADisplacedCornerIsCalledBack) {
  const std::vector<double> sizes(8, 1);
  scatter random;
  for (const sample_solid& solid : regular_solids()) {
    for (unsigned k = 0; k < solid.points.size(); ++k) {
      std::vector<vec3> points = solid.points;
      points[k] += 0.15 * random.point();
      // The ideal place need not be the old corner, since the other corners are only part of what
      // decides it; it must undo at least 30 % of the shift.
      EXPECT_LT(distance(ideal_node_position({points, sizes}, solid.nodes, k), solid.points[k]),
                0.7 * distance(points[k], solid.points[k]))
          << solid.points.size() << " nodes, corner " << k;
    }
  }
}

TEST(IdealPositions, TheExponentBlendsTheLengthsWithTheSizes) {
  // With exponent 0.5, length 1 and size 4 blend to 2, so the heights of the unit solids double.
  const std::vector<double> sizes(8, 4);
  const std::vector<sample_solid> solids = regular_solids();
  const auto ideal = [&](shape kind, unsigned k) {
    const sample_solid& solid = solids[static_cast<unsigned>(kind)];
    return ideal_node_position({solid.points, sizes, 0.5}, solid.nodes, k);
  };
  EXPECT_NEAR(ideal(shape::T4, 3).z, 2 * std::sqrt(2.0 / 3), 1e-12);
  EXPECT_NEAR(ideal(shape::P5, 4).z, 2 * std::sqrt(0.5), 1e-12);
  // The three neighbours ask for (2, 1, 1), (1, 2, 1) and (1, 1, 2), whose mean is 4/3 in each
  // coordinate.
  EXPECT_LT(distance(ideal(shape::H8, 6), vec3{1, 1, 1} * (4.0 / 3)), 1e-12);
}

TEST(IdealPositions, ThePlanarTargetFlattensTheThreeFacesOfItsCorner) {
  scatter random;
  for (unsigned k = 0; k < 8; ++k) {
    sample_solid hex = regular_solids().back();
    for (vec3& p : hex.points) p += 0.1 * random.point();
    element unfinished = hex.nodes;
    // Without its id the corner cannot be looked up. The three other nodes of each face at the
    // corner span a plane, and the three planes meet in the target.
    unfinished[k] = no_id;
    hex.points[k] = planar_target_h8(hex.points, unfinished, k);
    for (local_index f : node_faces(hex.nodes, k))
      EXPECT_NEAR(quad_flatness(hex.points, element_face(hex.nodes, f)), 1, 1e-6);
  }
}

}  // namespace
}  // namespace quor::brickwork
