/*
 * Checks the splitting of pyramids, wedges and hexahedra whose quadrangles meet two triangles
 * across. Most tests build a core element with capped(), which puts pairs of tetrahedra on chosen
 * quadrangles, load it into the fixture's mesh and run make_conformal(). Some call
 * split_for_conformity() directly, to pin down the ids of the pieces and of the elements made
 * next. The results are compared by piece counts and ids, and by validating the mesh against the
 * volume and boundary recorded when it was loaded.
 */
#include "hexdom/conformity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/primitives.hpp"
#include "hexdom/element_splitting.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

plain_mesh single(shape kind) {
  switch (kind) {
    case shape::P5:
      return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0.7}}, {pyramid_record(0, 1, 2, 3, 4)}};
    case shape::W6:
      return {{{0, 0, 0}, {1, 0, 0}, {0.5, 0.9, 0}, {0, 0, 1}, {1, 0, 1}, {0.5, 0.9, 1}},
              {wedge_record(0, 1, 2, 3, 4, 5)}};
    default:
      return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
              {{0, 1, 2, 3, 4, 5, 6, 7}}};
  }
}

/// Element 0, and outside it two tetrahedra on each quadrangle that has one of the diagonals.
plain_mesh capped(shape kind, const std::vector<edge>& diagonals) {
  plain_mesh made = single(kind);
  const element core = made.elements[0];
  const vec3 centre = centroid(made.points, nodes_of(core));
  for (const edge& diagonal : diagonals)
    for (const face& f : faces_of(core)) {
      if (!has_node(f, diagonal[0]) || !has_node(f, diagonal[1])) continue;
      const node_id apex = count_of(made.points);
      // This mirrors the element's centre through the middle of the face, which puts the apex
      // outside. Under the unit cube, (0.5, 0.5, 0.5) becomes (0.5, 0.5, -0.5).
      made.points.push_back(2.0 * centroid(made.points, nodes_of(f)) - centre);
      // Each end of the diagonal gives one half of the quadrangle. The core thus stays element 0,
      // and the caps follow in pairs from 1 on.
      for (node_id end : diagonal) {
        const auto [a, b, c] = corner_triangle(f, *node_index(f, end));
        made.elements.push_back(tet_record(a, b, c, apex));
      }
    }
  return made;
}

class Conformity : public testing::Test {
protected:
  // Tests call this repeatedly in a loop, so the last case is cleared first. The promise is taken
  // here, before a test moves any node or splits anything.
  void load(const plain_mesh& given) {
    mesh.clear();
    new_nodes.clear();
    load_mesh(mesh, given);
    before = promise_of(mesh);
  }
  bool conform(conformity wanted) { return make_conformal(mesh, wanted, context, new_nodes); }
  shape_counts kinds() const { return count_element_kinds(inside_elements(mesh)); }
  // Passes on only the volume and the boundary. Tests in which a quadrangle may stay whole against
  // two triangles hand over the entire promise instead.
  testing::AssertionResult is_conformal() const { return is_valid_mesh(mesh, {before.volume, before.boundary}); }
  /// The faces of the first element that meet no single face across.
  local_face_list faces_to_split() const {
    local_face_list faces;
    for (unsigned f = 0; f < face_count(mesh.element(0)); ++f)
      if (!mesh.adjacency().is_conforming(0, f)) faces.push_back(f);
    return faces;
  }

  root_context context;
  mixed_mesh mesh;
  mesh_promise before;
  id_list new_nodes;
};

