/*
 * Checks volumes, areas, normals, boxes, local coordinates and circumscribed circles and spheres.
 * Random shapes are built from known weights or maps, which the functions must recover; needles,
 * collinear corners and flat tetrahedra are written out, since there the results must still be
 * defined.
 */
#include "geometry/primitives.hpp"

#include <gtest/gtest.h>

#include "geometry/local_coords.hpp"
#include "solids.hpp"

namespace quor::brickwork {
namespace {

TEST(Primitives, VolumesFollowTheDeterminantOfAnAffineMap) {
  scatter random;
  for (const sample_solid& regular : regular_solids())
    for (int trial = 0; trial < 10; ++trial) {
      const vec3 u = random.point(), v = random.point(), w = random.point(), shift = random.point();
      std::vector<vec3> image;
      // The columns of the map are u, v and w, so volumes scale by their determinant. It may be
      // negative, and the sign must come through; the shift must cancel.
      for (const vec3& p : regular.points) image.push_back(shift + p.x * u + p.y * v + p.z * w);
      EXPECT_NEAR(volume(image, regular.nodes), regular.volume * det3(u, v, w), 1e-14);
    }
}

TEST(Primitives, ANeedleKeepsItsNormalAndAreaInEveryRotation) {
  const std::vector<vec3> points{{0, 0, 0}, {1e-7, 0, 0}, {0, 1, 0}};
  for (const triangle& t : {triangle{0, 1, 2}, triangle{1, 2, 0}, triangle{2, 0, 1}}) {
    // The exact comparison holds for each rotation, so the result may not depend on which corner
    // comes first.
    EXPECT_EQ(triangle_normal(points, t), (vec3{0, 0, 1e-7}));
    EXPECT_NEAR(triangle_area2(points, t), 1e-7, 1e-20);
    // A side has the number of the corner opposite it: the short side joins nodes 0 and 1, so its
    // index leads to node 2.
    EXPECT_EQ(t[shortest_triangle_edge(points, t).index], 2u);
  }
  EXPECT_EQ(triangle_area2({0, 0, 0}, {1, 0, 0}, {3, 0, 0}), 0);
}

TEST(Primitives, AQuadrangleHasTheAreaOfItsLargerTriangulation) {
  const std::vector<vec3> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
  // Areas are doubled here. Cut from 0 to 2, both triangles give sqrt(2), 2.83 in all; cut from 1
  // to 3 they give 1 + sqrt(3) = 2.73. The larger sum counts, whichever corner the face starts at.
  EXPECT_DOUBLE_EQ(face_area2(points, {0, 1, 2, 3}), 2 * std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(face_area2(points, {1, 2, 3, 0}), 2 * std::sqrt(2.0));
}

TEST(Primitives, BoxesAndCentroidsTakeOnlyTheListedNodes) {
  const std::vector<vec3> points{{-1, -5, 3}, {9, 9, 9}, {-3, -1, 1}};
  const id_list nodes{0, 2};
  EXPECT_EQ(node_box(points, nodes).low, (vec3{-3, -5, 1}));
  EXPECT_EQ(node_box(points, nodes).high, (vec3{-1, -1, 3}));
  EXPECT_EQ(centroid(points, nodes), (vec3{-2, -3, 2}));
}

TEST(LocalCoords, WeightsAndCircumcentresAreRecoveredWhicheverSideIsShortest) {
  scatter random;
  for (int trial = 0; trial < 100; ++trial) {
    const std::vector<vec3> p{random.point(), random.point(), random.point(), random.point()};
    const vec3 w = random.point();
    const vec3 in_space = p[3] + w.x * (p[0] - p[3]) + w.y * (p[1] - p[3]) + w.z * (p[2] - p[3]);
    EXPECT_LT(distance(tet_local_coords(p, {0, 1, 2, 3}, in_space), w), 1e-11);

    const vec3 normal = triangle_normal(p, {0, 1, 2});
    const auto at =
        triangle_local_coords(p, {0, 1, 2}, p[2] + w.x * (p[0] - p[2]) + w.y * (p[1] - p[2]) + w.z * normal);
    // The step along the normal must not affect u and v; `scale` is the length of the normal,
    // twice the area.
    EXPECT_LT(distance({at.u, at.v, at.scale}, {w.x, w.y, norm(normal)}), 1e-11);

    const circumcircle circle = triangle_circumcentre(p, {0, 1, 2});
    for (unsigned k = 0; k < 3; ++k)
      EXPECT_NEAR(squared_distance(circle.centre, p[k]) / circle.squared_radius, 1, 1e-11);
    EXPECT_NEAR(dot(circle.centre - p[0], normal), 0, 1e-11);

    // The sphere holds nothing for an inverted tetrahedron, which must give way.
    const tet t{3, 0, 1, 2};
    const bool valid = tet_volume6(p, t) > 0;
    for (unsigned k = 0; k < 4; ++k) EXPECT_NEAR(circumsphere_ratio(p, t, p[k]), valid ? 1 : 0, 1e-9);
    if (valid) {
      EXPECT_LT(circumsphere_ratio(p, t, centroid(p)), 1);
    }

    const triangle_frame frame(p, {0, 1, 2});
    const auto [a, b, c] = corners_of<3>(frame.corners, triangle_frame::base_order);
    // Six times the volume equals twice the area only if the frame's normal has length 1 and
    // points to the positive side of the reordered corners.
    EXPECT_NEAR(tet_volume6(a, b, c, frame.centre + frame.normal), norm(normal), 1e-12);
  }
}

TEST(LocalCoords, DegenerateFramesGiveDefinedValues) {
  const std::vector<vec3> p{{1, 0, 0}, {3, 0, 0}, {0, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(tet_local_coords(p, {0, 1, 2, 3}, {1, 2, 3}), vec3{});
  EXPECT_TRUE(triangle_circumcentre(p, {0, 1, 2}).degenerate());
  EXPECT_EQ(circumsphere_ratio(p, {3, 0, 1, 2}, {9, 9, 9}), 0);

  const auto coords_of = [&](const vec3& point) {
    const auto [u, v, scale] = triangle_local_coords(p, {0, 1, 2}, point);
    return vec3{u, v, scale};
  };
  // The corners lie on one line, with node 2 at the origin. A corner gets its own weight of 1, and
  // 1.5 is halfway along the longest side, from 2 to 1. The zero scale marks the case.
  EXPECT_EQ(coords_of(p[0]), (vec3{1, 0, 0}));
  EXPECT_EQ(coords_of(p[1]), (vec3{0, 1, 0}));
  EXPECT_EQ(coords_of({1.5, 0, 0}), (vec3{0, 0.5, 0}));
}

}  // namespace
}  // namespace quor::brickwork
