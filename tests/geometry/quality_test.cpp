/*
 * Checks the shape quality of elements and faces, which is 1 for the regular shape, 0 for a flat
 * one or unusable coordinates, and negative for an inverted solid. Values are compared with closed
 * forms where these exist; wedges and hexahedra are compared with `plain_quality`, which works out
 * the full definition for randomly disturbed elements. The other tests guard what callers rely on:
 * a cutoff may shorten the work but not change a comparison, and a list is refused at its first
 * bad element. Flatness, which scales the quality of warped faces, is tested both alone and as
 * part of it.
 */
#include "geometry/quality.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "solids.hpp"

namespace quor::brickwork {
namespace {

/// A wedge's or hexahedron's quality from its definition, with no short cut.
struct plain_quality {
  // Finds the three parts that value() chooses from: the worst corner, the worst solid between a
  // face and the centroid, and the product of the flatness of the quadrangles' worst case.
  plain_quality(point_span p, const element& e) {
    double squares = 0, det = 1e300;
    for (const auto& [a, b] : edges_of(e)) squares += node_dist2(p, a, b);
    for (unsigned k = 0; k < node_count(e); ++k) {
      const auto next = node_neighbours(e, k);
      // Six times the volume spanned by the corner and its three neighbours.
      det = std::min(det, tet_volume6(p, {next[0], next[1], next[2], e[k]}));
    }
    // A volume over the 3/2 power of a sum of squared lengths has no scale. The factors make
    // regular elements 1: a unit cube has 12 edges and a determinant of 1, and 12^1.5 = 24
    // sqrt(3); a unit wedge has 9 edges and sqrt(3) / 2, and 9^1.5 = 27 = 18 sqrt(3) * sqrt(3) /
    // 2.
    corners = std::max(-1.0, det / std::pow(squares, 1.5) * (shape_of(e) == shape::H8 ? 24 : 18) * std::numbers::sqrt3);

    const vec3 centre = centroid(p, nodes_of(e));
    for (const face& f : faces_of(e)) {
      // One bad face settles the result, so `star` is then the value at that face and not the
      // lowest of all, and `flatness` may be incomplete.
      if (star <= negligible_quality) break;
      star = std::min(
          star, is_triangle(f) ? quality_t4_apex(p, reversed(as_triangle(f)), centre) : quality_p5_apex(p, f, centre));
      if (!is_triangle(f)) flatness = std::min(flatness, quad_flatness(p, f));
    }
  }

  double value() const {
    // An inverted or flat corner decides first, then a centroid that does not see all faces from
    // inside. The flatness only scales an element that passes both.
    return corners <= negligible_quality ? corners : star < negligible_quality ? star : corners * flatness;
  }

  double corners, star = 1, flatness = 1;
};

std::vector<vec3> disturbed(std::vector<vec3> points, scatter& random) {
  // One amplitude for the whole element, so that the trials mix slight and strong distortions.
  const double amplitude = random.number();
  for (vec3& p : points) p += amplitude * random.point();
  return points;
}

// A scale of -1 reflects the points through the origin, which turns the volume negative and leaves
// the lengths alone. At 1e-20 and 1e20 the cubes of lengths are still far from the limits of a
// double.
TEST(Quality, RegularElementsHaveOneAtAnyScaleAndMinusOneMirrored) {
  for (const sample_solid& regular : regular_solids())
    for (double scale : {1e-20, 1.0, 1e20, -1.0}) {
      std::vector<vec3> points = regular.points;
      for (vec3& p : points) p *= scale;
      EXPECT_NEAR(shape_quality(points, regular.nodes), scale > 0 ? 1 : -1, 1e-14);
      EXPECT_EQ(shape_quality(points), shape_quality(points, regular.nodes));
    }
}

TEST(Quality, KnownElementsHaveTheirClosedForms) {
  using std::numbers::sqrt3;
  EXPECT_NEAR(quality_t4({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}), 2 * sqrt3 / (3 + sqrt3), 1e-15);
  // The determinant at the base corners is 1. The sloping edges count twice: 4 * 1 + 2 * 4 * 1.5 =
  // 16, and 16^1.5 = 64.
  EXPECT_NEAR(quality_p5({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}}}), 24 * std::sqrt(6.0) / 64,
              1e-15);
  // The base folds by 60 degrees along each diagonal.
  const double z = 0.5 / sqrt3;
  const pyramid_points warped{{{1, 0, z}, {0, 1, -z}, {-1, 0, z}, {0, -1, -z}, {0, 0, 3 * z}}};
  // Base edges first, then the sloping ones, counted twice: two have a squared length of 1 + 4 z^2
  // and two 1 + 16 z^2, so twice their sum is 4 (2 + 20 z^2).
  const double weighted = 4 * (2 + 4 * z * z) + 4 * (2 + 20 * z * z);
  // The smallest determinant is 4 z, at the two low corners; the high ones have 8 z. The last
  // factor is the flatness of a fold by 60 degrees, 1 - 60 / 180 = 2/3.
  EXPECT_NEAR(quality_p5(warped), 4 * z / std::pow(weighted, 1.5) * 24 * std::sqrt(6.0) * 2 / 3, 1e-15);
}

