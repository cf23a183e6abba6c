/*
 * Checks a registry of oriented faces that are looked up by face, edge, diagonal or node, and the
 * choice of the best face across an edge. A face stays the same wherever its cycle of nodes
 * starts, while its reverse is an entry of its own. Ids freed by removal are given out again, and
 * `compact` renumbers the faces, so a stored id does not outlast either. The geometric tests turn
 * triangles round one hinge and compare their angles.
 */
#include "mesh/face_registry.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

namespace quor::brickwork {
namespace {

using testing::ElementsAre;

id_list faces_on(const face_registry& registry, const edge& e) {
  id_list faces;
  registry.faces_of_edge(e, faces);
  return faces;
}

TEST(FaceRegistry, AFaceAndItsTwinComeAndGoSeparately) {
  const face quad{1, 2, 3, 4};
  face_registry registry;
  registry.add_face(quad);
  EXPECT_FALSE(registry.add_face({3, 4, 1, 2}).inserted);
  EXPECT_FALSE(registry.find_face(reversed(quad)));
  EXPECT_EQ(registry.find_face_or_twin(reversed(quad)), 0U);
  EXPECT_EQ(registry.add_face(reversed(quad)).id, 1U);
  EXPECT_EQ(registry.find_diagonal_face({3, 1}), 0U);

  EXPECT_TRUE(registry.remove_face({2, 3, 4, 1}));
  EXPECT_EQ(registry.find_diagonal_face({3, 1}), 1U);
  EXPECT_EQ(registry.node_uses(4), 1U);

  EXPECT_EQ(registry.add_face(quad).id, 0U);
  EXPECT_THAT(faces_on(registry, {2, 1}), ElementsAre(0, 1));
  EXPECT_EQ(registry.remove_face_and_twin(quad), 2U);
  EXPECT_TRUE(registry.empty());
  EXPECT_FALSE(registry.find_diagonal_face({no_id, 1}));
}

TEST(FaceRegistry, TheIndexesFollowRemovalAndCompaction) {
  const std::vector<face> fan{
      {0, 1, 2, 3}, triangle_face(1, 0, 4), {0, 1, 5, 6}, triangle_face(0, 1, 7), triangle_face(2, 5, 9)};
  face_registry front, old_front, stalled;
  front.assign_faces(fan);
  old_front.assign_faces(std::vector{fan[2], reversed(fan[1]), fan[0]});
  // Orientation counts: `fan[1]` is in the old front only reversed, so just the two quadrangles
  // are common.
  stalled.add_common_faces(front, old_front);
  EXPECT_TRUE(front.side_of_quad({1, 0}));
  EXPECT_EQ(front.remove_faces(stalled), 2U);
  EXPECT_FALSE(front.side_of_quad({1, 0}));
  EXPECT_FALSE(front.has_edge({1, 2}));
  EXPECT_THAT(faces_on(front, {0, 1}), ElementsAre(1, 3));
  EXPECT_THAT(front.used_nodes(), ElementsAre(0, 1, 2, 4, 5, 7, 9));

  // Ids 1, 3 and 4 become 0, 1 and 2, so the two faces added next get 3 and 4.
  front.compact();
  EXPECT_EQ(front.find_face(fan[3]), 1U);
  EXPECT_EQ(front.add_faces(stalled), 2U);
  EXPECT_THAT(faces_on(front, {0, 1}), ElementsAre(0, 1, 3, 4));
  EXPECT_EQ(front.find_diagonal_face({1, 6}), 4U);
}

/// Triangles hinged on the edge (0, 1): node 2 spans the base, and node 3 + i lies turned by `angles[i]` from flat.
std::vector<vec3> hinge(std::initializer_list<double> angles) {
  std::vector<vec3> points{{0, 0, 0}, {1, 0, 0}, {0.3, 1, 0}};
  for (double angle : angles) points.push_back({0.7, -std::cos(angle), -std::sin(angle)});
  // A turn about the x axis with cosine 0.6 and sine 0.8, then a shift: the angles are kept, but
  // the base no longer lies in a coordinate plane.
  for (vec3& p : points) p = vec3{p.x, 0.6 * p.y - 0.8 * p.z, 0.8 * p.y + 0.6 * p.z} + vec3{0.1, 0.7, 1.3};
  return points;
}

const face base = triangle_face(2, 0, 1);

TEST(FaceRegistry, TheLeastAngleIsReportedButOnlyAConsistentFaceIsChosen) {
  const auto points = hinge({1, 0.5, -1});
  face_registry registry;
  registry.assign_faces(std::vector{base, reversed(base), triangle_face(1, 0, 3), triangle_face(1, 0, 4)});
  auto across = registry.best_face_across_edges(points, base);
  // Entry 0 belongs to the edge opposite the first node of `base`, here the hinge. Faces 2 and 3
  // stand at 1 and 0.5, so 3 is chosen; the twin of `base` is on the hinge too but does not count.
  EXPECT_EQ(across[0].id, 3U);
  EXPECT_NEAR(across[0].angle, 0.5, 1e-12);
  EXPECT_EQ(across[1].id, no_id);

  // Runs from 0 to 1 along the hinge just as `base` does, so it is inconsistent: its angle of -1
  // is reported as the least, yet face 3 is still chosen.
  registry.add_face(triangle_face(0, 1, 5));
  across = registry.best_face_across_edges(points, base);
  EXPECT_EQ(across[0].id, 3U);
  EXPECT_NEAR(across[0].angle, -1, 1e-12);
}

TEST(FaceRegistry, TheConsistentSideOfAWallIsChosenWhateverTheRounding) {
  // Both sides of the wall stand at the same angle, so orientation has to decide. The three
  // listings are one face whose cycle starts at different nodes.
  for (const face& inconsistent : {triangle_face(3, 0, 1), triangle_face(0, 1, 3), triangle_face(1, 3, 0)}) {
    face_registry registry;
    registry.assign_faces(std::vector{inconsistent, triangle_face(1, 0, 3)});
    for (int degrees = -179; degrees < 180; ++degrees) {
      auto points = hinge({degrees * std::numbers::pi / 180});
      points[1] += vec3{0, 0.013, 0.029};  // Along an axis, the hinge would give both sides the same rounding.
      ASSERT_EQ(registry.best_face_across_edges(points, base)[0].id, 1U) << degrees;
    }
  }
}

}  // namespace
}  // namespace quor::brickwork
