/*
 * Checks that face comparison, face order and the hashed containers agree on when two faces are
 * the same. A comparison gives 1 for the same orientation, -1 for the reverse and 0 for different
 * faces.
 */
#include "mesh/node_keys.hpp"

#include <gtest/gtest.h>

namespace quor::brickwork {
namespace {

TEST(NodeKeys, ComparisonsOrderAndSetsAgreeOnWhichFacesAreTheSame) {
  const struct {
    face f, g;
    int comparison;
  } cases[] = {
      {triangle_face(1, 2, 3), triangle_face(2, 3, 1), 1},
      {triangle_face(1, 2, 3), triangle_face(3, 2, 1), -1},
      {triangle_face(1, 3, 8), triangle_face(1, 4, 7), 0},
      {triangle_face(7, 8, 9), {1, 2, 3, 4}, 0},
      {triangle_face(1, 2, 3), {1, 2, 3, 4}, 0},
      {{1, 2, 3, 4}, {3, 4, 1, 2}, 1},
      {{2, 5, 3, 4}, {2, 4, 3, 5}, -1},
      {{1, 2, 3, 4}, {1, 3, 2, 4}, 0},
      {{1, 2, 3, 4}, {1, 2, 5, 4}, 0},
  };
  for (const auto& [f, g, comparison] : cases) {
    SCOPED_TRACE(testing::PrintToString(f) + testing::PrintToString(g));
    EXPECT_EQ(compare_tri_or_quad(f, g), comparison);
    // Different faces must be ordered in exactly one direction, even {1, 3, 8} and {1, 4, 7},
    // which share their lowest node and the sum 12.
    EXPECT_EQ(face_less(f, g) + face_less(g, f), comparison == 0 ? 1 : 0);
    face_set unoriented;
    unoriented.insert(f);
    EXPECT_EQ(unoriented.contains(g), comparison != 0);
    face_id_map oriented;
    oriented.insert({f, 0});
    EXPECT_EQ(oriented.contains(g), comparison == 1);
  }
}

TEST(NodeKeys, TrianglesSortFirstAndByTheirSum) {
  EXPECT_TRUE(face_less(triangle_face(7, 8, 9), {1, 2, 3, 4}));
  // The sum 9 comes before 12, although the second face has the lower first node.
  EXPECT_TRUE(face_less(triangle_face(2, 3, 4), triangle_face(1, 2, 9)));
}

}  // namespace
}  // namespace quor::brickwork
