/*
 * Checks how elements of a mixed mesh are linked when one quadrangle may meet two triangles. The
 * first tests compare faces and link single elements by hand; the later ones replace elements of a
 * mesh by patches and look at the links that result. A link holds up to two neighbours and a code,
 * which is `whole_face` or the corner at which the first neighbour's half starts. The mesh is held
 * to the same promise after a replacement as after a refusal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/mersenne_twister.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

// The fields are the relative orientation, then the part of each face that is shared. With `{9, 2,
// 1, 0}` the common triangle is (0, 1, 2): corner 0 of the quadrangle and corner 1 of the other,
// seen from opposite sides. A common edge alone is no match and gives sign 0.
TEST(FaceMatching, FindsThePartsThatTwoFacesShare) {
  const face quad{0, 1, 2, 3};
  EXPECT_THAT(compare_faces(quad, reversed(quad)), FieldsAre(-1, whole_face, whole_face));
  EXPECT_THAT(compare_faces(quad, triangle_face(0, 2, 3)), FieldsAre(1, 2, whole_face));
  EXPECT_THAT(compare_faces(triangle_face(1, 0, 3), quad), FieldsAre(-1, whole_face, 3));
  EXPECT_THAT(compare_faces(quad, {9, 2, 1, 0}), FieldsAre(-1, 0, 1));
  EXPECT_EQ(compare_faces(quad, {1, 0, 8, 9}).sign, 0);

  const element pyramid = pyramid_record(0, 1, 2, 3, 4);
  EXPECT_TRUE(check_quad_faces(pyramid, reversed(quad)));
  EXPECT_TRUE(check_quad_faces(pyramid, {1, 0, 8, 9}));
  // Three shared nodes without the fourth are refused, while the whole base or just an edge
  // passes.
  EXPECT_FALSE(check_quad_faces(pyramid, {9, 2, 1, 0}));
}

/// Unlinked elements on the quadrangle (0, 1, 2, 3): a pyramid above it, two tetrahedra or a pyramid below.
class FaceLinks : public testing::Test {
protected:
  static constexpr unsigned base = 4;
  static constexpr triangle half0{0, 1, 2}, half2{2, 3, 0};

  mixed_mesh mesh;
  // Bound to `mesh`, so it has to be declared after it. The elements below are added in the order
  // of declaration, and adding them does not link them.
  face_adjacency& links = mesh.adjacency();
  const element_id top = mesh.add_element(pyramid_record(0, 1, 2, 3, 4), 0);
  const element_id a = mesh.add_element(tet_record(0, 1, 2, 5), 0);
  const element_id b = mesh.add_element(tet_record(2, 3, 0, 5), 0);
  const element_id twin = mesh.add_element(pyramid_record(3, 2, 1, 0, 5), 0);
};

TEST_F(FaceLinks, AQuadrangleIsLinkedHalfByHalf) {
  ASSERT_TRUE(links.link_across(top, half0, a));
  EXPECT_THAT(links.neighbours(top, base), FieldsAre(a, no_id, 0));
  EXPECT_FALSE(links.is_linked(top, base));

  // The half is given as `b` sees it, hence reversed. The half linked last moves to the front, and
  // the code changes from 0 to 2 with it.
  ASSERT_TRUE(links.link_across(b, reversed(half2), top));
  EXPECT_THAT(links.neighbours(top, base), FieldsAre(b, a, 2));
  EXPECT_THAT(links.split_quad_by_code(top, base), ElementsAre(half2, half0));
  EXPECT_TRUE(links.is_linked(top, base));
  // The tetrahedron meets the base with a whole triangle, but from the pyramid's side that face is
  // split, so the relation holds one way.
  EXPECT_EQ(links.conforming_face_toward(a, top), 3);
  EXPECT_FALSE(links.conforming_face_toward(top, a));

  id_list around;
  links.collect_face_neighbours(id_list{top}, around);
  EXPECT_THAT(around, ElementsAre(top, a, b));
}

TEST_F(FaceLinks, BothHalvesAreLinkedAtOnceOrNotAtAll) {
  // Element `a` does not carry the second half, and face 0 in the next call is not the base; the
  // half that would fit must not stay linked.
  EXPECT_FALSE(links.link_split_quad(top, base, half0, a, half2, a));
  EXPECT_FALSE(links.link_split_quad(top, 0, half0, a, half2, b));
  EXPECT_THAT(links.neighbours(top, base), FieldsAre(no_id, no_id, whole_face));

  ASSERT_TRUE(links.link_triangles_to_quad(a, b, reversed(half0), reversed(half2), top));
  EXPECT_THAT(links.neighbours(top, base), FieldsAre(b, a, 2));
  // One element on both halves is a whole match, and both sides record it as such.
  ASSERT_TRUE(links.link_triangles_to_quad(twin, twin, reversed(half0), reversed(half2), top));
  EXPECT_THAT(links.neighbours(top, base), FieldsAre(twin, twin, whole_face));
  EXPECT_THAT(links.neighbours(twin, base), FieldsAre(top, top, whole_face));
  // An empty half goes to the second place even when it is given first; with two empty halves the
  // face counts as conforming again.
  ASSERT_TRUE(links.link_split_quad(top, base, half2, no_id, half0, a));
  EXPECT_THAT(links.neighbours(top, base), FieldsAre(a, no_id, 0));
  ASSERT_TRUE(links.link_split_quad(top, base, half0, no_id, half2, no_id));
  EXPECT_TRUE(links.is_conforming(top));
}

TEST_F(FaceLinks, ConformingModeSplitsNoFace) {
  links.set_conforming_mode(true);
  EXPECT_FALSE(links.link_across(top, half0, a));
  EXPECT_FALSE(links.link_split_quad(top, base, half0, a, half2, b));
  EXPECT_FALSE(links.update_after_replacement({}, id_list{top, a, b}));
  EXPECT_THAT(links.neighbours(top, base), FieldsAre(no_id, no_id, whole_face));
  // Accepted although only a half is named, since `twin` has the whole quadrangle as its base.
  EXPECT_TRUE(links.link_across(top, half0, twin));
}

// Both halves of a quadrangle link in one pass, and the half whose bucket comes later is recorded. Over the 8 buckets
// of a replacement of one element by two, corner triangles 0 and 2 fall in buckets 6 and 4 for (0, 1, 2, 3), 5 and 3
// for (5, 6, 7, 8), 1 and 7 for (1, 2, 3, 4), 0 and 6 for (2, 3, 4, 5).
TEST(FaceRelinking, TheLaterBucketGivesTheCorner) {
  struct quad_case {
    face quad;
    corner_code recorded;
  };
  for (const auto& [quad, recorded] :
       {quad_case{{0, 1, 2, 3}, 0}, {{5, 6, 7, 8}, 0}, {{1, 2, 3, 4}, 2}, {{2, 3, 4, 5}, 2}}) {
    mixed_mesh mesh;
    // The nodes may all lie at one point, because the links rest on node ids and the qualities are
    // handed in.
    for (unsigned i = 0; i < 11; ++i) mesh.add_node({0, 0, 0}, 1);
    const node_id above = 9, below = 10;
    const element_id top = mesh.add_element(pyramid_record(quad[0], quad[1], quad[2], quad[3], above), 0);
    const element_id twin = mesh.add_element(pyramid_record(quad[3], quad[2], quad[1], quad[0], below), 0);
    ASSERT_TRUE(mesh.adjacency().link_across(top, corner_triangle(quad, 0), twin));

    const std::vector halves{tet_record(quad[0], quad[1], quad[2], below),
                             tet_record(quad[2], quad[3], quad[0], below)};
    id_list new_ids;
    ASSERT_TRUE(mesh.replace_elements(id_list{twin}, halves, std::vector(2, 0.5), new_ids));
    const face_link link = mesh.adjacency().neighbours(top, 4);
    EXPECT_EQ(link.code, recorded) << testing::PrintToString(quad);
    // Code 0 puts the half at corner 0 first, which is the first new element; for (1, 2, 3, 4),
    // code 2 puts the second one there.
    EXPECT_EQ(link.first, new_ids[recorded == 0 ? 0 : 1]);
  }
}

class MixedReplacement : public testing::Test {
protected:
  MixedReplacement() {
    load_mesh(mesh, block);
    mesh.adjacency().set_conforming_mode(false);
    before = promise_of(mesh);
  }

  bool replace(const id_list& old_ids, const std::vector<element>& patch) {
    return mesh.replace_elements(old_ids, patch, std::vector(patch.size(), 0.5), new_ids);
  }

  // 1 + 3 + 9, the middle cell: it has six neighbours and no face on the boundary.
  static constexpr element_id centre = 13;
  const plain_mesh block = make_block(shape::H8, 3, 0.05);
  const element hex = block.elements[centre];
  mixed_mesh mesh;
  mesh_promise before;
  id_list new_ids;
};

TEST_F(MixedReplacement, SplitsTheSurroundingQuadranglesAndJoinsThemAgain) {
  const auto around = mesh.neighbours(centre);
  ASSERT_TRUE(mesh.replace_elements_if_valid(id_list{centre}, hex_as_tets(hex), new_ids));
  EXPECT_TRUE(is_valid_mesh(mesh, before));
  for (element_id e : around) EXPECT_FALSE(mesh.adjacency().is_conforming(e));

  const id_list renumbered = mesh.compact_elements();
  EXPECT_TRUE(is_valid_mesh(mesh, before));

  id_list tets = new_ids;
  // Compaction changes ids, so those kept from before have to be translated before they are used.
  renumber_ids(tets, renumbered);
  ASSERT_TRUE(replace(tets, {hex}));
  EXPECT_TRUE(is_valid_mesh(mesh, before));
  for (element_id e = 0; e < mesh.element_count(); ++e) EXPECT_TRUE(mesh.adjacency().is_conforming(e));
}

TEST_F(MixedReplacement, ARefusalRestoresEveryLink) {
  const std::vector<element> tets = hex_as_tets(hex);
  const element turned{hex[1], hex[2], hex[3], hex[0], hex[5], hex[6], hex[7], hex[4]};
  const element inverted{hex[4], hex[5], hex[6], hex[7], hex[0], hex[1], hex[2], hex[3]};
  EXPECT_FALSE(replace({centre}, {tets.begin(), tets.end() - 1})) << "halves of whole faces left bare";
  EXPECT_TRUE(is_valid_mesh(mesh, before));

  ASSERT_TRUE(replace({centre}, tets));
  // A copy, because each refusal below empties `new_ids`.
  const id_list tet_ids = new_ids;
  // No element at all, the cell with top and bottom exchanged, the cell plus a tetrahedron that
  // overlaps it, and the cell cut after a quarter turn.
  for (const std::vector<element>& patch : {{}, {inverted}, {hex, tets[0]}, hex_as_tets(turned)}) {
    EXPECT_FALSE(replace(tet_ids, patch));
    EXPECT_TRUE(new_ids.empty());
    EXPECT_TRUE(is_valid_mesh(mesh, before));
  }
}

TEST_F(MixedReplacement, ConformingModeTakesOnlyValidConformingPatches) {
  mesh.adjacency().set_conforming_mode(true);
  // The neighbours show whole quadrangles, which tetrahedra would split; pyramids bring one whole
  // quadrangle for each side.
  EXPECT_FALSE(replace({centre}, hex_as_tets(hex)));

  // Far outside the block, so the pyramids match the faces but are not valid until the apex is
  // moved into the cell.
  const node_id apex = mesh.add_node({9, 9, 9}, 1);
  EXPECT_FALSE(mesh.replace_elements_if_valid(id_list{centre}, hex_as_pyramids(hex, apex), new_ids));
  mesh.set_node_position(apex, {1.5, 1.5, 1.5});
  ASSERT_TRUE(mesh.replace_elements_if_valid(id_list{centre}, hex_as_pyramids(hex, apex), new_ids));
  EXPECT_TRUE(is_valid_mesh(mesh, before));
  EXPECT_GT(mesh.min_stored_quality(new_ids), 0.1);
}

// Two cells, one over the other, and a tetrahedron on the four nodes of the quadrangle between them, which is bent
// up at one corner: the lower cell meets its underside, two wedges in the upper one its top.
TEST(MixedReplacementOfAFlatTet, KeepsItOffTwoQuadranglesOnItsNodes) {
  plain_mesh column{{}, {}};
  for (unsigned k = 0; k < 3; ++k)
    for (unsigned j = 0; j < 2; ++j)
      for (unsigned i = 0; i < 2; ++i)
        column.points.push_back({1.0 * i, 1.0 * j, k == 1 && i * j == 1 ? 1.3 : 1.0 * k});
  // Node 7 is the raised corner. Both cells have 4, 5, 7 and 6 as a quadrangle, and the
  // tetrahedron, element 1, lies between them.
  const element lower{0, 1, 3, 2, 4, 5, 7, 6}, upper{4, 5, 7, 6, 8, 9, 11, 10};
  column.elements = {lower, tet_record(5, 4, 6, 7)};
  append(column.elements, hex_as_wedges(upper));
  mixed_mesh mesh;
  load_mesh(mesh, column, {.hard_boundary = false});
  const mesh_promise before = promise_of(mesh);
  ASSERT_FALSE(before.conformal);
  ASSERT_TRUE(is_valid_mesh(mesh, before));

  id_list new_ids;
  // Joining wedges 2 and 3 into one cell would lay a second whole quadrangle on the nodes of the
  // tetrahedron, whose other two faces already meet the lower one.
  EXPECT_FALSE(mesh.replace_elements(id_list{2, 3}, std::vector{upper}, std::vector{0.5}, new_ids));
  EXPECT_TRUE(is_valid_mesh(mesh, before));
}

TEST_F(MixedReplacement, CellsChangeShapeInAnyOrder) {
  std::vector<id_list> cells;
  for (element_id e = 0; e < block.elements.size(); ++e) cells.push_back({e});
  mersenne_twister random;
  for (int step = 0; step < 150; ++step) {
    const unsigned cell = random.next() % cells.size();
    const element& whole = block.elements[cell];
    const std::vector<element> fillings[] = {{whole}, hex_as_wedges(whole), hex_as_tets(whole)};
    ASSERT_TRUE(replace(cells[cell], fillings[random.next() % std::size(fillings)]));
    // The ids just replaced no longer stand for this cell, so the next change to it has to start
    // from the new ones.
    cells[cell] = new_ids;
    ASSERT_TRUE(is_valid_mesh(mesh, {.volume = 27, .conformal = false})) << "step " << step;
  }
}

}  // namespace
}  // namespace quor::brickwork