// A split at the centroid gives one tetrahedron per triangle, two per halved quadrangle and one
// pyramid per whole quadrangle. A hexahedron with one diagonal thus becomes 2 tetrahedra and 5
// pyramids, and a wedge 2 + 2 tetrahedra and 2 pyramids. Other diagonals allow a split without a
// new node, such as two wedges for parallel ones. The hard edges rule that out for diagonals that
// otherwise permit it.
TEST_F(Conformity, TakesTheCheapestSplitThatFits) {
  const struct {
    const char* name;
    shape kind;
    std::vector<edge> diagonals;
    shape_counts pieces;
    bool at_centroid;
    std::optional<edge> hard_edge = {};
  } cases[] = {
      {"pyramid", shape::P5, {{1, 3}}, {.tets = 2}, false},
      {"parallel diagonals", shape::H8, {{0, 2}, {4, 6}}, {.wedges = 2}, false},
      {"crossing diagonals", shape::H8, {{0, 2}, {5, 7}}, {.tets = 4, .pyramids = 4}, true},
      {"adjacent faces", shape::H8, {{0, 2}, {0, 5}}, {.tets = 4, .pyramids = 4}, true},
      {"one face of a hexahedron", shape::H8, {{1, 6}}, {.tets = 2, .pyramids = 5}, true},
      {"hard edge across two wedges", shape::H8, {{0, 2}, {4, 6}}, {.tets = 4, .pyramids = 4}, true, edge{5, 7}},
      {"one face of a wedge", shape::W6, {{0, 4}}, {.tets = 4, .pyramids = 2}, true},
      {"two diagonals that meet", shape::W6, {{0, 4}, {0, 5}}, {.tets = 1, .pyramids = 1}, false},
      {"two diagonals apart", shape::W6, {{0, 4}, {1, 5}}, {.tets = 6, .pyramids = 1}, true},
      {"hard edge across a wedge", shape::W6, {{0, 4}, {0, 5}}, {.tets = 6, .pyramids = 1}, true, edge{1, 3}},
      {"three diagonals that meet", shape::W6, {{0, 4}, {0, 5}, {1, 5}}, {.tets = 3}, false},
      {"three diagonals in a cycle", shape::W6, {{0, 4}, {1, 5}, {2, 3}}, {.tets = 8}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(capped(c.kind, c.diagonals));
    if (c.hard_edge) mesh.hard_input.add_hard_edge(*c.hard_edge);
    ASSERT_TRUE(conform(conformity::full));
    shape_counts expected = c.pieces;
    // The pieces in the table are those of the core alone, while the count covers the caps too,
    // two for each diagonal.
    expected.tets += 2 * count_of(c.diagonals);
    EXPECT_EQ(kinds(), expected);
    EXPECT_EQ(new_nodes.size(), c.at_centroid ? 1U : 0U);
    EXPECT_TRUE(is_conformal());
  }
}

TEST_F(Conformity, RepairsEveryChoiceOfDiagonals) {
  for (shape kind : {shape::P5, shape::W6, shape::H8}) {
    const element core = single(kind).elements[0];
    // Starts from the empty choice. For each quadrangle, every choice so far is kept as it is and
    // also extended by either diagonal, which makes 3 choices for the pyramid, 27 for the wedge
    // and 729 for the hexahedron.
    std::vector<std::vector<edge>> choices(1);
    // The loop below runs over a copy, because adding to the list could move the elements it is
    // visiting. The step is 2 because the diagonals come in pairs, one pair per quadrangle.
    for (unsigned k = edge_count(core); k < edge_and_diagonal_count(core); k += 2)
      for (const std::vector<edge>& so_far : std::vector(choices))
        for (unsigned which : {k, k + 1}) {
          choices.push_back(so_far);
          choices.back().push_back(element_edge(core, which));
        }
    for (const std::vector<edge>& diagonals : choices) {
      SCOPED_TRACE(testing::PrintToString(diagonals));
      load(capped(kind, diagonals));
      ASSERT_TRUE(conform(conformity::full));
      ASSERT_TRUE(is_conformal());
      ASSERT_TRUE(mesh.is_conforming_mode());
      // Splitting frees ids, and none may remain as a gap once the mesh has been conformed.
      ASSERT_EQ(mesh.element_count(), mesh.live_element_count());
    }
  }
}

TEST_F(Conformity, PiecesInheritTheTagAndTheCentroidTheMeanSize) {
  load(capped(shape::H8, {{0, 2}}));
  mesh.set_tag(0, 3);
  mesh.set_size(0, 9);
  ASSERT_TRUE(conform(conformity::full));
  // Seven is the whole split, 2 tetrahedra and 5 pyramids; the two caps keep their own tag.
  EXPECT_EQ(std::ranges::count(mesh.tags(), 3), 7);
  // The mean over the eight corners: (9 + 7 * 1) / 8 = 2.
  EXPECT_DOUBLE_EQ(mesh.size(new_nodes.at(0)), 2);
}

TEST_F(Conformity, SemiConformationKeepsAQuadrangleAgainstItsTwoHalves) {
  const plain_mesh given = capped(shape::H8, {{0, 2}, {0, 5}});
  load(given);
  EXPECT_TRUE(conform(conformity::semi));
  EXPECT_EQ(inside_elements(mesh), given.elements);
  EXPECT_TRUE(is_valid_mesh(mesh, before));
}

TEST_F(Conformity, SemiConformationSplitsAQuadrangleThatIsHalfBare) {
  plain_mesh given = capped(shape::H8, {{0, 2}});
  // Takes away one of the two caps, so half of the quadrangle now lies on the boundary and has no
  // neighbour to match it.
  given.elements.pop_back();
  load(given);
  EXPECT_TRUE(conform(conformity::semi));
  // One tetrahedron is the cap that is left; the other two and the five pyramids come from the
  // hexahedron.
  EXPECT_EQ(kinds(), (shape_counts{.tets = 3, .pyramids = 5}));
  EXPECT_TRUE(is_conformal());
}

TEST_F(Conformity, SemiConformationSparesTheHexahedronOfTwoQuadranglesThatShareAHalf) {
  // The pyramid's base holds the half (0, 1, 2) of the hexahedron's bottom and dips away from the other.
  plain_mesh given = single(shape::H8);
  append(given.points, std::vector<vec3>{{0, 1, -0.3}, {0.5, 0.5, -1}});
  // The tetrahedron fills the gap between the hexahedron's other half (0, 2, 3) and the pyramid's
  // base. Cutting the pyramid along (0, 2) gives two more, which makes three, and the hexahedron
  // stays whole.
  append(given.elements, std::vector{pyramid_record(2, 1, 0, 8, 9), tet_record(0, 2, 3, 8)});
  load(given);
  EXPECT_TRUE(conform(conformity::semi));
  EXPECT_EQ(kinds(), (shape_counts{.tets = 3, .hexes = 1}));
  EXPECT_TRUE(is_valid_mesh(mesh, before));
}

TEST_F(Conformity, CutsAQuadrangleWhoseHalvesBothMeetOneFlatTetrahedron) {
  for (shape kind : {shape::P5, shape::H8}) {
    plain_mesh given = single(kind);
    // Lifts two opposite corners so that the tetrahedron on all four corners of the base has some
    // volume; with a flat base it would have none. Both halves of the quadrangle then have the
    // same neighbour.
    given.points[0].z = given.points[2].z = 0.05;
    const node_id tip = count_of(given.points);
    given.points.push_back({0.5, 0.5, -1});
    append(given.elements, std::vector{tet_record(0, 2, 3, 1), tet_record(1, 3, 0, tip), tet_record(3, 1, 2, tip)});
    load(given);
    ASSERT_TRUE(conform(conformity::full));
    EXPECT_TRUE(is_conformal());
  }
}

// The first half of a pyramid takes its place in the list of pieces and the second goes to the
// end. The pyramid's id is freed after both are made, so the next element can take it. That is why
// 9 returns as a half of pyramid 10. The core's id 0 is freed last and is therefore reused first.
TEST_F(Conformity, AHalvedPyramidGivesItsIdToTheNextElementMade) {
  const struct {
    const char* name;
    shape kind;
    std::vector<edge> diagonals;
    id_list pieces;
    id_list freed;  ///< The ids that the next elements take, last freed first.
  } cases[] = {
      // Six pyramids 5 to 10; the tetrahedra 11 and 12 on face 4, then 9 and 13 on face 5.
      {"crossing diagonals", shape::H8, {{0, 2}, {5, 7}}, {5, 6, 7, 8, 11, 9, 12, 13}, {0, 10}},
      // The pyramid 7 and the tetrahedron 8, then the pyramid's halves 9 and 10.
      {"three diagonals that meet", shape::W6, {{0, 4}, {0, 5}, {1, 5}}, {9, 8, 10}, {0, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(capped(c.kind, c.diagonals));
    // The split is called directly here, without make_conformal(), so the test itself lets the
    // mesh hold faces that do not match.
    mesh.adjacency().set_conforming_mode(false);
    const local_face_list faces = faces_to_split();
    id_list pieces;
    ASSERT_TRUE(split_for_conformity(mesh, 0, faces, pieces, new_nodes));
    EXPECT_EQ(pieces, c.pieces);
    for (element_id expected : c.freed) EXPECT_EQ(mesh.add_element(tet_record(0, 1, 2, 3), 0), expected);
  }
}

TEST_F(Conformity, ARefusedSplitGivesBackWhatItMadeInTheOrderItWasMade) {
  const struct {
    const char* name;
    shape kind;
    std::vector<edge> diagonals;
    node_id moved;
    vec3 to;
    id_list pieces;  ///< None when the whole split is refused.
    id_list next;    ///< The ids that the next elements take.
  } cases[] = {
      // The halves 3 and 4 are made, then freed.
      {"pyramid with a corner across the cut", shape::P5, {{1, 3}}, 0, {0.8, 0.8, 0}, {}, {4, 3, 5}},
      // The wedges 5 and 6 are made and freed; then the pyramids 6, 5 and 7 to 10, of which 9 and 10 are halved.
      {"flat wedges", shape::H8, {{0, 2}, {4, 6}}, 5, {0.6, 0.6, 0.6}, {6, 5, 7, 8, 11, 9, 12, 13}, {0, 10, 14}},
      // The pyramids 3 to 7 are made, the one on face 5 is too flat to be, and they are freed.
      {"flat pyramid at the centroid", shape::H8, {{1, 6}}, 5, {1, 0.9, 1.5}, {}, {7, 6, 5, 4, 3, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const plain_mesh given = capped(c.kind, c.diagonals);
    load(given);
    // Moving the node after loading spoils the shape of the pieces but leaves the connections as
    // they are, so the faces to split are the same.
    mesh.set_node_position(c.moved, c.to);
    const local_face_list faces = faces_to_split();
    id_list pieces;
    EXPECT_EQ(split_for_conformity(mesh, 0, faces, pieces, new_nodes), !c.pieces.empty());
    EXPECT_EQ(pieces, c.pieces);
    if (c.pieces.empty()) {
      EXPECT_EQ(inside_elements(mesh), given.elements);
    }
    EXPECT_EQ(mesh.find_inconsistency(), std::nullopt);
    // Freed ids are reused last first, so 4, 3, 5 shows that 3 was given back before 4 and that 5
    // is new.
    for (element_id expected : c.next) EXPECT_EQ(mesh.add_element(tet_record(0, 1, 2, 3), 0), expected);
  }
}

TEST_F(Conformity, ARefusedSplitLeavesTheElementAndNoNode) {
  const plain_mesh given = capped(shape::H8, {{0, 2}});
  load(given);
  // Pulls the corner opposite node 0 almost onto it, so the split at the centroid fails as well.
  // The node made for that attempt has to disappear again.
  mesh.set_node_position(6, {0.1, 0.1, 0.1});
  EXPECT_FALSE(conform(conformity::full));
  EXPECT_EQ(inside_elements(mesh), given.elements);
  EXPECT_TRUE(new_nodes.empty());
  EXPECT_EQ(mesh.live_node_count(), given.points.size());
  EXPECT_FALSE(mesh.is_conforming_mode());
  EXPECT_EQ(mesh.find_inconsistency(), std::nullopt);
}

TEST_F(Conformity, LocalRepairSplitsOnlyFacesBetweenTheListedElements) {
  load(capped(shape::H8, {{0, 2}, {4, 6}}));
  // A leftover entry, which the call must drop from the list.
  id_list repaired{99};
  // Elements 1 and 2 cap the bottom and are listed; 3 and 4 cap the top and are not, so the top
  // quadrangle stays whole. The hexahedron becomes 2 tetrahedra and 5 pyramids, and with the four
  // caps that makes 6 and 5.
  ASSERT_TRUE(conform_elements_local(mesh, id_list{1, 0, 2}, repaired, new_nodes));
  EXPECT_EQ(kinds(), (shape_counts{.tets = 6, .pyramids = 5}));
  EXPECT_EQ(new_nodes.size(), 1U);
  sort_unique(repaired);
  // The seven pieces and the two listed caps.
  EXPECT_EQ(repaired.size(), 9U);
  EXPECT_TRUE(std::ranges::all_of(repaired, [&](element_id e) { return mesh.is_live(e) && e != 3 && e != 4; }));
  EXPECT_TRUE(is_valid_mesh(mesh, before));
}

}  // namespace
}  // namespace quor::brickwork
