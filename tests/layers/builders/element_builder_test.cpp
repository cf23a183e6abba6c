#include "layers/builders/element_builder.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <string>

#include "geometry/quality.hpp"
#include "layers/builders/candidate_passes.hpp"
#include "layers/builders/top_choice.hpp"
#include "layers/candidate_checks.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

using build_function = std::optional<built_element> (*)(element_builder&, const base_face&);

const std::vector<vec3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<vec3> equilateral{{0, 0, 0}, {1, 0, 0}, {0.5, std::sqrt(0.75), 0}};
constexpr vec3 up{0, 0, 1};

/// A few faces of size 1, far inside a box of tetrahedra. The first face of the front is built on.
struct scene {
  scene() {
    plain_mesh box = make_block(shape::T4, 1);
    for (vec3& p : box.points) p = 20 * p - vec3{9, 8, 7};
    load_mesh(kernel, box);
    kernel.rebuild_point_locator();
    mesh.share_nodes(kernel);
  }

  explicit scene(const std::vector<vec3>& corners) : scene() {
    for (unsigned k = 0; k < corners.size(); ++k) base[k] = add_node(corners[k]);
    front.add_face(base);
  }

  node_id add_node(const vec3& p) { return nodes.emplace_back(kernel.add_node(p, 1)); }
  node_id add_node_above(unsigned corner, const vec3& offset = up) {
    return add_node(kernel.point(base[corner]) + offset);
  }

  void propose_above_base(const vec3& offset = up) {
    points.corner_points.resize(4);
    for (unsigned k = 0; k < node_count(base); ++k) {
      points.corner_points[k] = sized_point{kernel.point(base[k]) + offset, 1};
      propose_for_node(base[k], points.corner_points[k]->position);
    }
  }

  void propose_for_node(node_id node, const vec3& position) {
    points.front_nodes.insert(node);
    points.node_points.emplace_back(sized_point{position, 1});
  }

  /// Proposes points 0.2 along y above the base, and raises a wall of the front over side 0 whose top nodes propose
  /// points 0.8 along y: a committed build averages the two. Gives the wall's top nodes, over corners 0 and 1.
  std::pair<node_id, node_id> raise_wall(const vec3& second_offset = up) {
    propose_above_base({0, 0.2, 1});
    const node_id first = add_node_above(0), second = add_node_above(1, second_offset);
    front.add_face({base[1], base[0], first, second});
    propose_for_node(first, {0, 0.8, 1});
    propose_for_node(second, {1, 0.8, 1});
    return {first, second};
  }

  std::optional<base_face> prepare(build_kind kind = build_kind::trial) {
    points.corner_points.resize(4);
    working_front.add_faces(front);
    builder.reset();
    search.emplace(site);
    builder.emplace(*search);
    for (node_id node : nodes)
      if (!has_node(base, node)) search->index_new_node(node);
    return base_face::prepare_base_face(site, 0, tag, kind);
  }

  /// Also checks that the kernel has gained the element's new nodes and no others.
  std::optional<built_element> build(build_function function, build_kind kind = build_kind::trial) {
    const id_type before = kernel.live_node_count();
    const base_face prepared = prepare(kind).value();
    const auto built = function(*builder, prepared);
    EXPECT_EQ(kernel.live_node_count(), before + (built ? built->new_nodes.size() : 0));
    if (built) {
      EXPECT_TRUE(is_valid_mesh(kernel.points(), std::array{built->nodes}));
      EXPECT_THAT(faces_of(built->nodes),
                  testing::Contains(testing::Truly([&](const face& f) { return compare_tri_or_quad(f, base) == 1; })));
    }
    return built;
  }

  double distance_of(node_id node, const vec3& p) const { return distance(kernel.point(node), p); }

  delaunay_mgr kernel;
  mixed_mesh mesh;
  face_registry front, working_front;
  layer_points points;
  layer_site site{kernel, mesh, front, working_front, points};
  tag_type tag = 0;
  face base{no_id, no_id, no_id, no_id};
  id_list nodes;
  std::optional<candidate_search> search;
  std::optional<element_builder> builder;
};

