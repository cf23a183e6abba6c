/*
 * Grows elements on the faces of hollow shapes and checks which shape is picked, with which nodes
 * and what score. A fixture enters the outer faces of a mesh in two fronts: one stays as it is and
 * gives the order of the walk, the other is toggled as elements go in. A commit leaves its new
 * nodes in the mesh, while the nodes of a trial have to be removed by its caller. The last two
 * tests call the scoring and tagging functions directly, without the fixture.
 */
#include "layers/builders/element_selector.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/id_lists.hpp"
#include "kernel/initial_triangulation.hpp"
#include "layers/front.hpp"
#include "support/blocks.hpp"
#include "support/failing_heap.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

/// The outer faces of `target` as a front, over tetrahedra that have only the nodes of these faces.
struct hollow {
  // The order matters: the faces decide which nodes are triangulated, tetrahedra must exist before
  // they can be tagged, and the selector comes last because its site is made from the other
  // members.
  explicit hollow(const plain_mesh& target) {
    front.assign_faces(outer_faces_of(target.elements));
    EXPECT_TRUE(kernel.load_nodes(target.points, std::vector<double>(target.points.size(), 1)));
    const root_context context;
    triangulate_nodes(kernel, front.used_nodes(), {}, context);
    for (element_id t = 0; t < kernel.element_count(); ++t)
      if (kernel.is_live(t)) kernel.set_tag(t, 0);
    for (node_id corner : kernel.box_corners) kernel.set_size(corner, 1);
    mesh.share_nodes(kernel);
    working_front.add_faces(front);
    points = make_layer_nodes(kernel, front, 0.6);
    selector.emplace(layer_site{kernel, mesh, front, working_front, points});
  }

  /// Builds on the faces in their order.
  std::vector<element> build_layer() {
    std::vector<element> layer;
    for (face_id f = 0; f < front.size(); ++f) {
      // A face that an earlier element covered is gone from the working front. Without the skip, a
      // corner cell of a block would be built again for its other outer faces.
      if (!working_front.find_face(front[f])) continue;
      const built_element built = selector->select_element(f, build_kind::commit).value();
      selector->index_new_nodes(built.new_nodes);
      toggle_front_faces(built.nodes, working_front);
      layer.push_back(built.nodes);
    }
    return layer;
  }

  delaunay_mgr kernel;
  mixed_mesh mesh;
  face_registry front, working_front;
  layer_points points;
  std::optional<element_selector> selector;
};

TEST(ElementSelector, LinesACubeWithHexahedraThatShareTheirNewNodes) {
  for (unsigned n : {2U, 3U, 5U}) {
    hollow cube(make_block(shape::H8, n));
    const id_type nodes_before = cube.kernel.live_node_count();
    const std::vector<element> layer = cube.build_layer();

    // Counts the cells of a cubic block that touch its surface. Side 5 gives 6 * 5 * 3 + 8 = 98,
    // which is 125 less the inner 27. Side 1 needs the other branch, since side - 2 would wrap
    // around in unsigned arithmetic.
    const auto shell = [](unsigned side) { return side < 3 ? side * side * side : 6 * side * (side - 2) + 8; };
    EXPECT_EQ(count_element_kinds(layer), shape_counts{.hexes = shell(n)});
    // The new nodes are the surface of a grid with n - 1 nodes to a side: 1, 8 and 56 for n = 2, 3
    // and 5. The faces left over bound a cube of n - 2 cells, so 0, 6 and 54 of them remain.
    EXPECT_EQ(cube.kernel.live_node_count() - nodes_before, shell(n - 1));
    EXPECT_EQ(cube.working_front.size(), 6 * (n - 2) * (n - 2));
    EXPECT_TRUE(is_valid_mesh(cube.kernel.points(), layer));
  }
}

