#include "hexdom/wall_faces.hpp"

#include <gmock/gmock.h>

#include "geometry/primitives.hpp"
#include "mesh/element_sets.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

constexpr wall_quad_limits lenient{1e-12, 0.01, 1e-12};

struct walled_mesh {
  mixed_mesh mesh;
  std::vector<face> walls;
  id_list new_nodes;
  root_context context;

  walled_mesh(const plain_mesh& given, std::vector<face> wall_faces) : walls(std::move(wall_faces)) {
    load_mesh(mesh, given, {.hard_boundary = false});
    mesh.hard_input.add_hard_faces(walls);
  }
  wall_report enforce(const wall_quad_limits& limits = lenient) {
    return enforce_wall_faces(mesh, walls, true, limits, context, new_nodes);
  }
  shape_counts counts() const { return count_element_kinds(inside_elements(mesh)); }
};

const plain_mesh halved_pyramid{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0.7}},
                                {tet_record(0, 2, 1, 4), tet_record(0, 3, 2, 4)}};

TEST(WallFaces, TwoTetrahedraBecomeAPyramidWhicheverWayTheWallIsListed) {
  for (const face& wall : {face{0, 1, 2, 3}, face{1, 2, 3, 0}, face{3, 2, 1, 0}}) {
    walled_mesh m(halved_pyramid, {wall});
    EXPECT_EQ(m.enforce().missing, 0u);
    EXPECT_EQ(m.counts(), shape_counts{.pyramids = 1});
    EXPECT_TRUE(is_valid_mesh(m.mesh, {.volume = 0.7 / 3}));
  }
}

TEST(WallFaces, AFlatTetrahedronOnTheWallGoesWithThem) {
  plain_mesh given = halved_pyramid;
  given.points[1].z = given.points[3].z = -0.01;
  given.elements.push_back(tet_record(0, 1, 2, 3));
  walled_mesh m(given, {{0, 1, 2, 3}});
  ASSERT_TRUE(is_valid_mesh(m.mesh));
  EXPECT_EQ(m.enforce().missing, 0u);
  EXPECT_EQ(m.counts(), shape_counts{.pyramids = 1});
}

TEST(WallFaces, ATetrahedronAndAPyramidBetweenTwoWallsBecomeAWedge) {
  const plain_mesh given{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
                         {pyramid_record(2, 1, 4, 5, 0), tet_record(5, 4, 0, 3)}};
  const std::vector<face> walls = outer_faces_of(std::vector{wedge_record(0, 1, 2, 3, 4, 5)});
  for (const std::vector<face>& listed : {walls, std::vector(walls.rbegin(), walls.rend())}) {
    walled_mesh m(given, listed);
    EXPECT_EQ(m.enforce().missing, 0u);
    EXPECT_EQ(m.counts(), shape_counts{.wedges = 1});
    EXPECT_TRUE(is_valid_mesh(m.mesh, {.volume = 0.5, .boundary = walls}));
  }
}

TEST(WallFaces, StarsRestoreTheOuterAndInnerWallsOfABlockOfTetrahedra) {
  constexpr unsigned n = 4;
  const std::vector<face> outer = outer_faces_of(make_block(shape::H8, n).elements);
  plain_mesh left = make_block(shape::H8, n);
  std::erase_if(left.elements, [&](const element& e) { return left.points[e[0]].x > 1.5; });
  std::vector<face> walls = outer;
  append(walls, outer_faces_of(left.elements));

  walled_mesh m(make_block(shape::T4, n), walls);
  const auto is_left = [&](element_id e) { return centroid(m.mesh.points(), nodes_of(m.mesh.element(e))).x < 2; };
  for (element_id e = 0; e < m.mesh.element_count(); ++e) m.mesh.set_tag(e, is_left(e));
  EXPECT_EQ(m.enforce().missing, 0u);
  EXPECT_FALSE(m.new_nodes.empty());
  EXPECT_TRUE(is_valid_mesh(m.mesh, {.volume = n * n * n, .boundary = outer}));
  for (element_id e = 0; e < m.mesh.element_count(); ++e)
    EXPECT_TRUE(!m.mesh.is_live(e) || m.mesh.tag(e) == is_left(e)) << e;
}

TEST(WallFaces, OneThatCannotBeEnforcedLeavesTheMeshAloneAndIsReported) {
  walled_mesh m(halved_pyramid, {triangle_face(0, 4, 1), {0, 1, 2, 3}});
  const wall_report report = m.enforce({100, 0.01, 1e-12});
  EXPECT_EQ(report.missing, 1u);
  EXPECT_THAT(report.elements, testing::ElementsAre(0, 1));
  m.mesh.hard_input.add_hard_edge({0, 2});
  EXPECT_EQ(m.enforce().missing, 1u);
  EXPECT_EQ(inside_elements(m.mesh), halved_pyramid.elements);

  for (unsigned strictness : {1u, 2u}) {
    run_data data;
    check_wall_quads(m.mesh, m.walls, strictness, data);
    EXPECT_THAT(data.missing_faces, testing::ElementsAre(1));
    EXPECT_EQ(strictness == 1 ? data.warning_code : data.error_code, strictness == 1 ? -15 : -107);
  }
}

TEST(WallFaces, AMissingTriangleIsAnInternalError) {
  walled_mesh m(halved_pyramid, {triangle_face(1, 3, 4)});
  m.enforce();
  EXPECT_THAT(m.context.status().error_msg, testing::HasSubstr("Wall triangle missing"));
}

}  // namespace
}  // namespace quor::brickwork
