#include "optim/collapsed_elements.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/blocks.hpp"

namespace quor::brickwork {
namespace {

/// The ways in which a lone element, with what lies against it, falls together when `merge.from` goes.
struct collapse_case {
  const char* name;
  plain_mesh given;  ///< The element that vanishes comes first.
  node_merge merge;
  bool conformal;
  std::optional<std::vector<element>> remains;  ///< None when the collapse is refused.
};

// A square pyramid with its apex 4 above the base and node 5 below.
const std::vector<vec3> pyramid_points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0.5}, {0.5, 0.5, -0.5}};
const element pyramid = pyramid_record(0, 1, 2, 3, 4);

// Against the pyramid's side (0, 4, 1), half of the quadrangle (0, 1, 4, 6) of another pyramid, whose other half meets
// a tetrahedron. The side (1, 4, 2) is bare, or meets a tetrahedron with node 9.
const std::vector<vec3> pyramid_by_quad_points{{0, 0, 0},        {1, 0, 0},        {1, 1, 0},        {0, 1, 0},
                                               {0.5, 0.5, 0.5},  {0.5, 0.5, -0.5}, {-0.5, 0.5, 0.5}, {0.25, -0.3, 0.6},
                                               {-0.2, 0.8, 0.2}, {1.3, 0.5, 0.3}};

// A wedge on the triangle (0, 1, 2), and node 6 beside its quadrangle (0, 2, 5, 3).
const std::vector<vec3> wedge_points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {-1, 0.5, 0.5}};
const element wedge = wedge_record(0, 1, 2, 3, 4, 5);
const std::vector<element> no_element;

std::vector<collapse_case> collapse_cases() {
  const std::vector<element> below_whole{pyramid_record(3, 2, 1, 0, 5)};
  const std::vector<element> below_on_0_2{tet_record(0, 1, 2, 5), tet_record(0, 2, 3, 5)};
  const std::vector<element> below_on_1_3{tet_record(1, 2, 3, 5), tet_record(1, 3, 0, 5)};
  const auto pyramid_on = [&](const std::vector<element>& below) {
    plain_mesh given{pyramid_points, {pyramid}};
    given.elements.insert(given.elements.end(), below.begin(), below.end());
    return given;
  };
  const std::vector<element> beside_side_0{pyramid, pyramid_record(0, 1, 4, 6, 7), tet_record(0, 4, 6, 8)};
  const plain_mesh by_quad{pyramid_by_quad_points, beside_side_0};
  plain_mesh by_quad_and_tet = by_quad;
  by_quad_and_tet.elements.push_back(tet_record(1, 4, 2, 9));
  const plain_mesh lone_wedge{wedge_points, {wedge}};
  const plain_mesh wedge_on_0_5{wedge_points, {wedge, tet_record(0, 2, 5, 6), tet_record(0, 5, 3, 6)}};
  const plain_mesh wedge_on_2_3{wedge_points, {wedge, tet_record(0, 2, 3, 6), tet_record(2, 5, 3, 6)}};

  return {
      {"base corner onto the apex, base whole", pyramid_on(below_whole), {0, 4, 4}, false, no_element},
      {"the same in a conformal mesh", pyramid_on(below_whole), {0, 4, 4}, true, std::nullopt},
      {"base cut through that corner", pyramid_on(below_on_0_2), {0, 4, 4}, false, no_element},
      {"base cut beside that corner", pyramid_on(below_on_1_3), {0, 4, 4}, false, std::vector{tet_record(1, 3, 2, 4)}},
      {"apex onto the corner, base cut beside it",
       pyramid_on(below_on_1_3),
       {4, 0, 0},
       false,
       std::vector{tet_record(1, 3, 2, 0)}},
      {"apex onto a new node, base cut beside",
       pyramid_on(below_on_1_3),
       {4, 0, 6},
       false,
       std::vector{tet_record(1, 3, 2, 6)}},
      // The sides (0, 4, 1) and (3, 4, 0) fall onto (1, 4, 2) and (2, 4, 3).
      {"base diagonal, a side onto half a quadrangle", by_quad_and_tet, {0, 2, 2}, false, no_element},
      {"the same with that side bare", by_quad, {0, 2, 2}, false, std::nullopt},
      // The bare side (1, 4, 2) falls onto the half (0, 4, 1) of that quadrangle.
      {"a bare side onto half a quadrangle", by_quad, {2, 0, 0}, false, std::nullopt},
      {"the same with that side against a tetrahedron", by_quad_and_tet, {2, 0, 0}, false, no_element},
      {"a side of a wedge's triangle", lone_wedge, {0, 1, 1}, false, std::vector{pyramid_record(2, 1, 4, 5, 3)}},
      {"the same in a conformal mesh", lone_wedge, {0, 1, 1}, true, std::nullopt},
      {"a diagonal of a wedge's quadrangle", lone_wedge, {0, 4, 4}, false, std::nullopt},
      {"a quadrangle cut through the node that goes", wedge_on_0_5, {0, 1, 1}, false, std::nullopt},
      {"a quadrangle cut beside it", wedge_on_2_3, {0, 1, 1}, false, std::vector{pyramid_record(2, 1, 4, 5, 3)}},
      {"a hexahedron", make_block(shape::H8, 1), {0, 1, 1}, false, std::nullopt},
  };
}