struct open_case {
  build_function function;
  const std::vector<vec3>& base;
  shape kind;
  double height;
};

const open_case open_cases[] = {{build_h8_on_quad, square, shape::H8, 1},
                                {build_w6_on_quad, square, shape::W6, std::sqrt(0.75)},
                                {build_p5_on_quad, square, shape::P5, std::sqrt(0.5)},
                                {build_w6_on_tri, equilateral, shape::W6, 1},
                                {build_t4_on_tri, equilateral, shape::T4, std::sqrt(2.0 / 3)}};

TEST(ElementBuilder, RaisesTheRegularElementInOpenSpace) {
  for (const open_case& c : open_cases)
    for (build_kind kind : {build_kind::trial, build_kind::commit})
      for (bool layer_nodes : {false, true}) {
        SCOPED_TRACE(&c - open_cases);
        scene s(c.base);
        s.site.layer_nodes = layer_nodes;
        s.propose_above_base();
        const built_element built = s.build(c.function, kind).value();

        EXPECT_EQ(shape_of(built.nodes), c.kind);
        EXPECT_NEAR(built.quality, 1, 1e-6);
        EXPECT_EQ(built.new_nodes.size(), node_count(built.nodes) - c.base.size());
        for (node_id node : built.new_nodes) {
          EXPECT_NEAR(s.kernel.point(node).z, c.height, 1e-12);
          EXPECT_TRUE(has_node(built.tops, node));
        }
      }
}

TEST(ElementBuilder, TakesExistingNodesInPlaceOfTheLayerPointsNearThem) {
  for (const open_case& c : open_cases) {
    SCOPED_TRACE(&c - open_cases);
    scene open(c.base), s(c.base);
    open.propose_above_base();
    s.propose_above_base();
    const built_element regular = open.build(c.function).value();
    for (node_id node : regular.new_nodes) s.add_node(open.kernel.point(node) + vec3{0.02, 0.01, 0.02});

    const built_element built = s.build(c.function, build_kind::commit).value();
    EXPECT_TRUE(built.new_nodes.empty());
    EXPECT_GT(built.quality, 0.7);
  }
}

TEST(ElementBuilder, ProposesNoNodeInAnotherSubdomainOrInFormedSpace) {
  bit_vector all_tets;
  for (element_id t = 0; t < 6; ++t) all_tets.set(t);
  for (const open_case& c : open_cases) {
    scene foreign(c.base), formed(c.base);
    foreign.tag = 1;
    formed.kernel.frozen_tets = &all_tets;
    for (scene* s : {&foreign, &formed}) {
      s->propose_above_base();
      EXPECT_FALSE(s->build(c.function));
    }
  }
}

/// A builder's generator carries its walks from build to build, so each location must draw on it the same way.
TEST(ElementBuilder, LocatesAProposedPositionBeforeLookingForNodesNearIt) {
  scene s(square);
  const node_id near = s.add_node({0.5, 0.5, 1});
  for (bool crowded : {false, true}) {
    mersenne_twister random, fresh;
    const id_list near_nodes = crowded ? id_list{near} : id_list{};
    EXPECT_EQ(
        locate_candidate_point(s.kernel, random, {{0.5, 0.5, 1.2}, 1}, s.tag, near_nodes, ball_factor).has_value(),
        !crowded);
    EXPECT_NE(random.next(), fresh.next()) << "the walk has drawn on the generator";
  }
}

TEST(ElementBuilder, LocatesItsProposalsAnewAtEveryBuild) {
  scene s(square);
  s.propose_above_base();
  const base_face base = s.prepare().value();
  std::vector<std::uint32_t> draws;
  for (unsigned k = 0; k < 2; ++k) {
    const built_element built = build_h8_on_quad(*s.builder, base).value();
    s.kernel.remove_nodes(built.new_nodes);
    draws.push_back(mersenne_twister(s.builder->random).next());
  }
  EXPECT_NE(draws[0], draws[1]);
}

