#include "hexdom/conformity.hpp"

#include <gtest/gtest.h>

#include "geometry/primitives.hpp"
#include "mesh/element_sets.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

/// A local face, and the corner from which the diagonal across it starts.
using cut = std::pair<unsigned, unsigned>;

/// One element with two tetrahedra outside each of the given quadrangles.
plain_mesh capped(shape kind, const std::vector<cut>& cuts) {
  plain_mesh given = make_block(kind, 1);
  given.elements.resize(1);
  const element core = given.elements[0];
  for (const auto& [local_face, corner] : cuts) {
    const face quad = element_face(core, local_face);
    const node_id tip = count_of(given.points);
    given.points.push_back(centroid(given.points, nodes_of(quad)) - normalised(face_normal(given.points, quad)) * 0.3);
    for (unsigned half : {corner, corner + 2}) {
      const auto [a, b, c] = corner_triangle(quad, half);
      given.elements.push_back(tet_record(a, b, c, tip));
    }
  }
  return given;
}

shape_counts counts_of(const mixed_mesh& mesh) { return count_element_kinds(inside_elements(mesh)); }

TEST(Conformity, SplitsEachShapeInTheCheapestWayThatItsDiagonalsAllow) {
  const struct {
    shape kind;
    std::vector<cut> cuts;
    shape_counts pieces;
    unsigned new_nodes;
  } cases[] = {
      {shape::P5, {{4, 1}}, {.tets = 2}, 0},
      {shape::H8, {{4, 0}, {5, 0}}, {.wedges = 2}, 0},
      {shape::H8, {{0, 1}, {1, 1}}, {.wedges = 2}, 0},
      {shape::H8, {{4, 0}, {5, 1}}, {.tets = 4, .pyramids = 4}, 1},
      {shape::H8, {{1, 0}, {2, 0}}, {.tets = 4, .pyramids = 4}, 1},
      {shape::H8, {{3, 1}}, {.tets = 2, .pyramids = 5}, 1},
      {shape::W6, {{2, 0}}, {.tets = 4, .pyramids = 2}, 1},
      {shape::W6, {{2, 0}, {3, 1}}, {.tets = 1, .pyramids = 1}, 0},
      {shape::W6, {{2, 1}, {3, 0}}, {.tets = 1, .pyramids = 1}, 0},
      {shape::W6, {{2, 0}, {3, 0}}, {.tets = 6, .pyramids = 1}, 1},
      {shape::W6, {{2, 0}, {3, 0}, {4, 1}}, {.tets = 3}, 0},
      {shape::W6, {{2, 0}, {3, 0}, {4, 0}}, {.tets = 8}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    mixed_mesh mesh;
    load_mesh(mesh, capped(c.kind, c.cuts));
    mesh_promise promise = promise_of(mesh);
    const shape_counts given = counts_of(mesh);
    id_list new_nodes;
    ASSERT_TRUE(make_conformal(mesh, conformity::semi, root_context(), new_nodes));
    EXPECT_EQ(counts_of(mesh), given);

    ASSERT_TRUE(make_conformal(mesh, conformity::full, root_context(), new_nodes));
    promise.conformal = true;
    EXPECT_TRUE(is_valid_mesh(mesh, promise));
    EXPECT_TRUE(mesh.is_conforming_mode());
    shape_counts expected = c.pieces;
    expected.tets += 2 * count_of(c.cuts);
    EXPECT_EQ(counts_of(mesh), expected);
    EXPECT_EQ(new_nodes.size(), c.new_nodes);
  }
}

TEST(Conformity, SemiConformalSplitsAQuadrangleOfWhichOnlyOneHalfIsMet) {
  plain_mesh given = capped(shape::H8, {{2, 1}});
  given.elements.pop_back();
  mixed_mesh mesh;
  load_mesh(mesh, given);
  id_list new_nodes;
  ASSERT_TRUE(make_conformal(mesh, conformity::semi, root_context(), new_nodes));
  EXPECT_TRUE(is_valid_mesh(mesh));
  EXPECT_EQ(counts_of(mesh).hexes, 0u);
}

TEST(Conformity, ARefusedSplitLeavesTheElementAndNoNode) {
  plain_mesh given = capped(shape::H8, {{4, 0}});
  mixed_mesh mesh;
  load_mesh(mesh, given);
  mesh.set_node_position(given.elements[0][6], {0.1, 0.1, 0.1});
  id_list new_nodes;
  EXPECT_FALSE(make_conformal(mesh, conformity::full, root_context(), new_nodes));
  EXPECT_EQ(inside_elements(mesh), given.elements);
  EXPECT_EQ(mesh.live_node_count(), given.points.size());
  EXPECT_EQ(mesh.find_inconsistency(), std::nullopt);
  EXPECT_FALSE(mesh.is_conforming_mode());
}

TEST(Conformity, ALocalRepairCutsOnlyTheFacesBetweenTheListedElements) {
  mixed_mesh mesh;
  load_mesh(mesh, capped(shape::H8, {{4, 0}, {5, 0}}));
  const mesh_promise before = promise_of(mesh);
  id_list repaired, new_nodes;
  ASSERT_TRUE(conform_elements_local(mesh, id_list{1, 0, 2}, repaired, new_nodes));
  EXPECT_TRUE(is_valid_mesh(mesh, before));
  EXPECT_EQ(count_element_kinds(mesh, repaired), (shape_counts{.tets = 4, .pyramids = 5}));
}

}  // namespace
}  // namespace quor::brickwork
