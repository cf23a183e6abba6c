/*
 * Checks where points lie relative to triangles and tetrahedra, how lines, segments and triangles
 * meet, and the angles at folds and around a point. Most tests are tables of cases worked out by
 * hand, many on the right triangle `base` of `corner` in the plane z = 0; the others compare
 * random segments with the definition of the result. Tolerances are the main subject: the cases
 * sit just inside and just outside them, as distances, as weights or relative to a length.
 * Parameters are often compared exactly, so the coordinates are chosen to give exact or correctly
 * rounded results.
 */
#include "geometry/predicates.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <tuple>

#include "solids.hpp"

namespace quor::brickwork {
namespace {

const std::vector<vec3> corner{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
constexpr triangle base{0, 1, 2};

TEST(Location, APointOutsideLiesBeyondItsFarthestSide) {
  EXPECT_EQ(locate_in_unit_triangle(0.5, 0.5, 0), location::inside);
  // A negative tolerance shrinks the triangle, so a point on a side falls outside.
  EXPECT_EQ(locate_in_unit_triangle(0.5, 0.5, -1e-12), location::beyond_2);
  EXPECT_EQ(locate_in_unit_triangle(-1e-13, 0.5, 0), location::beyond_0);
  EXPECT_EQ(locate_in_unit_triangle(-1e-13, 0.5, 1e-12), location::inside);
  // The third weight is 0.12, but the distance from the slanted side is 0.12 / sqrt(2) = 0.085,
  // less than the 0.1 asked for. The tolerance is thus a distance on that side too.
  EXPECT_EQ(locate_in_unit_triangle(0.44, 0.44, -0.1), location::beyond_2);

  EXPECT_EQ(locate_in_unit_tet({0.25, 0.25, 0.25}, 0), location::inside);
  // Sides 1 and 2 are equally far, and the lower number wins.
  EXPECT_EQ(locate_in_unit_tet({0.5, -1, -1}, 0), location::beyond_1);
  // The weights sum to 1.2, which is 0.2 / sqrt(3) = 0.115 beyond the slanted side: between the
  // two tolerances.
  EXPECT_EQ(locate_in_unit_tet({0.4, 0.4, 0.4}, 0.11), location::beyond_3);
  EXPECT_EQ(locate_in_unit_tet({0.4, 0.4, 0.4}, 0.12), location::inside);
  EXPECT_EQ(locate_in_unit_tet({0, no_parameter, 0}, 0), location::undefined);
}

TEST(Location, TheToleranceOfATriangleIsADistanceFromEachSide) {
  const std::vector<vec3> points{{0, 0, 0}, {30, 0, 0}, {0, 40, 0}};
  // Point k lies 1 beyond the side opposite corner k. For the first, 4 * 15.8 + 3 * 20.6 = 125
  // against 120 on the side, and 5 / 5 = 1; its height of 5 above the plane plays no part.
  const vec3 one_beyond[] = {{15.8, 20.6, 5}, {-1, 10, 0}, {10, -1, 0}};
  for (unsigned k = 0; k < 3; ++k) {
    EXPECT_EQ(locate_in_triangle(points, base, one_beyond[k], 0.99), static_cast<location>(k));
    EXPECT_EQ(locate_in_triangle(points, base, one_beyond[k], 1.01), location::inside);
    // The heights of the triangle are 24, 30 and 40, so a distance of 1 is a weight of at most 1 /
    // 24 = 0.042.
    EXPECT_EQ(locate_in_triangle(points, base, one_beyond[k], 0.05, measured_in::weights), location::inside);
  }
  EXPECT_EQ(locate_in_triangle(points, {0, 1, 1}, {}, 1), location::undefined);
}

TEST(Planes, ALineCrossesUnlessItIsParallel) {
  const auto crossing = segment_plane_point(corner, base, {5, 5, 2}, {6, 5, 1});
  ASSERT_TRUE(crossing);
  // The line goes on beyond the segment: z falls from 2 by 1 per unit of t, so the plane is met at
  // t = 2.
  EXPECT_EQ(crossing->t, 2);
  EXPECT_EQ(crossing->point, (vec3{7, 5, 0}));
  // A slope of 1e-13 counts as parallel, as no usable crossing could come of it.
  EXPECT_FALSE(segment_plane_point(corner, base, {0, 0, 3}, {1, 1, 3 + 1e-13}));
  EXPECT_EQ(segment_plane_param(corner, base, {0, 0, 3}, {1, 1, 3}).dist2, 9);
  EXPECT_EQ(point_plane_dist2(corner, base, {7, 0, -2}), 4);
}

TEST(TriangleHit, TellsCrossingsTouchesAndSharedStretchesApart) {
  const struct {
    const char* name;
    vec3 a, b;
    double tolerance;
    bool hit, within, coplanar;
    double t;
  } cases[] = {
      {"through", {0.2, 0.2, -1}, {0.2, 0.2, 1}, 0, true, true, false, 0.5},
      {"starts on it", {0.2, 0.2, 0}, {0.2, 0.2, 1}, 0, true, false, false, 0},
      {"ends near it", {0.2, 0.2, 1}, {0.2, 0.2, 0.05}, 0.1, true, true, false, 1},
      {"ends short of it", {0.2, 0.2, 1}, {0.2, 0.2, 0.15}, 0.1, false, false, false, 1},
      {"grazes side 0", {0.55, 0.5, -1}, {0.55, 0.5, 3}, 0.1, true, true, false, 0.25},
      {"grazes side 1", {-0.05, 0.3, -1}, {-0.05, 0.3, 3}, 0.1, true, true, false, 0.25},
      {"grazes side 2", {0.3, -0.05, -1}, {0.3, -0.05, 3}, 0.1, true, true, false, 0.25},
      {"passes a corner", {-0.09, -0.09, -1}, {-0.09, -0.09, 1}, 0.1, false, false, false, 0.5},
      {"across, in the plane", {-0.5, 0.2, 0}, {1.5, 0.2, 0}, 1e-12, true, true, true, 0.25},
      {"enters, in the plane", {-0.2, 0.2, 0}, {0.2, 0.2, 0}, 1e-9, true, true, true, 0.5},
      {"inside, in the plane", {0.1, 0.1, 0}, {0.2, 0.2, 0}, 1e-9, true, true, true, 0},
      {"along a side", {-1, 0, 0}, {3, 0, 0}, 0, true, true, true, 0.25},
      {"by a corner, in the plane", {-0.5, 0.5, 0}, {0.5, -0.5, 0}, 0, true, true, false, 0.5},
      {"parallel above", {0, 0, 0.5}, {1, 1, 0.5}, 0.1, false, false, false, no_parameter},
      {"of no length", {0.2, 0.2, 0}, {0.2, 0.2, 0}, 0.1, false, false, false, no_parameter},
  };
  // "Passes a corner" is within 0.1 of both sides but 0.09 * sqrt(2) = 0.127 from the corner, so
  // testing the sides one by one would wrongly give a hit. "By a corner, in the plane" touches at
  // one point and shares no stretch, so it is not coplanar. Where a stretch is shared, t is its
  // start: across from x = -0.5 to 1.5, the side x = 0 is reached at 0.25.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const triangle_hit found = segment_triangle_hit(corner, base, c.a, c.b, absolute_tolerance(c.tolerance));
    EXPECT_EQ(std::tuple(found.hit, found.within, found.coplanar), std::tuple(c.hit, c.within, c.coplanar));
    EXPECT_DOUBLE_EQ(found.t, c.t);
    // Without a hit, only the flags and t are compared.
    if (!found.hit) continue;
    // u and v are the weights of corners 0 and 1, and corner 2 has the rest. This is the point on
    // the triangle, `found.point` is the one on the segment, and dist2 is measured between them.
    const vec3 on_triangle = found.u * corner[0] + found.v * corner[1] + (1 - found.u - found.v) * corner[2];
    EXPECT_NEAR(squared_distance(on_triangle, found.point), found.dist2, 1e-15);
    EXPECT_LT(distance(found.point, c.a + c.t * (c.b - c.a)), 1e-15);
  }
  // The tolerance is relative to the segment, which is 10 long and passes 0.5 from the triangle:
  // 0.06 allows 0.6, and 0.04 only 0.4.
  EXPECT_TRUE(segment_triangle_hit(corner, base, {-0.5, 0.3, -5}, {-0.5, 0.3, 5}, relative_tolerance(0.06)).hit);
  EXPECT_FALSE(segment_triangle_hit(corner, base, {-0.5, 0.3, -5}, {-0.5, 0.3, 5}, relative_tolerance(0.04)).hit);
}

TEST(Segments, TheGapBetweenTwoLinesIsSquareToBoth) {
  scatter random;
  for (int trial = 0; trial < 200; ++trial) {
    const vec3 a = random.point(), b = random.point(), c = random.point(), d = random.point();
    const line_crossing lines = line_line_params(a, b, c, d);
    const vec3 gap = (c + lines.t * (d - c)) - (a + lines.s * (b - a));
    // Three residues in one vector: the gap is square to either line, and its length agrees with
    // dist2.
    EXPECT_LT(norm({dot(gap, b - a), dot(gap, d - c), squared_norm(gap) - lines.dist2}), 1e-10);

    const closest_points near = closest_points_segments(a, b, c, d);
    EXPECT_TRUE(0 <= near.s && near.s <= 1 && 0 <= near.t && near.t <= 1);
    // `near.point` lies on the first segment, so its distance is taken to the point at t on the
    // second.
    EXPECT_NEAR(squared_distance(near.point, c + near.t * (d - c)), near.dist2, 1e-12);
  }
  const line_crossing parallel = line_line_params<vec3>({0, 0, 0}, {1, 0, 0}, {5, 2, 0}, {9, 2, 0});
  EXPECT_EQ(std::tuple(parallel.parallel, parallel.s, parallel.dist2), std::tuple(true, no_parameter, 4.0));
}

TEST(Segments, ThatCrossAtASmallAngleMeet) {
  const vec3 centre{0.3, 0.7, 0.1}, along{0.6, -0.5, 0.9}, aside{0.2, 0.8, 0.3};
  for (double angle : {1e-2, 1e-4, 1e-6, 1e-9}) {
    const vec3 other = along + angle * aside;
    const auto met = intersect_segments(centre - 0.4 * along, centre + 0.6 * along, centre - 0.7 * other,
                                        centre + 0.3 * other, absolute_tolerance(1e-14));
    EXPECT_TRUE(met.hit()) << angle;
    // The segments cross at `centre`, 0.4 along the first. Rounding in s grows as the angle
    // shrinks, so the bound does too: 1e-12 at 1e-2, but 1e-5 at 1e-9. Even the smallest angle
    // must not pass for parallel.
    EXPECT_NEAR(met.s, 0.4, 1e-14 / angle);
  }
}

TEST(Segments, HitsAndOverlapsAreTheSameInThePlaneAndInSpace) {
  const struct {
    vec2 c, d;
    double tolerance;
    bool hit, overlap;
    double s;
  } against_unit_segment[] = {
      {{0.25, -1}, {0.25, 3}, 0, true, false, 0.25},
      {{0.75, 0}, {0.75, 1}, 0, true, false, 0.75},
      {{0.5, 0.2}, {0.5, 1}, 0.1, false, false, 0.5},
      {{0.5, 0}, {2, 0}, 0, true, true, 0.5},
      {{2, 0}, {-1, 0}, 0, true, true, 0},
      {{1, 0}, {2, 0}, 0, true, false, 1},
      {{0.75, 0}, {1.5, 0}, 0.25, true, false, 0.75},
      {{0.7, 0}, {1.5, 0}, 0.25, true, true, 0.7},
      {{0.5, 0}, {0.5, 0}, 0.1, false, false, no_parameter},
  };
  // A shared stretch is an overlap only if it is longer than the tolerance: from 0.75 to 1 it is
  // 0.25 and just touches, from 0.7 it is 0.3 and overlaps.
  for (const auto& [c, d, tolerance, hit, overlap, s] : against_unit_segment) {
    const auto plane = intersect_segments<vec2>({0, 0}, {1, 0}, c, d, absolute_tolerance(tolerance));
    // The same figures in the plane y = 0 of space, so both versions must agree to the last bit.
    const auto space =
        intersect_segments<vec3>({}, {1, 0, 0}, {c.x, 0, c.y}, {d.x, 0, d.y}, absolute_tolerance(tolerance));
    EXPECT_EQ(std::tuple(plane.hit(), plane.overlap, plane.s), std::tuple(hit, overlap, s));
    EXPECT_EQ(std::tuple(space.hit(), space.overlap, space.s), std::tuple(hit, overlap, s));
  }
  // The gap is 0.5. A tenth of the first segment is 1 and spans it, a tenth of the second is 0.1
  // and does not, so each segment has its own answer.
  const auto long_and_short = intersect_segments<vec2>({0, 0}, {10, 0}, {5, 0.5}, {5, 1.5}, relative_tolerance(0.1));
  EXPECT_TRUE(long_and_short.hits_ab && !long_and_short.hits_cd);
}

TEST(Segments, EdgesThatShareANodeMeetOnlyByOverlapping) {
  const std::vector<vec3> points{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  EXPECT_FALSE(intersect_edges(points, {0, 1}, {1, 0}, {}).hit());
  EXPECT_FALSE(intersect_edges(points, {0, 1}, {0, 2}, {}).hit());
  // Node 3 lies halfway along the first edge, so the two share the stretch from 0 to 1. The next
  // pair has no node in common, and there the mere touch at node 3 counts.
  EXPECT_TRUE(intersect_edges(points, {0, 1}, {0, 3}, {}).hit());
  EXPECT_TRUE(intersect_edges(points, {0, 1}, {2, 3}, {}).hit());

  const std::vector<vec2> plane{{0, 0}, {2, 2}, {0, 2}, {2, 0}};
  EXPECT_FALSE(intersect_edges(plane, {0, 1}, {0, 2}, {}).hit());
  EXPECT_TRUE(intersect_edges(plane, {0, 1}, {2, 3}, {}).hit());
}

TEST(Angles, AFoldHasTheSameAngleHoweverTheSecondFaceIsOriented) {
  for (double angle : {0.0, 1.0, -2.5}) {
    const vec3 out{0, std::cos(angle), std::sin(angle)};
    const std::vector<vec3> points{{0, 0, 0}, {2, 0, 0}, {0, -1, 0}, out, out + vec3{2, 0, 0}};
    for (const face& g : {triangle_face(0, 1, 3), face{0, 1, 4, 3}})
      for (bool alike : {true, false}) {
        // Side 0 of the first face runs from node 1 to node 0. Both forms of `g` run from 0 to 1,
        // the opposite way, which is what consistent neighbours do; reversing `g` changes the flag
        // but not the angle.
        const dihedral fold = dihedral_angle(points, triangle_face(2, 1, 0), 0, alike ? g : reversed(g));
        EXPECT_NEAR(fold.angle, -angle, 1e-15);
        EXPECT_EQ(fold.consistent, alike);
      }
  }
}

TEST(Angles, TheFacesOfATetrahedronFillTheSphereOnlyFromInside) {
  const std::vector<vec3> points = regular_solids().front().points;
  const auto total_from = [&](const vec3& p) {
    double sum = 0;
    // The corners go in as c, b, a, which makes the angles positive from within. From outside,
    // near and far faces cancel.
    for (const auto& [a, b, c] : faces_of(tet{0, 1, 2, 3})) sum += solid_angle(p, points[c], points[b], points[a]);
    return sum;
  };
  EXPECT_NEAR(total_from({0.5, 0.2, 0.01}), 4 * std::numbers::pi, 1e-13);
  EXPECT_NEAR(total_from({0.5, 0.2, -0.01}), 0, 1e-13);
}

TEST(Angles, ATriangleWithACornerAtTheEyeHasNoSolidAngle) {
  const vec3 eye{0, 0, 0}, ahead{1, 0, 0}, behind{-1, 0.1, 0};
  EXPECT_EQ(solid_angle(eye, eye, ahead, behind), 0);
  EXPECT_EQ(solid_angle(eye, ahead, eye, behind), 0);
  EXPECT_EQ(solid_angle(eye, ahead, behind, eye), 0);
}

}  // namespace
}  // namespace quor::brickwork
