/*
 * Tests the validator that other mesh tests rely on, first with blocks it must accept, then with
 * meshes broken on purpose. Geometry faults are made in plain lists of points and elements, by
 * refilling or distorting the middle cell of a block. Link faults are made inside both stores, one
 * to a freshly loaded mesh.
 */
#include "support/mesh_validator.hpp"

#include "support/blocks.hpp"

namespace quor::brickwork {
namespace {

TEST(MeshValidator, AcceptsEveryBlock) {
  for (shape kind : {shape::T4, shape::P5, shape::W6, shape::H8}) {
    mixed_mesh mesh;
    load_mesh(mesh, make_block(kind, 3, 0.2));
    EXPECT_TRUE(mesh.is_conforming_mode());
    EXPECT_TRUE(is_valid_mesh(mesh, {.volume = 27}));
  }
  tet_mesh tets;
  load_mesh(tets, make_block(shape::T4, 3, 0.2));
  EXPECT_TRUE(is_valid_mesh(tets, {.volume = 27}));
  EXPECT_EQ(tets.hard_input.faces().size(), 6 * 9 * 2);
}

TEST(MeshValidator, RefusesWrongGeometry) {
  const plain_mesh sound = make_block(shape::H8, 3);
  const element centre = sound.elements[13];
  const auto with_centre = [&](const std::vector<element>& filling, const mesh_promise& promise) {
    std::vector<element> elements = sound.elements;
    std::erase(elements, centre);
    append(elements, filling);
    return is_valid_mesh(sound.points, elements, promise);
  };
  EXPECT_FALSE(with_centre({}, {.volume = 27}));
  EXPECT_FALSE(with_centre({}, {.boundary = outer_faces_of(sound.elements)}));
  EXPECT_FALSE(with_centre({centre, centre}, {}));
  // Triangles of the tetrahedra meet quadrangles of the hexahedra around them. That is refused by
  // default and accepted once the third member of the promise is false, as in the next check.
  EXPECT_FALSE(with_centre(hex_as_tets(centre), {}));
  EXPECT_TRUE(with_centre(hex_as_tets(centre), {27, outer_faces_of(sound.elements), false}));

  plain_mesh folded = sound;
  // The middle cell spans 1 to 2 in each direction, so this corner leaves its own cell.
  folded.points[centre[0]] = {2.5, 2.5, 2.5};
  EXPECT_FALSE(is_valid_mesh(folded.points, folded.elements));
}

template <class Mesh>
void expect_broken_links_refused() {
  void (*const faults[])(Mesh&) = {
      [](Mesh& m) { m.set_neighbour(0, 1, no_id); },
      [](Mesh& m) { m.set_neighbour(0, 1, 3); },
      [](Mesh& m) {
        // Cutting both sides keeps the links mutual, so the fault is an inner face without
        // neighbour. The far side goes first because it is found through neighbour(0, 1).
        m.set_neighbour(m.neighbour(0, 1), m.neighbour_slot(m.neighbour(0, 1), 0), no_id);
        m.set_neighbour(0, 1, no_id);
      },
      [](Mesh& m) { m.set_node_element(1, 3); },
      [](Mesh& m) { m.set_node_element(1, no_id); },
      [](Mesh& m) { m.free_node(1); },
      [](Mesh& m) { m.free_element(2); },
  };
  for (const auto& fault : faults) {
    Mesh mesh;
    load_mesh(mesh, make_block(shape::T4, 1));
    fault(mesh);
    EXPECT_FALSE(is_valid_mesh(mesh)) << "fault " << &fault - faults;
  }
}

TEST(MeshValidator, RefusesBrokenLinks) {
  expect_broken_links_refused<tet_mesh>();
  expect_broken_links_refused<mixed_mesh>();
}

}  // namespace
}  // namespace quor::brickwork
