/*
 * Checks how a front of faces starts, moves and limits new elements. Given walls are matched with
 * the faces of the tetrahedra to make the first front, elements built on a front then push it
 * inwards, and its faces together with the hard edges decide whether a hexahedron may be added.
 * The tests take these stages one by one, on a few nodes whose results can be counted by hand.
 */
#include "layers/front.hpp"

#include <gtest/gtest.h>

#include "layers/boundary_front.hpp"
#include "layers/candidate_checks.hpp"
#include "mesh/element_sets.hpp"
#include "support/blocks.hpp"

namespace quor::brickwork {
namespace {

constexpr element cell{0, 1, 2, 3, 4, 5, 6, 7};

TEST(Front, MovesAcrossElementsAndClosesAgainstStalledFaces) {
  const face idle = triangle_face(20, 21, 22), forgotten = triangle_face(30, 31, 32);
  layer_front front;
  front.active.add_face(element_face(cell, 4));
  front.active.add_face(idle);
  front.stalled.add_face(element_face(cell, 0));
  front.stalled.add_face(forgotten);

  const element cap = pyramid_record(4, 5, 6, 7, 8);
  // The cell uses up its active face 4 and closes against its stalled face 0, and the cap covers
  // face 5. That leaves three sides of the cell and four of the cap. The idle face that nothing
  // was built on becomes stalled, and the face that was stalled before and not met is dropped.
  front.move_across(std::array{cell, cap});

  EXPECT_EQ(front.active.size(), 3U + 4U);
  EXPECT_EQ(front.active.id_count(), front.active.size());
  // The new faces are reversed because they look away from the elements, into the space still to
  // be filled.
  for (unsigned k : {1U, 2U, 3U}) EXPECT_TRUE(front.active.find_face(reversed(element_face(cell, k))));
  for (unsigned k : {0U, 1U, 2U, 3U}) EXPECT_TRUE(front.active.find_face(reversed(element_face(cap, k))));
  EXPECT_EQ(front.stalled.size(), 1U);
  EXPECT_TRUE(front.stalled.find_face(idle));
}

TEST(Front, StartsFromTheWallsFacingTheDomainHoweverTheyWereGiven) {
  const plain_mesh block = make_block(shape::T4, 1);
  tet_mesh tets;
  load_mesh(tets, block, {.hard_boundary = false});
  const std::vector<triangle> inward = boundary_faces(tets);

  // The bottom is given upside down and the top with a half that was lost. The rest only closes the boundary.
  const face bottom{2, 3, 1, 0}, top{4, 5, 7, 6};
  const std::vector<triangle> halves{{0, 2, 3}, {3, 1, 0}, {4, 5, 7}, {7, 6, 4}};
  for (const triangle& t : inward)
    if (compare_triangles(t, halves[3]) == 0) tets.hard_input.add_hard_face(reversed(t));
  // Both are body diagonals and cross in the middle of the cube. The tetrahedra have 0-7 as an
  // edge, so they cannot have 1-6, which is dropped.
  const std::vector<edge> edges{{0, 7}, {1, 6}};

  mixed_mesh mesh;
  const face_registry front = match_boundary_faces(tets, {std::array{bottom, top}, halves, edges}, mesh);

  // Of the 12 boundary triangles, two form the bottom quadrangle and one was lost. The other 9
  // stand alone, among them the half of the top that is left.
  EXPECT_EQ(front.size(), 1U + 9U);
  EXPECT_EQ(front.find_face(reversed(bottom)), 0U);
  for (const triangle& t : inward) {
    const bool alone = std::ranges::max(t) > 3 && compare_triangles(t, halves[3]) == 0;
    EXPECT_EQ(front.find_face(triangle_face(t)).has_value(), alone);
    EXPECT_EQ(mesh.hard_input.is_hard_face(triangle_face(t)), alone);
  }
  EXPECT_FALSE(mesh.hard_input.is_hard_face(top));
  // The bottom is a whole quadrangle in the mixed mesh, so its diagonal is no edge there, but the
  // tetrahedra have to keep it.
  EXPECT_FALSE(mesh.hard_input.is_hard_edge({0, 3}));
  EXPECT_TRUE(tets.hard_input.is_hard_edge({0, 3}));
  EXPECT_TRUE(mesh.hard_input.is_hard_edge({0, 7}));
  EXPECT_FALSE(mesh.hard_input.is_hard_edge({1, 6}));
}

TEST(Front, HasBothSidesOfAnInnerWall) {
  tet_mesh tets;
  load_mesh(tets, make_block(shape::T4, 1), {.hard_boundary = false});
  const triangle wall{0, 1, 7};
  tets.hard_input.add_hard_face(wall);

  mixed_mesh mesh;
  const face given = triangle_face(wall);
  const face_registry front = match_boundary_faces(tets, {{&given, 1}, {&wall, 1}, {}}, mesh);

  // Tetrahedra lie on both sides of the wall, so the one triangle enters the front once for each
  // side.
  EXPECT_EQ(front.size(), 2U);
  EXPECT_EQ(mesh.hard_input.hard_face_orientation(triangle_face(wall)), 1);
}

TEST(CandidateChecks, NoEdgeMayBeTheDiagonalOfAQuadrangle) {
  struct obstacle {
    const char* what;
    face on_front;
    edge hard;
    bool allowed;
  };
  // The far triangle shares no node with the cell and the harmless edge is one of its sides, so a
  // row tests one obstacle at a time.
  const face far = triangle_face(20, 21, 22);
  const edge harmless{0, 1};
  const obstacle obstacles[] = {
      {"its own face", element_face(cell, 5), harmless, true},
      {"a triangle on half of a face", triangle_face(4, 7, 6), harmless, true},
      {"a side through its body", triangle_face(1, 7, 20), harmless, false},
      {"a hard edge through its body", far, {2, 4}, false},
      {"a hard edge across a face", far, {4, 6}, false},
      {"a quadrangle's side across a face", {4, 6, 20, 21}, harmless, false},
      {"a quadrangle's diagonal along an edge", {4, 20, 5, 21}, harmless, false},
      {"a quadrangle that shares one diagonal", {4, 20, 6, 21}, harmless, false},
  };
  for (const obstacle& o : obstacles) {
    face_registry front;
    front.add_face(o.on_front);
    hard_entities<face> hard;
    hard.add_hard_edge(o.hard);
    // Nodes 4 and 6 are opposite corners of face 5, 2 and 4 of the whole cell. The triangle 4, 7,
    // 6 also has the side 4-6 but passes, since it lies on that face as one of its halves.
    EXPECT_EQ(candidate_checks(front, hard).check_h8_candidate(cell), o.allowed) << o.what;
  }
}

}  // namespace
}  // namespace quor::brickwork