/// Builders of other kinds share the search, but their walks leave this builder's sequence as it would be alone.
TEST(ElementBuilder, DrawsOnAGeneratorOfItsOwn) {
  std::vector<std::uint32_t> draws;
  for (bool others_first : {false, true}) {
    scene s(square);
    s.propose_above_base();
    const base_face base = s.prepare().value();
    if (others_first) {
      element_builder pyramids(*s.search);
      s.kernel.remove_nodes(build_p5_on_quad(pyramids, base).value().new_nodes);
      EXPECT_NE(mersenne_twister(pyramids.random).next(), mersenne_twister().next());
    }
    s.kernel.remove_nodes(build_h8_on_quad(*s.builder, base).value().new_nodes);
    draws.push_back(mersenne_twister(s.builder->random).next());
  }
  EXPECT_EQ(draws[0], draws[1]);
}

TEST(ElementBuilder, FreesTheNodesOfAnElementThatItCannotFinish) {
  for (build_function function : {build_h8_on_quad, build_w6_on_tri}) {
    scene s(function == build_h8_on_quad ? square : equilateral);
    s.propose_above_base();
    s.points.corner_points[1].reset();
    s.points.node_points[1].reset();
    EXPECT_FALSE(s.build(function, build_kind::commit));
  }
}

/// Every top exists and there are no layer points, so that one forbidden pair leaves no element.
TEST(ElementBuilder, NeverMakesADiagonalOfAnEdgeNorAnEdgeOfADiagonal) {
  for (const open_case& c : {open_cases[0], open_cases[1], open_cases[3]}) {
    scene open(c.base);
    open.propose_above_base();
    const built_element regular = open.build(c.function).value();
    const auto builds_with = [&](const std::function<void(scene&)>& obstacle) {
      scene s(c.base);
      for (node_id node : regular.new_nodes) EXPECT_EQ(s.add_node(open.kernel.point(node)), node);
      obstacle(s);
      return s.build(c.function).has_value();
    };
    EXPECT_TRUE(builds_with([](scene&) {}));

    std::vector<edge> pairs;
    for (unsigned k = 0; k < edge_and_diagonal_count(regular.nodes); ++k)
      pairs.push_back(element_edge(regular.nodes, k));
    if (c.kind == shape::H8)
      for (unsigned k = 0; k < 4; ++k) pairs.push_back({regular.nodes[k], regular.nodes[4 + (k + 2) % 4]});

    for (unsigned k = 0; k < pairs.size(); ++k) {
      const node_id a = pairs[k][0], b = pairs[k][1];
      if (has_node(open.base, a) && has_node(open.base, b)) continue;
      SCOPED_TRACE(std::to_string(&c.base == &square) + " pair " + std::to_string(k));
      const bool is_edge = k < edge_count(regular.nodes), is_inner = k >= edge_and_diagonal_count(regular.nodes);
      // Nodes 0 and 1 are far corners of the box.
      EXPECT_EQ(builds_with([&](scene& s) { s.mesh.hard_input.add_hard_edge({a, b}); }), is_edge);
      EXPECT_EQ(builds_with([&](scene& s) { s.working_front.add_face({a, b, 0, 1}); }), is_edge);
      EXPECT_EQ(builds_with([&](scene& s) { s.working_front.add_face({a, 0, b, 1}); }), is_inner);
    }
  }
}

TEST(ElementBuilder, PassesOverNodesThatTheFrontHasLeftBehind) {
  scene s(square);
  const node_id apex = s.add_node({0.5, 0.5, 0.7});
  EXPECT_TRUE(s.build(build_p5_on_quad));
  s.mesh.set_node_element(apex, 0);
  EXPECT_FALSE(s.build(build_p5_on_quad));
  s.working_front.add_face(triangle_face(apex, 0, 1));
  EXPECT_TRUE(s.build(build_p5_on_quad));
}

TEST(ElementBuilder, PrefersAnApexThatRestsOnASideFaceToABetterShapedOne) {
  for (bool has_side_face : {false, true}) {
    scene s(equilateral);
    const node_id regular = s.add_node({0.5, 0.29, 0.82}), leaning = s.add_node({0.5, -0.2, 0.8});
    if (has_side_face) s.front.add_face(triangle_face(s.base[1], s.base[0], leaning));
    EXPECT_EQ(s.build(build_t4_on_tri).value().tops[0], has_side_face ? leaning : regular);
  }
}