TEST(ElementSelector, FillsAHoleOfAnyShapeFromAnyOfItsFaces) {
  const std::vector<vec3> cube{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (const element& hole : {element{0, 1, 2, 3, 4, 5, 6, 7}, wedge_record(0, 1, 3, 4, 5, 7),
                              pyramid_record(0, 1, 2, 3, 4), tet_record(1, 0, 3, 4)}) {
    hollow space({cube, {hole}});
    const id_type nodes_before = space.kernel.live_node_count();
    // The working front is not toggled between the tries, so each face meets the same whole hole.
    for (face_id f = 0; f < space.front.size(); ++f) {
      SCOPED_TRACE(testing::Message() << node_count(hole) << " nodes, face " << f);
      const built_element built = space.selector->select_element(f, build_kind::commit).value();
      EXPECT_TRUE(std::ranges::is_permutation(built.nodes, hole));
      EXPECT_EQ(space.kernel.live_node_count(), nodes_before);
    }
  }
}

TEST(ElementSelector, BuildsNothingOnAQuadrangleCrossedByAHardEdge) {
  hollow cube(make_block(shape::H8, 2));
  // Corners 1 and 3 lie opposite each other, so the hard edge is the diagonal of face 0.
  cube.mesh.hard_input.add_hard_edge({cube.front[0][1], cube.front[0][3]});
  EXPECT_FALSE(cube.selector->select_element(0, build_kind::trial));
}

TEST(ElementSelector, RepeatsATrialWithTheSameScoreAndWithoutAllocating) {
  hollow cube(make_block(shape::H8, 3));
  const auto total_score = [&] {
    double total = 0;
    for (face_id f = 0; f < cube.front.size(); ++f) {
      const auto built = cube.selector->select_element(f, build_kind::trial);
      total += built.value().score;
      // Nodes left behind by one trial would change what the next one finds, and the second pass
      // would not start from the same mesh.
      cube.kernel.remove_nodes(built->new_nodes);
    }
    return total;
  };
  const double first = total_score();
  // The first pass uses the ordinary heap, so buffers may still grow there. The lambda ends the
  // life of the failing heap before the comparison, which is then free to allocate.
  const double second = [&] {
    const failing_heap heap(0);
    return total_score();
  }();
  EXPECT_EQ(first, second);
}

/// In the middle of a wall the hexahedron rests on its base alone and scores too little to be taken at once, so the
/// wedge and the pyramid are tried with nodes of their own. The hexahedron wins, and the others give their nodes back
/// only after all the tries, in the order of the tries: the wedge's two (the one that its second choice made last),
/// then the pyramid's apex, which is a fresh node and no reused one.
TEST(ElementSelector, ReleasesTheNodesOfTheLosingTriesAfterAllOfThem) {
  hollow cube(make_block(shape::H8, 3));
  face_id middle = 0;
  while (centroid(cube.kernel.points(), nodes_of(cube.front[middle])) != vec3{1.5, 1.5, 0}) ++middle;
  const id_type first_new = cube.kernel.node_count();
  const built_element built = cube.selector->select_element(middle, build_kind::commit).value();
  EXPECT_EQ(shape_of(built.nodes), shape::H8);
  EXPECT_EQ(built.new_nodes.size(), 4U);
  std::vector<node_id> made_next;
  // The node freed last is reused first: freed in the order +5, +4, +6, the ids come back as +6,
  // +4, +5, and the fourth call gets the fresh +7.
  for (unsigned k = 0; k < 4; ++k) made_next.push_back(cube.kernel.add_node({1.5, 1.5, 1.5}, 1));
  EXPECT_EQ(made_next, (std::vector<node_id>{first_new + 6, first_new + 4, first_new + 5, first_new + 7}));
}

TEST(ElementSelector, ScoresByTheFacesThatTheFrontHas) {
  const element hexahedron{0, 1, 2, 3, 4, 5, 6, 7}, wedge = wedge_record(0, 1, 2, 3, 4, 5);
  // The share is more than a count of matched faces: for the hexahedron, faces 1, 2 and 4 count 3,
  // but 0, 1 and 4 count 2.5, and the pair 4 and 5 counts 1.5.
  struct {
    element nodes;
    std::vector<unsigned> faces;
    double share, power;
  } const cases[] = {{hexahedron, {4}, 1 / 6.0, 1},
                     {hexahedron, {4, 5}, 1.5 / 6, 1},
                     {hexahedron, {0, 1, 4}, 2.5 / 6, 1},
                     {hexahedron, {1, 2, 4}, 3 / 6.0, 1},
                     {hexahedron, {0, 1, 2, 4}, 4 / 6.0, 1},
                     {wedge, {0, 1}, 1.5 / 5, 1.5},
                     {wedge, {2, 3}, 2 / 5.0, 1.5},
                     {pyramid_record(0, 1, 2, 3, 4), {0, 1}, 2 / 5.0, 2},
                     {tet_record(0, 1, 2, 3), {0, 1, 2, 3}, 1, 2.5}};
  for (const auto& c : cases) {
    face_registry front;
    // The reversed faces must not count: the first case has a share of 1/6 although all six of
    // them are on the front.
    for (const face& f : faces_of(c.nodes)) front.add_face(reversed(f));
    for (unsigned k : c.faces) front.add_face(element_face(c.nodes, k));
    // The first case gives (1/6)^0.75 * 0.5^0.25, about 0.261 * 0.841 = 0.219. The base is below
    // 1, so a higher power lowers the score: at a full share the tetrahedron gets 0.841^2.5, about
    // 0.648, where power 1 would give 0.841.
    EXPECT_NEAR(candidate_score(front, c.nodes, 0.5), std::pow(std::pow(c.share, 0.75) * std::pow(0.5, 0.25), c.power),
                1e-14);
  }
}

TEST(ElementSelector, TakesTheTagFromTheSideThatAFaceLooksTo) {
  tet_mesh tets;
  load_mesh(tets, make_block(shape::T4, 2));
  for (element_id t = 0; t < tets.element_count(); ++t)
    tets.set_tag(t, centroid(tets.points(), nodes_of(tets.element(t))).z > 1 ? 7 : 3);
  const face upward{block_node(2, 0, 0, 1), block_node(2, 1, 0, 1), block_node(2, 1, 1, 1), block_node(2, 0, 1, 1)};

  for (const face& f : {upward, triangle_face(corner_triangle(upward, 0))}) {
    EXPECT_EQ(inner_side_tag(tets, f), 7U);
    EXPECT_EQ(inner_side_tag(tets, reversed(f)), 3U);
  }
  // This half has the diagonal that the tetrahedra do not use, so it is a face of none of them.
  EXPECT_EQ(inner_side_tag(tets, triangle_face(corner_triangle(upward, 1))), freed_tag);
}

}  // namespace
}  // namespace quor::brickwork
