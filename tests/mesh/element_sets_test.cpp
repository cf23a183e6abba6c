/*
 * Checks the selection of faces, elements and nodes from small meshes, and the search for the
 * tetrahedra in front of a quadrangle or triangle. Some selections rely on marks or stamps that
 * earlier calls have left, so the order of calls within a test matters. The searches run on a
 * block in which cell c was cut into tetrahedra 6c to 6c + 5, and on a bent quadrangle with a
 * sliver across it.
 */
#include "mesh/element_sets.hpp"

#include <gmock/gmock.h>

#include "mesh/carrying_tets.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

using testing::ElementsAre;
using testing::SizeIs;

TEST(ElementSets, InterfacesAreGivenFromOneSideOrFromBoth) {
  mixed_mesh mesh;
  load_mesh(mesh, make_block(shape::H8, 2));
  mesh.set_tag(0, 1);
  EXPECT_DOUBLE_EQ(enclosed_volume(mesh.points(), boundary_faces(mesh)), 8);
  EXPECT_THAT(interface_faces(mesh, interface_sides::both), SizeIs(24 + 6));
  // Cell 0 has 3 faces towards other cells and 3 on the boundary. Its id is the lowest, so the
  // one-sided list gives the interface as cell 0 sees it.
  const auto faces = interface_faces(mesh, interface_sides::lower_id);
  EXPECT_THAT(faces, SizeIs(24 + 3));
  EXPECT_THAT(faces, testing::IsSupersetOf(faces_of(mesh.element(0))));
}

TEST(ElementSets, NodesAreListedOnceAndFiltersKeepTheOrder) {
  mixed_mesh mesh;
  load_mesh(mesh, make_block(shape::H8, 2));
  id_list nodes;
  stamp_array stamps;
  collect_unmarked_nodes(mesh, id_list{0, no_id, 1}, stamps, nodes);
  EXPECT_THAT(nodes, SizeIs(12));
  // Relies on the stamps of the call before: nodes 12, 13 and 14 were met in cells 0 and 1. The
  // list is replaced, not extended, and 13 is in both cells but listed once.
  collect_marked_nodes(mesh, id_list{7, 6}, stamps, nodes);
  EXPECT_THAT(nodes, ElementsAre(13, 14, 12));

  id_list ids{3, 1, 2};
  mesh.begin_round();
  mesh.set_mark(1, mesh.current_mark());
  drop_marked(mesh, ids);
  EXPECT_THAT(ids, ElementsAre(3, 2));
  // Node 13 in the middle of the block belongs to every cell and is not hard, so no cell stays.
  keep_elements_on_hard_nodes(mesh, ids);
  EXPECT_TRUE(ids.empty());
}

TEST(ElementSets, AMixedSetIsSortedByShapeAndItsNodesAreMetOnce) {
  mixed_mesh mesh;
  const element hex{0, 1, 2, 3, 4, 5, 6, 7}, wedge{0, 1, 2, 4, 5, 6, no_id, no_id};
  const element pyramid = pyramid_record(4, 5, 6, 7, 8), tetrahedron = tet_record(4, 5, 8, 9);
  ASSERT_TRUE(mesh.load_elements(std::vector{hex, tetrahedron, wedge, pyramid, hex, hex}, 0));
  mesh.free_element(4);

  // The 7 must not survive, so the classes have to be emptied before they are filled.
  elements_by_shape classes{.tets = {7}};
  classify_elements(mesh, id_list{5, 4, 3, 2, 1, 0}, classes);
  EXPECT_THAT((std::array{classes.tets, classes.pyramids, classes.wedges, classes.hexes}),
              ElementsAre(id_list{1}, id_list{3}, id_list{2}, id_list{5, 0}));

  unique_index_set nodes;
  insert_listed_element_nodes(mesh, id_list{1, 3}, nodes);
  EXPECT_THAT(nodes, ElementsAre(4, 5, 8, 9, 6, 7));

  id_list neighbours;
  stamp_array stamps;
  // The second argument is a place in the element, not a node: place 0 of the pyramid holds node
  // 4.
  node_neighbours_unique(hex, 4, stamps, neighbours);
  node_neighbours_unique(pyramid, 0, stamps, neighbours);
  EXPECT_THAT(neighbours, testing::UnorderedElementsAre(0, 5, 7, 8));
}

TEST(CarryingTets, AreFoundInFrontOfAQuadrangleHoweverItIsListed) {
  tet_mesh mesh;
  load_mesh(mesh, make_block(shape::T4, 2, 0.2));
  const auto cells = make_block(shape::H8, 2).elements;
  for (element_id cell = 0; cell < cells.size(); ++cell)
    for (face quad : faces_of(cells[cell]))
      for (unsigned turn = 0; turn < 4; ++turn) {
        std::rotate(quad.begin(), quad.begin() + 1, quad.end());
        const auto pair = tets_of_quad(mesh, quad);
        ASSERT_TRUE(pair);
        EXPECT_THAT(*pair, testing::Each(testing::AllOf(testing::Ge(6 * cell), testing::Lt(6 * cell + 6))));
        // With 2 cells a side, a face between two cells has the middle node as a corner; the other
        // faces have nothing behind them.
        const bool on_border = !has_node(quad, block_node(2, 1, 1, 1));
        EXPECT_EQ(tets_of_quad(mesh, reversed(quad)).has_value(), !on_border);

        // Corners 0 and 2 give the halves along one diagonal. Each turn changes the diagonal, so
        // the halves are faces of tetrahedra in two of the four turns.
        const triangle half = corner_triangle(quad, 0);
        const auto halves = tets_of_two_triangles(mesh, half, corner_triangle(quad, 2));
        EXPECT_EQ(find_tet_of_triangle(mesh, half).has_value(), halves.has_value());
        EXPECT_THAT(tets_of_triangle(mesh, half), SizeIs(!halves ? 0 : on_border ? 1 : 2));
        EXPECT_TRUE(!halves || std::ranges::is_permutation(*halves, *pair));
      }
  EXPECT_FALSE(find_tet_of_triangle(mesh, {0, 1, 1000}));
}

TEST(CarryingTets, TheSliverAcrossAQuadrangleDoesNotCount) {
  const std::vector<vec3> points{{0, 0, 0.1}, {1, 0, 0}, {1, 1, 0.1}, {0, 1, 0}, {0.5, 0.5, 1}, {0.5, 0.5, -1}};
  tet_mesh mesh;
  load_mesh(mesh, {points,
                   {tet_record(0, 1, 2, 3), tet_record(2, 1, 0, 4), tet_record(0, 3, 2, 4), tet_record(1, 2, 3, 5),
                    tet_record(3, 0, 1, 5)}});
  // The sliver lies between the two ways of folding the quadrangle, along 0-2 as seen from above
  // and along 1-3 from below.
  EXPECT_EQ(tets_of_quad(mesh, {0, 1, 2, 3}), (tet_pair{1, 2}));
  EXPECT_EQ(tets_of_quad(mesh, {3, 2, 1, 0}), (tet_pair{3, 4}));
}

}  // namespace
}  // namespace quor::brickwork