TEST(CollapsedElements, AVanishingElementLeavesWhatFitsTheFacesAgainstIt) {
  for (const collapse_case& c : collapse_cases()) {
    mixed_mesh mesh;
    load_mesh(mesh, c.given, {.hard_boundary = false});
    mesh.adjacency().set_conforming_mode(false);
    std::vector<element> collapsed;
    const id_list vanishing{0};
    const bool closed = collapsed_elements_h8(mesh, c.merge, c.conformal, vanishing, collapsed);
    EXPECT_EQ(closed, c.remains.has_value()) << c.name;
    EXPECT_EQ(collapsed, c.remains.value_or(no_element)) << c.name;
  }
}

TEST(CollapsedElements, ANodeThatStaysKeepsItsHardEdgesOffQuadrangleDiagonals) {
  mixed_mesh mesh;
  load_mesh(mesh, {wedge_points, {wedge}}, {.hard_boundary = false});
  std::vector<element> collapsed;
  const id_list vanishing{0};
  ASSERT_TRUE(collapsed_elements_h8(mesh, {0, 1, 1}, false, vanishing, collapsed));

  // The pyramid that remains has the diagonal (1, 5) in its base.
  ASSERT_TRUE(mesh.hard_input.add_hard_node(1));
  ASSERT_TRUE(mesh.hard_input.add_hard_node(5));
  ASSERT_TRUE(mesh.hard_input.add_hard_edge({1, 5}));
  EXPECT_FALSE(collapsed_elements_h8(mesh, {0, 1, 1}, false, vanishing, collapsed));
  EXPECT_TRUE(collapsed.empty());
}

/// The tetrahedra around the middle node of a block of 2 x 2 x 2 cells, and a corner of the block that no edge joins to
/// the middle node.
struct middle_ball {
  static constexpr node_id middle = block_node(2, 1, 1, 1), corner = block_node(2, 2, 0, 0);
  plain_mesh block = make_block(shape::T4, 2);
  std::vector<tet> tets;

  middle_ball() {
    for (const element& e : block.elements)
      if (has_node(as_tet(e), middle)) tets.push_back(as_tet(e));
  }
};

TEST(CollapsedTets, StopAtTheFirstThatIsNotGoodEnough) {
  const middle_ball ball;
  const node_merge onto_corner{.from = ball.middle, .to = ball.corner, .survivor = ball.corner};
  const auto vanishing = std::ranges::count_if(ball.tets, [&](const tet& t) { return has_node(t, ball.corner); });
  std::vector<tet> collapsed;
  std::vector<double> qualities;

  // Any valid shape would do: all are kept, and they hold the corner in place of the middle.
  ASSERT_TRUE(collapsed_tets_above(ball.block.points, onto_corner, ball.tets, -1, collapsed, qualities));
  EXPECT_EQ(collapsed.size(), ball.tets.size() - vanishing);
  EXPECT_EQ(qualities.size(), collapsed.size());
  for (const tet& t : collapsed) EXPECT_TRUE(has_node(t, ball.corner) && !has_node(t, ball.middle));

  // Pulled into that corner, the ball folds over: the lists end with the first flat or inverted tetrahedron.
  EXPECT_FALSE(collapsed_tets_above(ball.block.points, onto_corner, ball.tets, 0.01, collapsed, qualities));
  ASSERT_FALSE(qualities.empty());
  EXPECT_LE(qualities.back(), 0.01);
  EXPECT_TRUE(std::all_of(qualities.begin(), qualities.end() - 1, [](double q) { return q > 0.01; }));
  EXPECT_EQ(collapsed.size(), qualities.size());
  EXPECT_LT(collapsed.size(), ball.tets.size() - vanishing);
}

TEST(CollapsedTets, GiveBothEndsTheNewNode) {
  // The edge from the middle node to the lowest corner is a diagonal of the first cell.
  const middle_ball ball;
  const node_id lowest = block_node(2, 0, 0, 0), fresh = count_of(ball.block.points);
  std::vector<vec3> points = ball.block.points;
  points.push_back((points[ball.middle] + points[lowest]) / 2);
  const auto vanishing = std::ranges::count_if(ball.tets, [&](const tet& t) { return has_node(t, lowest); });
  std::vector<tet> collapsed;
  std::vector<double> qualities;
  ASSERT_TRUE(collapsed_tets_above(points, {ball.middle, lowest, fresh}, ball.tets, 0, collapsed, qualities));
  EXPECT_EQ(vanishing, 6);
  EXPECT_EQ(collapsed.size(), ball.tets.size() - vanishing);
  for (const tet& t : collapsed) EXPECT_TRUE(has_node(t, fresh) && !has_node(t, ball.middle) && !has_node(t, lowest));
}

}  // namespace
}  // namespace quor::brickwork
