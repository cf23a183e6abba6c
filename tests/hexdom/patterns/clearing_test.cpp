// The patterns that clear the way for merges.
#include <cmath>

#include "hexdom/patterns/pattern_fixtures.hpp"

namespace quor::brickwork {
namespace {

// Rounds for each case, with the mesh renumbered anew in each. The tests go on naming nodes by
// their given ids afterwards, so what varies is how an element lists its nodes.
constexpr unsigned numberings = 24;
constexpr face square{0, 1, 2, 3};

/// Linked triangle by triangle, in the order of the elements. That is how a mesh comes to hold quadrangles that share
/// three nodes without meeting, which the nodes alone cannot tell.
struct hand_linked_bench : pattern_bench {
  // The base is built over the points alone, so that the elements can be added and linked here.
  // The promise must be taken last, once the mesh holds its elements and links.
  explicit hand_linked_bench(const plain_mesh& given) : pattern_bench({given.points, {}}) {
    mesh.adjacency().set_conforming_mode(false);
    for (const element& e : given.elements) mesh.add_element(e, 0, shape_quality(given.points, e));
    for (element_id e = 0; e < mesh.element_count(); ++e)
      for (unsigned f = 0; f < face_count(mesh.element(e)); ++f) link_if_bare_triangle(e, f);
    mesh.rebuild_node_elements();
    promise = promise_of(mesh);
  }