TEST(ElementBuilder, DoesNotReachPastANodeOnTheWay) {
  scene s(square);
  const node_id far = s.add_node_above(0), near = s.add_node_above(0, 0.5 * up);
  const base_face base = s.prepare().value();
  s.builder->fill_corner_pools(base);
  EXPECT_THAT(s.builder->near_nodes, testing::Contains(far));
  ASSERT_EQ(s.builder->pools[0].size(), 1U);
  EXPECT_EQ(s.builder->pools[0].best_candidate_point().node, near);
}

TEST(ElementBuilder, ScreensOnlyExistingNodesByTheNodesOnTheWay) {
  scene s(square);
  s.propose_above_base();
  const node_id near = s.add_node_above(0, 0.3 * up), far = s.add_node_above(0, 2 * up);
  const base_face base = s.prepare().value();
  s.builder->fill_corner_pools(base);
  EXPECT_THAT(s.builder->near_nodes, testing::IsSupersetOf({near, far}));
  const candidate_pool& pool = s.builder->pools[0];
  EXPECT_TRUE(std::ranges::any_of(pool, &candidate_point::is_proposed));
  EXPECT_TRUE(std::ranges::none_of(pool, [&](const candidate_point& x) { return x.node == far; }));
}

TEST(ElementBuilder, ClosesATriangleIntoAPyramidWithTheFacesBesideIt) {
  struct {
    std::vector<unsigned> other_faces;
    bool closes;
  } const cases[] = {{{4}, true}, {{1, 3}, true}, {{1, 3, 4}, true}, {{1}, false}, {{}, false}};
  for (const auto& c : cases)
    for (unsigned rotation = 0; rotation < 3; ++rotation) {
      scene s;
      element pyramid = pyramid_record(0, 0, 0, 0, s.add_node({0.5, 0.5, 0.7}));
      for (unsigned k = 0; k < 4; ++k) pyramid[k] = s.add_node(square[k]);
      s.base = element_face(pyramid, 0);
      std::rotate(s.base.begin(), s.base.begin() + rotation, s.base.begin() + 3);
      s.front.add_face(s.base);
      for (unsigned k : c.other_faces) s.front.add_face(element_face(pyramid, k));

      const auto built = s.build(build_p5_on_tri);
      ASSERT_EQ(built.has_value(), c.closes);
      if (!built) continue;
      EXPECT_EQ(built->nodes, pyramid);
      s.mesh.hard_input.add_hard_edge({pyramid[0], pyramid[2]});
      EXPECT_FALSE(s.build(build_p5_on_tri));
    }
}

// ---- Tops derived from lateral faces

TEST(HexahedronBuilder, ContinuesPlaneLateralFacesWhenLayersAreToBeRegular) {
  constexpr vec3 slant{0.2, 0.1, 0.9};
  for (unsigned side = 0; side < 4; ++side)
    for (unsigned lateral_faces : {1U, 2U})
      for (bool layer_nodes : {false, true}) {
        scene s(square);
        s.site.layer_nodes = layer_nodes;
        node_id top = s.add_node_above(side, slant);
        for (unsigned k = side; k < side + lateral_faces; ++k) {
          const node_id next_top = s.add_node_above((k + 1) % 4, slant);
          s.working_front.add_face({s.base[(k + 1) % 4], s.base[k % 4], top, next_top});
          top = next_top;
        }

        const auto built = s.build(build_h8_on_quad);
        ASSERT_EQ(built.has_value(), layer_nodes) << side << ' ' << lateral_faces;
        if (!built) continue;
        for (unsigned k = 0; k < 4; ++k) EXPECT_LT(s.distance_of(built->tops[k], square[k] + slant), 1e-12);
      }
}