TEST(Quality, FlatElementsAndUnusableCoordinatesAreNeverValid) {
  using limits = std::numeric_limits<double>;
  for (const sample_solid& regular : regular_solids()) {
    std::vector<vec3> points = regular.points;
    for (vec3& p : points) p.z = 0;
    EXPECT_EQ(shape_quality(points), 0);
    EXPECT_EQ(shape_quality(std::vector<vec3>(points.size())), 0);
    // The largest double is finite itself but overflows once it is squared, so testing the
    // coordinates alone for being finite would not do.
    for (double bad : {limits::quiet_NaN(), limits::infinity(), limits::max()})
      for (unsigned k = 0; k < points.size(); ++k) {
        points = regular.points;
        points[k].z = bad;
        EXPECT_EQ(shape_quality(points), 0);
      }
  }
}

TEST(Quality, RoundingDoesNotMakeAFlatNeedleValidNorASliverFlat) {
  scatter random;
  for (int trial = 0; trial < 2000; ++trial) {
    // Whole numbers, so that the four points are exactly coplanar and any volume is rounding.
    const auto whole = [&](double size) {
      const vec3 p = size * random.point();
      return vec3{std::round(p.x), std::round(p.y), std::round(p.z)};
    };
    const vec3 along = whole(1e11), across = whole(1e2);
    // Combinations of two vectors, so they are coplanar with the origin, the fourth point. The
    // coordinates stay far below 2^53 and are exact; their products do not fit, and that is where
    // a false volume arises.
    const vec3 a = along + across, b = 3 * along - across, c = 7 * along + 2 * across;
    EXPECT_LE(std::abs(quality_t4(a, b, c, {})), negligible_quality);
  }
  // The opposite risk: this volume is tiny but real, and must come out as 1.7e-11 and not as 0.
  EXPECT_NEAR(quality_t4({1, 0, 0}, {0, 1, 0}, {1, 1, 2e-11}, {}), 2e-11 * std::sqrt(0.75), 1e-20);
}

TEST(Quality, WedgesAndHexahedraAgreeWithTheirDefinition) {
  scatter random;
  for (const sample_solid& regular : regular_solids()) {
    if (shape_of(regular.nodes) < shape::W6) continue;
    int not_star_shaped = 0;
    for (int trial = 0; trial < 10000; ++trial) {
      std::vector<vec3> points = disturbed(regular.points, random);
      // Squashes every fourth element almost flat, to reach qualities around the negligible limit.
      if (trial % 4 == 0)
        for (vec3& p : points) p.z *= 1e-11;
      const plain_quality plain(points, regular.nodes);
      ASSERT_NEAR(shape_quality(points), plain.value(), 1e-12 * std::abs(plain.value()));
      // Counts the elements whose corners are all sound while the centroid lies behind a face. The
      // check after the loop makes sure that this branch was really reached for each kind of
      // element.
      not_star_shaped += plain.corners > 1e-3 && plain.star < 0;
    }
    EXPECT_GT(not_star_shaped, 0);
  }
}

TEST(Quality, ACutoffNeverChangesAComparisonWithIt) {
  scatter random;
  for (const sample_solid& regular : regular_solids())
    for (int trial = 0; trial < 1000; ++trial) {
      const std::vector<vec3> points = disturbed(regular.points, random);
      const double exact = shape_quality(points);
      for (double cutoff : {exact, std::nextafter(exact, 2.0), 0.0, negligible_quality, random.number()}) {
        const double bound = shape_quality(points, cutoff);
        // At or above the cutoff the result is exact. Below it, any upper bound that is itself
        // below the cutoff will do: for 0.3 and a cutoff of 0.5, 0.4 is right, but 0.2 and 0.5 are
        // not.
        ASSERT_TRUE(exact >= cutoff ? bound == exact : exact <= bound && bound < cutoff) << exact << ' ' << cutoff;
      }
    }
}

TEST(Quality, AListIsRefusedAtItsFirstElementThatIsNotAboveTheThreshold) {
  const std::vector<vec3> points = regular_solids().back().points;
  const tet good{1, 3, 4, 0}, flat{0, 1, 2, 3};
  const double quality = shape_quality(points, good);
  // The old content must go, whether the list passes or not.
  std::vector<double> qualities{7};
  EXPECT_TRUE(qualities_above(points, std::vector{good, good}, 0, qualities));
  EXPECT_EQ(qualities, (std::vector{quality, quality}));
  EXPECT_FALSE(qualities_above(points, std::vector{good, flat, good}, 0, qualities));
  // The failing quality is kept as the last entry, and the third element is not reached. A quality
  // equal to the threshold fails.
  EXPECT_EQ(qualities, (std::vector{quality, 0.0}));
  EXPECT_EQ(min_quality(points, std::vector{good, flat, good}), 0);
}