  // A quadrangle ends the loop before it begins and so stays unlinked. For a triangle the other
  // elements are tried in turn until one takes the link, after which the rest are passed over.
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
  // The two halves cut from opposite corners share a diagonal: 0-2 above and 1-3 below. Those are
  // the top and bottom edges of the flat tetrahedron, so the triangles of the filling match its
  // faces. With nothing to fill, both conditions fall through.
  const auto fill = [&](filling how, const face& base, unsigned corner, node_id apex) {
    if (how == filling::pyramid) mesh.elements.push_back(cone(base, apex));
    if (how != filling::tets) return;
    for (unsigned half : {corner, corner + 2})
      mesh.elements.push_back(cone(triangle_face(corner_triangle(base, half)), apex));
  };
  fill(above, square, 0, 4);
  // The flat tetrahedron stays element 0, followed by the filling above and then the one below.
  // The tests rely on this when they exclude elements from 1 on.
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
      // The two apexes are 1.4 apart over a square of area 1, hence 1.4 / 3 for both sides
      // together, wherever the surface between them runs.
      if (below != filling::nothing) bench.promise.volume = 1.4 / 3;
      // The pyramid now meets two tetrahedra across its base, a quadrangle against two triangles.
      bench.promise.conformal = below != filling::tets;
      ASSERT_TRUE(bench.is_sound());
    }
}

TEST(Patterns, AFlatTetrahedronStaysUnderHardTrianglesButNotUnderAHardQuadrangle) {
  const plain_mesh given = flat_tet_between(filling::pyramid, filling::nothing);
  hand_linked_bench under_triangles(given);
  // These are the two lower faces of the tetrahedron, on the boundary as nothing lies below.
  // Without it they would give way to the base of the pyramid, which is no loss when the wall is
  // that quadrangle itself.
  under_triangles.mesh.hard_input.add_hard_faces(std::array{triangle_face(0, 1, 3), triangle_face(1, 2, 3)});
  EXPECT_EQ(under_triangles.gain_of(pattern::remove_flat_tet), 0);

  hand_linked_bench under_quad(given);
  under_quad.mesh.hard_input.add_hard_face(square);
  EXPECT_NEAR(under_quad.gain_of(pattern::remove_flat_tet),
              1.01 * 4 * under_quad.mesh.quality(1) / under_quad.mesh.quality(0), 1e-9);
}

/// A pyramid with the same shape whether its base is (0, 1, 2, 3) or (0, 4, 2, 1). Two tetrahedra meet the first.
plain_mesh ambiguous_pyramid(unsigned cut_corner) {
  // Swapping y and z exchanges nodes 3 and 4 and keeps 0, 1 and 2, so both bases give mirror
  // images. The second pyramid offers the quadrangle 0 4 2 1. Turned towards it, the first has its
  // apex at 3 and shows the triangles 0 1 3 and 1 2 3 below, which fit tetrahedra cut along 1-3
  // (corner 1) but not along 0-2 (corner 0).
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
    // Both positions have the same shape, so this gain cannot come from a better one.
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
  // Nodes 0, 4, 2 and 5 all have y = 0, so this plane is flat, while the other two are bent by the
  // 0.15. A wall overrides the better shape, and if it is the present base nothing turns at all.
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
    // The low threshold lets through a cut that makes the elements worse, and the limit of one
    // operation shows that this single cut is enough to make the mesh conformal.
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
  // Without the flat tetrahedron the pyramid becomes element 0, the one that the helper leaves
  // open to change, and its base meets the two tetrahedra directly.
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
  // With corners 0 and 1 the diagonals are 0-5 and 0-4, which meet at node 0. Here they are 0-5
  // and 1-3, which share no node, so no single corner can serve for the cut.
  EXPECT_EQ(pattern_bench(wedge_with_cuts(0, 0)).gain_of(pattern::split_wedge), 0);

  pattern_bench hard_cut(wedge_with_cuts(0, 1));
  hard_cut.mesh.hard_input.add_hard_edge({0, 5});
  EXPECT_EQ(hard_cut.gain_of(pattern::split_wedge), 0);
}

/// The gain of the pattern's best candidate with the least new quality set just at, and just above, that of its plan.
std::pair<double, double> gains_at_and_above_the_floor(pattern_bench& bench, pattern code) {
  // The candidate is planned before the floor is set, and its worst new element gives the floor.
  // One run has it exactly there, the next at the following double above, which tells "at least"
  // from "more than". The bench keeps the raised floor afterwards.
  const auto [gain, candidate] = bench.best_of(code);
  EXPECT_GT(gain, 0);
  const double quality = min_quality(bench.mesh.points(), plan_pattern(bench.mesh, candidate).value().created);
  bench.settings.min_quality = quality;
  const double at = bench.gain_of(code);
  bench.settings.min_quality = std::nextafter(quality, 2.0);
  return {at, bench.gain_of(code)};
}

TEST(Patterns, ATurnedPyramidOrACutWedgeMayReachTheLeastQualityButACutPyramidMustExceedIt) {
  hand_linked_bench turned(ambiguous_pyramid(1));
  turned.exclude_from(1);
  turned.settings.conformal = false;
  const auto [turned_at, turned_above] = gains_at_and_above_the_floor(turned, pattern::turn_pyramid);
  EXPECT_GT(turned_at, 0);
  EXPECT_EQ(turned_above, 0);

  pattern_bench wedge_cut(wedge_with_cuts(0, 1));
  wedge_cut.settings.conformal = false;
  const auto [cut_at, cut_above] = gains_at_and_above_the_floor(wedge_cut, pattern::split_wedge);
  EXPECT_GT(cut_at, 0);
  EXPECT_EQ(cut_above, 0);

  plain_mesh under_tets = flat_tet_between(filling::pyramid, filling::tets);
  under_tets.elements.erase(under_tets.elements.begin());
  pattern_bench pyramid_cut(under_tets);
  pyramid_cut.settings.conformal = false;
  const auto [pyramid_at, pyramid_above] = gains_at_and_above_the_floor(pyramid_cut, pattern::split_pyramid);
  // The floor equals the quality of the plan here, and that is already too much for this pattern.
  EXPECT_EQ(pyramid_at, 0);
  EXPECT_EQ(pyramid_above, 0);
}

/// A pyramid on the boundary whose two cuts are mirror images: (0, 2) and (1, 3) make tetrahedra of one quality.
const plain_mesh square_pyramid{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0.6}},
                                {pyramid_record(0, 1, 2, 3, 4)}};