/// The only walks are those of the wall's translated tops: the first is located, but a node on its way from corner 2
/// leaves it no weight, and the second is still located before either is weighed.
TEST(HexahedronBuilder, LocatesBothTranslatedTopsBeforeWeighingThem) {
  constexpr vec3 slant{0.2, 0.1, 0.9};
  scene s(square);
  s.site.layer_nodes = true;
  const node_id first = s.add_node_above(0, slant), second = s.add_node_above(1, slant);
  s.working_front.add_face({s.base[1], s.base[0], first, second});
  s.add_node_above(2, 0.3 * slant);

  EXPECT_FALSE(s.build(build_h8_on_quad));
  mersenne_twister walks;
  for (unsigned corner : {2U, 3U}) s.kernel.locator.locate_point(square[corner] + slant, walks);
  EXPECT_EQ(mersenne_twister(s.builder->random).next(), walks.next());
}

/// The first choice fixes the tops of the wall, then a node above corner 2 that makes the next lateral face warped, and
/// finds nothing for corner 3. Translating the wall would give a cube, but the element has given up plane faces.
TEST(HexahedronBuilder, ContinuesNoLateralFaceOnceItsChoiceHasMadeAWarpedOne) {
  for (bool warped : {false, true}) {
    scene s(square);
    s.site.layer_nodes = true;
    const node_id first = s.add_node_above(0), second = s.add_node_above(1);
    s.working_front.add_face({s.base[1], s.base[0], first, second});
    if (warped) s.add_node({1.6, 1, 0.8});
    EXPECT_EQ(s.build(build_h8_on_quad).has_value(), !warped);
  }
}

TEST(HexahedronBuilder, AveragesItsLayerPointsWithThoseOfAWallWhenCommitted) {
  for (build_kind kind : {build_kind::trial, build_kind::commit}) {
    scene s(square);
    s.raise_wall();

    const built_element built = s.build(build_h8_on_quad, kind).value();
    const double y = kind == build_kind::commit ? 1 : 1.2;
    EXPECT_LT(s.distance_of(built.tops[2], {1, y, 1}), 1e-12);
    EXPECT_LT(s.distance_of(built.tops[3], {0, y, 1}), 1e-12);
  }
}

/// The wall leans, so the first choice gives up plane faces as it fixes the wall's tops. The later choices must not
/// take them up again: corner 3 then takes the mean of the layer points, not its corner point, which would make the
/// face over side 2 plane.
TEST(HexahedronBuilder, GivesUpPlaneFacesForAllItsChoicesOnceOneIsWarped) {
  scene s(square);
  s.site.layer_nodes = true;
  s.raise_wall({0, 0.3, 1});

  const built_element built = s.build(build_h8_on_quad, build_kind::commit).value();
  EXPECT_LT(s.distance_of(built.tops[3], {0, 1, 1}), 1e-12);
}

/// The first choice makes tops 2 and 3, which the wall's averaged points reopen; the second choice makes them again,
/// and the last keeps one of them and makes the other once more. Each time, the made nodes that are no longer tops go
/// back to the kernel in the order of their ids as the next choice starts, and those kept stay first.
TEST(HexahedronBuilder, GivesBackReopenedTopsInTheOrderOfTheirIdsAsItChoosesAgain) {
  scene s(square);
  const auto [first, second] = s.raise_wall();
  const id_type made = s.kernel.node_count();

  const built_element built = s.build(build_h8_on_quad, build_kind::commit).value();
  EXPECT_EQ(built.tops, (face{first, second, made, made + 1}));
  EXPECT_THAT(built.new_nodes, testing::ElementsAre(made, made + 1));
}

// ---- The frame

TEST(TopChoice, ServesASingleCandidateFirstAndThenTheHeaviest) {
  struct {
    std::array<std::vector<double>, 4> weights;
    unsigned first;
  } const cases[] = {{{{{1, 1}, {1, 2}, {1, 1}, {1, 1}}}, 1},
                     {{{{1, 1}, {1, 1}, {1, 1}, {1, 1}}}, 3},
                     {{{{0.5}, {1, 2}, {0.25}, {1, 1}}}, 0}};
  for (const auto& c : cases) {
    scene s(square);
    const base_face base = s.prepare().value();
    for (unsigned k = 0; k < 4; ++k)
      for (double weight : c.weights[k]) s.builder->pools[k].push_candidate_point({weight, {square[k] + up, 1}});
    top_choice choice(*s.builder, base, footing::corner);
    ASSERT_TRUE(choice.choose_top_nodes());
    EXPECT_EQ(choice.first_fixed(), c.first);
  }
}