TEST(SurfaceQuality, TrianglesAndQuadranglesAgreeInThePlaneAndInSpace) {
  const double h = std::sqrt(0.75);
  EXPECT_NEAR(quality_t3({0, 0, 0}, {1, 0, 0}, {0.5, 0, h}), 1, 1e-15);
  EXPECT_NEAR(triangle_quality_2d({0, 0}, {0.5, h}, {1, 0}), -1, 1e-15);
  // Area over longest side times perimeter, scaled to 1 for equal sides: 4 sqrt(3) * 6 / (5 * 12).
  // In space there is no sign, while in the plane a clockwise triangle is negative.
  EXPECT_NEAR(quality_t3({0, 0, 0}, {3, 0, 0}, {0, 4, 0}), 0.4 * std::numbers::sqrt3, 1e-15);
  EXPECT_NEAR(triangle_quality_2d({0, 0}, {3, 0}, {0, 4}), 0.4 * std::numbers::sqrt3, 1e-15);

  // Area 12 over diagonal 5 times perimeter 14; the factor 4 sqrt(2) makes a square 1.
  const double oblong = 12 / (5.0 * 14) * 4 * std::numbers::sqrt2;
  EXPECT_NEAR(quad_quality_3d({0, 0, 0}, {3, 0, 0}, {3, 0, 4}, {0, 0, 4}), oblong, 1e-15);
  EXPECT_NEAR(quad_quality_2d({0, 0}, {3, 0}, {3, 4}, {0, 4}), oblong, 1e-15);
  EXPECT_EQ(quad_quality_3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}), 0);
  EXPECT_LT(quad_quality_2d({0, 0}, {1, 0}, {0, 1}, {1, 1}), 0);
}

TEST(SurfaceQuality, AnElementsFlatnessIsTheGeometricMeanOverItsFaces) {
  std::vector<vec3> points = regular_solids().back().points;
  points[6].z = 2;  // Folds the top by 60 degrees along its longer diagonal, and leaves the other faces plane.
  // One face of six has a flatness of 2/3 and the others 1, hence the sixth root. The pyramid on
  // the folded top has five faces, its triangles counting as 1, hence the fifth.
  EXPECT_NEAR(element_flatness(points, element{0, 1, 2, 3, 4, 5, 6, 7}), std::pow(2.0 / 3, 1.0 / 6), 1e-15);
  EXPECT_NEAR(element_flatness(points, pyramid_record(4, 7, 6, 5, 0)), std::pow(2.0 / 3, 0.2), 1e-15);
  EXPECT_EQ(quad_flatness(points, {0, 1, 1, 3}), 0);
}

TEST(SurfaceQuality, OneMeasureOfAQuadrangleGivesBothItsQualityAndItsFlatness) {
  const std::vector<std::array<vec3, 4>> quads{
      {{{0, 0, 0}, {3, 0, 0}, {3, 0, 4}, {0, 0, 4}}},   // plane
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}},   // folded
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}},   // crossed
      {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}}};  // with a repeated corner
  for (const auto& [p0, p1, p2, p3] : quads) {
    const quad_measures measures = measure_quad_3d(p0, p1, p2, p3);
    // Compared exactly: callers may swap the joint measure for the separate ones without any
    // change in the result.
    EXPECT_EQ(measures.quality, quad_quality_3d(p0, p1, p2, p3));
    EXPECT_EQ(measures.flatness, quad_flatness(p0, p1, p2, p3));
  }
  // The normals at corners 1 and 3 are 60 degrees apart.
  EXPECT_NEAR(measure_quad_3d({0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}).flatness, 2.0 / 3, 1e-15);
}

TEST(SurfaceQuality, AWarpedQuadrangleIsClampedOnlyAfterItsFlatnessScalesIt) {
  // Lifting two opposite corners of the unit square by h lengthens its sides less than its corner normals, so the
  // shape ratio alone exceeds 1: sqrt((1 + 2 h^2) / (1 + h^2)), and the flatness is
  // 1 - acos((1 - 2 h^2) / (1 + 2 h^2)) / pi.
  for (const auto& [h, quality] : {std::pair(0.1, 0.91506), std::pair(0.3, 0.77469)}) {
    const vec3 p0{0, 0, 0}, p1{1, 0, h}, p2{1, 1, 0}, p3{0, 1, h};
    // With h = 0.1 the ratio is 1.00494 and the flatness 0.91056. Clamping the ratio first would
    // leave 0.91056, which the tolerance tells apart from 0.91506.
    EXPECT_NEAR(quad_quality_3d(p0, p1, p2, p3), quality, 5e-6) << h;
    EXPECT_NEAR(measure_quad_3d(p0, p1, p2, p3).quality, quality, 5e-6) << h;
  }
}

TEST(SurfaceQuality, TheWorstTriangleIgnoresThoseThatRepeatANode) {
  const std::vector<vec3> points{{0, 0, 0}, {3, 0, 0}, {0, 4, 0}};
  // With no triangle to judge the result is 0, not a perfect value.
  EXPECT_EQ(min_triangle_shape(points, {}), 0);
  EXPECT_NEAR(min_triangle_shape(points, std::vector<triangle>{{0, 1, 0}, {0, 1, 2}}), 0.76132, 1e-5);
}

}  // namespace
}  // namespace quor::brickwork