TEST(Patterns, APyramidOnAWholeBaseIsCutAlongItsSecondDiagonalWhenBothAreAsGood) {
  mersenne_twister random;
  for (unsigned round = 0; round < numberings; ++round) {
    pattern_bench bench(renumbered(square_pyramid, random));
    const element pyramid = bench.mesh.element(0);
    const auto split_quality = [&](pattern_candidate cut) {
      return min_quality(bench.mesh.points(), plan_pyramid_split(bench.mesh, cut).value().created);
    };
    // The tie must be exact: a difference in the last digit would let quality choose the diagonal,
    // and the test would say nothing about the order of the variants.
    ASSERT_EQ(split_quality({0, pattern::split_pyramid}), split_quality({0, pattern::split_pyramid, 0, 0, 1}));
    bench.settings = {.conformal = false, .gain_threshold = 0, .operation_limit = 1};
    EXPECT_EQ(bench.best_of(pattern::split_pyramid).second.variant, 1);
    ASSERT_EQ(bench.run().count(pattern::split_pyramid), 1U);
    const std::vector<element> tets = inside_elements(bench.mesh);
    ASSERT_EQ(count_element_kinds(tets), shape_counts{.tets = 2});
    // The pyramid was read before the run, which replaces it. Its places 1 and 3 name the second
    // diagonal in the numbering of this round.
    for (const element& tet : tets) EXPECT_TRUE(has_node(tet, pyramid[1]) && has_node(tet, pyramid[3]));
    // The base on the boundary is now two triangles, so the outer faces are no longer those first
    // promised.
    bench.promise.boundary.reset();
    ASSERT_TRUE(bench.is_sound());
  }
}

TEST(Patterns, ACutPyramidGainsWhatItsOldBaseWasWorth) {
  pattern_bench bench(square_pyramid);
  bench.settings.conformal = false;
  const auto gain_with = [&](double matched_face_gain) {
    bench.settings.matched_face_gain = matched_face_gain;
    return bench.gain_of(pattern::split_pyramid);
  };
  const double worthless = gain_with(0);
  EXPECT_GT(worthless, 0);
  // The gain at 0 is twice that at 2 and three times that at 3: the worth of the base divides it,
  // and a worth of 0 is not taken as a divisor.
  EXPECT_NEAR(gain_with(2), worthless / 2, 1e-12);
  EXPECT_NEAR(gain_with(3), worthless / 3, 1e-12);
}

TEST(Patterns, AWedgeIsCutByTheFitOfItsTwoNewDiagonals) {
  // The cuts meet at node 0, whose vertical edge runs to node 3: the new diagonals are 0-4 and 0-5, both of length
  // sqrt(2), and the vertical edge of length 1 is no new edge.
  pattern_bench bench(wedge_with_cuts(0, 1));
  bench.settings.conformal = false;
  const double p = bench.opt.params.shape_exponent;
  // With an exponent of 1 the power 1 - p would be 0, and the sizes would drop out, as the last
  // check shows.
  ASSERT_LT(p, 1);
  const auto gain_at = [&](double size) {
    std::ranges::fill(bench.mesh.sizes(), size);
    return bench.gain_of(pattern::split_wedge);
  };
  // A fit is at most 1, and edges too long or too short by the same factor score alike: sizes 1
  // and 2 both give 0.707, so their gains are equal, while size 0.5 gives 0.354 and half the fit.
  // Dividing by the gain at size 1 cancels what the shape contributes.
  const auto fit_at = [](double size) { return std::min(std::sqrt(2.0) / size, size / std::sqrt(2.0)); };
  const double reference = gain_at(1);
  for (double size : {0.5, 1.2, 2.0, 3.0})
    EXPECT_NEAR(gain_at(size) / reference, std::pow(fit_at(size) / fit_at(1), 1 - p), 1e-9) << size;
  bench.opt.params.shape_exponent = 1;
  EXPECT_NEAR(gain_at(3), gain_at(1), 1e-12);
}

TEST(Patterns, TwoPyramidsThatMayTurnEitherWayKeepTheFirstPlane) {
  const plain_mesh octahedron{{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                              {cone(square, 4), cone(reversed(square), 5)}};
  mersenne_twister random;
  for (unsigned round = 0; round < numberings; ++round) {
    pattern_bench bench(renumbered(octahedron, random));
    const pattern_candidate chosen = bench.best_of(pattern::turn_pyramid_pair).second;
    ASSERT_GT(bench.gain_of(pattern::turn_pyramid_pair), 0);
    const auto quality_of = [&](std::uint8_t variant) {
      pattern_candidate trial = chosen;
      trial.variant = variant;
      return min_quality(bench.mesh.points(), plan_pattern(bench.mesh, trial).value().created);
    };
    ASSERT_EQ(quality_of(0), quality_of(1));
    // On a tie the first variant stays, unlike the cut of a pyramid, where the second one wins.
    EXPECT_EQ(chosen.variant, 0);
  }
}

}  // namespace
}  // namespace quor::brickwork