/// The side of a wedge's triangle must rise from a reference face, seen across the side that they share. That rise is
/// measured against the normal that the reference face's diagonals give, before it is made a unit vector: on a tilted
/// face the two ways round differ in the last bits.
TEST(CandidatePasses, MeasuresTheRiseOfATriangleAgainstTheReferenceFacesOwnNormal) {
  scene s({{0, 0, 0}, {1, 0, 0.1}, {1, 1, 0.4}, {0, 1, 0.3}});
  const base_face base = s.prepare().value();
  const vec3 apex{0.5, 0.5, 1};
  candidate_pool pool;
  pool.push_candidate_point({.weight = 1, .point = {apex, 1}});
  const edge side = face_side(base.nodes(), 0);
  candidate_passes(base, pool).face_penalty_pass(base.own_facing(), side);

  const point_span points = s.kernel.points();
  const vec3 &a = points[side[0]], &b = points[side[1]];
  const vec3 upright = normalised(cross(cross(points[s.base[2]] - a, points[s.base[3]] - b), b - a));
  const double sine = dot(normalised(triangle_normal(b, a, apex)), upright);
  const double rise = (sine - angle_tolerance_sin) * (1 / (1 - angle_tolerance_sin));
  ASSERT_EQ(pool.size(), 1U);
  EXPECT_EQ(pool.begin()->weight, std::pow(rise, 2 * s.site.layer_weight));
}

TEST(BaseFace, SortsTheFacesBesideItByTheirAngle) {
  struct {
    double rise;  ///< Of the side face, above the continuation of the base.
    bool usable, is_side_face, is_folded;
  } const cases[] = {{-0.8, true, false, false}, {-0.77, true, true, false}, {0.09, true, true, false},
                     {0.11, true, true, true},   {3.1, true, true, true},    {std::acos(-1.0), false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rise);
    scene s(square);
    const node_id far = s.add_node({0.5, -std::cos(c.rise), std::sin(c.rise)});
    s.front.add_face(triangle_face(s.base[1], s.base[0], far));
    const auto base = s.prepare();
    ASSERT_EQ(base.has_value(), c.usable);
    if (!base) continue;
    EXPECT_EQ(base->side_face(0).has_value(), c.is_side_face);
    EXPECT_EQ(base->side_nodes().size(), c.is_folded ? 1U : 0U);
  }
}

TEST(BaseFace, RewardsWhatTheFrontHasAndPenalisesNewTiesBetweenHardNodes) {
  scene s(square);
  const node_id a = s.add_node_above(0), b = s.add_node_above(1), c = s.add_node_above(2), d = s.add_node_above(3);
  const face wall{s.base[1], s.base[0], a, b}, roof = triangle_face(d, c, b);
  s.front.assign_faces(std::array{s.base, wall, face{s.base[2], s.base[1], b, c}, roof});
  s.mesh.hard_input.add_hard_face(triangle_face(s.base[3], d, s.base[0]));
  s.mesh.hard_input.add_hard_node(a);
  const base_face base = s.prepare().value();

  EXPECT_EQ(base.edge_weight({s.base[1], b}), 4) << "between two side faces";
  EXPECT_EQ(base.edge_weight({a, b}), 2);
  EXPECT_EQ(base.edge_weight({c, d}), 2);
  EXPECT_EQ(base.edge_weight({s.base[3], d}), 1);
  EXPECT_EQ(base.edge_weight({a, c}), 1);
  EXPECT_EQ(base.edge_weight({a, d}), 0.75);
  EXPECT_EQ(base.face_weight(wall), 2);
  EXPECT_EQ(base.face_weight(roof), 2);
  EXPECT_EQ(base.face_weight(reversed(roof)), 1);
  EXPECT_EQ(base.face_weight(triangle_face(s.base[0], s.base[3], d)), 1);
  EXPECT_EQ(base.face_weight({s.base[0], s.base[3], d, a}), 0.75);
}

}  // namespace
}  // namespace quor::brickwork
