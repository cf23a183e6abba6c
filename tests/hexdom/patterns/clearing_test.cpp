// The patterns that clear the way for merges.
#include "hexdom/patterns/pattern_fixtures.hpp"

namespace quor::brickwork {
namespace {

constexpr unsigned numberings = 24;
constexpr face square{0, 1, 2, 3};

/// Linked triangle by triangle, in the order of the elements. That is how a mesh comes to hold quadrangles that share
/// three nodes without meeting, which the nodes alone cannot tell.
struct hand_linked_bench : pattern_bench {
  explicit hand_linked_bench(const plain_mesh& given) : pattern_bench({given.points, {}}) {
    mesh.adjacency().set_conforming_mode(false);
    for (const element& e : given.elements) mesh.add_element(e, 0, shape_quality(given.points, e));
    for (element_id e = 0; e < mesh.element_count(); ++e)
      for (unsigned f = 0; f < face_count(mesh.element(e)); ++f) link_if_bare_triangle(e, f);
    mesh.rebuild_node_elements();
    promise = promise_of(mesh);
  }

  void link_if_bare_triangle(element_id e, unsigned f) {
    const face nodes = element_face(mesh.element(e), f);
    for (element_id other = 0; is_triangle(nodes) && other < mesh.element_count(); ++other)
      if (other != e && mesh.neighbour(e, f) == no_id) mesh.adjacency().link_across(e, as_triangle(nodes), other);
  }
};

enum class filling { nothing, pyramid, tets };

/// A flat tetrahedron on a warped square: its edge 0-2 is on top, its edge 1-3 below.
plain_mesh flat_tet_between(filling above, filling below) {
  plain_mesh mesh{{{0, 0, 0}, {1, 0, -0.02}, {1, 1, 0}, {0, 1, -0.02}, {0.5, 0.5, 0.7}, {0.5, 0.5, -0.7}}, {}};
  mesh.elements = {positive_tet(mesh.points, 0, 1, 2, 3)};
  const auto fill = [&](filling how, const face& base, unsigned corner, node_id apex) {
    if (how == filling::pyramid) mesh.elements.push_back(cone(base, apex));
    if (how != filling::tets) return;
    for (unsigned half : {corner, corner + 2})
      mesh.elements.push_back(cone(triangle_face(corner_triangle(base, half)), apex));
  };
  fill(above, square, 0, 4);
  fill(below, reversed(square), 1, 5);
  return mesh;
}

TEST(Patterns, AFlatTetrahedronGoesAndItsNeighboursMeet) {
  const std::pair<filling, filling> cases[] = {{filling::pyramid, filling::tets},
                                               {filling::pyramid, filling::pyramid},
                                               {filling::pyramid, filling::nothing},
                                               {filling::tets, filling::nothing}};
  mersenne_twister random;
  for (const auto& [above, below] : cases)
    for (unsigned round = 0; round < numberings; ++round) {
      const plain_mesh given = renumbered(flat_tet_between(above, below), random);
      hand_linked_bench bench(given);
      bench.exclude_from(1);
      ASSERT_EQ(bench.run().count(pattern::remove_flat_tet), 1U);
      ASSERT_EQ(bench.mesh.live_element_count(), given.elements.size() - 1);
      bench.promise = {.boundary = outer_faces_of(std::span(given.elements).subspan(1))};
      if (below != filling::nothing) bench.promise.volume = 1.4 / 3;
      bench.promise.conformal = below != filling::tets;
      ASSERT_TRUE(bench.is_sound());
    }
}

TEST(Patterns, AFlatTetrahedronStaysUnderHardTrianglesButNotUnderAHardQuadrangle) {
  const plain_mesh given = flat_tet_between(filling::pyramid, filling::nothing);
  hand_linked_bench under_triangles(given);
  under_triangles.mesh.hard_input.add_hard_faces(std::array{triangle_face(0, 1, 3), triangle_face(1, 2, 3)});
  EXPECT_EQ(under_triangles.gain_of(pattern::remove_flat_tet), 0);

  hand_linked_bench under_quad(given);
  under_quad.mesh.hard_input.add_hard_face(square);
  EXPECT_NEAR(under_quad.gain_of(pattern::remove_flat_tet),
              1.01 * 4 * under_quad.mesh.quality(1) / under_quad.mesh.quality(0), 1e-9);
}

/// A pyramid with the same shape whether its base is (0, 1, 2, 3) or (0, 4, 2, 1). Two tetrahedra meet the first.
plain_mesh ambiguous_pyramid(unsigned cut_corner) {
  plain_mesh mesh{{{-1, 0, 0}, {0, -0.4, -0.4}, {1, 0, 0}, {0, 1.2, 0}, {0, 0, 1.2}, {0, 0.4, -1.5}, {0, -1.5, 0.4}},
                  {cone(square, 4), pyramid_record(2, 4, 0, 1, 6)}};
  for (unsigned half : {cut_corner, cut_corner + 2})
    mesh.elements.push_back(cone(triangle_face(reversed(corner_triangle(square, half))), 5));
  return mesh;
}

TEST(Patterns, APyramidTurnsItsBaseTowardAQuadrangle) {
  mersenne_twister random;
  for (unsigned round = 0; round < numberings; ++round) {
    hand_linked_bench bench(renumbered(ambiguous_pyramid(1), random));
    bench.exclude_from(1);
    EXPECT_EQ(bench.run().best_gain, 0) << "a conformal pass opens no quadrangle";
    bench.settings = {.conformal = false};
    EXPECT_NEAR(bench.gain_of(pattern::turn_pyramid), 2, 1e-9);
    bench.mesh.hard_input.add_hard_face({0, 4, 2, 1});
    ASSERT_EQ(bench.run().count(pattern::turn_pyramid), 1U);
    bench.promise.conformal = true;
    ASSERT_TRUE(bench.is_sound());

    hand_linked_bench cut_the_other_way(renumbered(ambiguous_pyramid(0), random));
    cut_the_other_way.exclude_from(1);
    cut_the_other_way.settings.conformal = false;
    EXPECT_LT(cut_the_other_way.gain_of(pattern::turn_pyramid), 1);
  }
}

TEST(Patterns, TwoPyramidsTakeTheBestPlaneOfTheirOctahedronOrAWall) {
  const plain_mesh given{{{1, 0, 0}, {0.15, 1, 0.15}, {-1, 0, 0}, {0.15, -1, 0.15}, {0, 0, 1}, {0, 0, -1}},
                         {cone(square, 4), cone(reversed(square), 5)}};
  constexpr face planar{0, 4, 2, 5}, warped{1, 4, 3, 5};
  const std::pair<std::optional<face>, face> wall_and_base[] = {
      {std::nullopt, planar}, {warped, warped}, {square, square}};
  mersenne_twister random;
  for (const auto& [wall, base] : wall_and_base)
    for (unsigned round = 0; round < 8; ++round) {
      pattern_bench bench(renumbered(given, random));
      if (wall) bench.mesh.hard_input.add_hard_face(*wall);
      EXPECT_EQ(bench.run().count(pattern::turn_pyramid_pair), base == square ? 0U : 1U);
      for (const element& e : inside_elements(bench.mesh)) EXPECT_TRUE(has_face(e, base));
      ASSERT_TRUE(bench.is_sound());
    }
}

/// Cuts the first element, whatever the gain, and expects the mesh to be conformal then.
void expect_cut_to_match(const plain_mesh& given, pattern code, const face& opened) {
  mersenne_twister random;
  for (unsigned round = 0; round < numberings; ++round) {
    pattern_bench bench(renumbered(given, random));
    bench.exclude_from(1);
    bench.settings = {.conformal = false, .gain_threshold = 0.1, .operation_limit = 1};
    ASSERT_EQ(bench.run().count(code), 1U);
    bench.promise.conformal = true;
    ASSERT_TRUE(bench.is_sound());
  }
  pattern_bench walled(given);
  walled.mesh.hard_input.add_hard_face(opened);
  EXPECT_EQ(walled.gain_of(code), 0);
}

TEST(Patterns, APyramidIsCutAlongTheDiagonalThatMeetsIt) {
  plain_mesh given = flat_tet_between(filling::pyramid, filling::tets);
  given.elements.erase(given.elements.begin());
  expect_cut_to_match(given, pattern::split_pyramid, square);
}

/// A wedge whose quadrangles 3 and 4 are each met by two tetrahedra, along the diagonal from the given corner.
plain_mesh wedge_with_cuts(unsigned corner_of_3, unsigned corner_of_4) {
  const element wedge = wedge_record(0, 1, 2, 3, 4, 5);
  plain_mesh mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {-1, 0.5, 0.5}, {0.5, -1, 0.5}},
                  {wedge}};
  for (unsigned half : {0U, 2U}) {
    append(mesh.elements,
           std::array{cone(triangle_face(reversed(corner_triangle(element_face(wedge, 3), corner_of_3 + half))), 6),
                      cone(triangle_face(reversed(corner_triangle(element_face(wedge, 4), corner_of_4 + half))), 7)});
  }
  return mesh;
}

TEST(Patterns, AWedgeIsCutWhereTwoDiagonalsMeet) {
  expect_cut_to_match(wedge_with_cuts(0, 1), pattern::split_wedge, {0, 2, 5, 3});
  EXPECT_EQ(pattern_bench(wedge_with_cuts(0, 0)).gain_of(pattern::split_wedge), 0);

  pattern_bench hard_cut(wedge_with_cuts(0, 1));
  hard_cut.mesh.hard_input.add_hard_edge({0, 5});
  EXPECT_EQ(hard_cut.gain_of(pattern::split_wedge), 0);
}

}  // namespace
}  // namespace quor::brickwork
