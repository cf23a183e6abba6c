/*
 * Checks how nodes are placed above a front of faces, smoothed, merged and given sizes. The
 * fixture holds a block of tetrahedra in `kernel`, whose nodes `mesh` shares without taking its
 * elements. Some tests put faces in `front` and ask for the points above them; others call
 * `propose` to add a candidate hexahedron to `proposed`, and then smooth it or merge its nodes
 * through `place`.
 */
#include "layers/layer_nodes.hpp"

#include <gtest/gtest.h>

#include "core/id_lists.hpp"
#include "geometry/quality.hpp"
#include "layers/layer_points.hpp"
#include "layers/rebuild_candidate.hpp"
#include "layers/size_grading.hpp"
#include "support/blocks.hpp"

namespace quor::brickwork {
namespace {

/// A block of tetrahedra of size 1, on whose floor the layers stand.
class LayerNodes : public testing::Test {
protected:
  static constexpr unsigned n = 3;

  LayerNodes() {
    load_mesh(kernel, make_block(shape::T4, n));
    kernel.rebuild_point_locator();
    mesh.share_nodes(kernel);
  }

  // Listed anticlockwise as seen from above, so the face looks up into the block; `reversed` turns
  // it outwards.
  static face floor_quad(unsigned i, unsigned j) {
    return {block_node(n, i, j, 0), block_node(n, i + 1, j, 0), block_node(n, i + 1, j + 1, 0),
            block_node(n, i, j + 1, 0)};
  }

  /// A hexahedron with four new nodes.
  face propose(const face& base, const std::array<vec3, 4>& top_points) {
    face tops;
    for (unsigned k = 0; k < 4; ++k) tops[k] = kernel.add_node(top_points[k], 1);
    proposed.candidates.push_back({base[0], base[1], base[2], base[3], tops[0], tops[1], tops[2], tops[3]});
    // Stored in step with the candidates: base and tops are what `rebuild_candidate` takes to form
    // another shape.
    proposed.footings.push_back({base, tops});
    append(proposed.new_nodes, tops);
    return tops;
  }

  id_type place(const merge_options& options = {}) {
    return place_layer_nodes(kernel, mesh, checks, options, random, proposed);
  }

  delaunay_mgr kernel;
  mixed_mesh mesh;
  face_registry front;
  // Initialised from `front` and `mesh`, so it has to be declared after both.
  candidate_checks checks{front, mesh.hard_input};
  mersenne_twister random;
  layer proposed;
};

TEST_F(LayerNodes, LieOneSizeAboveTheFrontAndNowhereOutsideTheSizeField) {
  const face quad = floor_quad(1, 1), half = triangle_face(corner_triangle(floor_quad(0, 0), 3));
  // Shares the node at (2, 2, 0) with `quad`, whose point must still lie straight above. The layer
  // of this face would lie below the floor, outside the block, so it gets no points.
  const face outward = reversed(floor_quad(2, 2));
  front.assign_faces(std::array{quad, half, outward});

  const layer_points layer = make_layer_nodes(kernel, front, 0.6);

  for (unsigned k = 0; k < 4; ++k) {
    const vec3 above = kernel.point(quad[k]) + vec3{0, 0, 1};
    EXPECT_LT(distance(layer.corner_point(0, k).value().position, above), 1e-12);
    EXPECT_LT(distance(layer.node_point(quad[k]).value().position, above), 1e-12);
    EXPECT_EQ(layer.corner_point(1, k).has_value(), k < 3);
    EXPECT_FALSE(layer.corner_point(2, k));
  }
  EXPECT_FALSE(layer.node_point(block_node(n, 3, 3, 0)));
  const double hypotenuse = distance(layer.corner_point(1, 0)->position, layer.corner_point(1, 2)->position);
  // The ends of the hypotenuse are 1.414 apart on the floor, so staying under 1.4 means that the
  // points above have moved together.
  EXPECT_LT(hypotenuse, 1.4) << "the top of the wedge is drawn towards edges of length 1";
}

TEST_F(LayerNodes, FollowABackgroundMeshThatDoesNotKnowTheFrontsNodes) {
  for (node_id node = 0; node < kernel.node_count(); ++node) kernel.set_size(node, 0.5);
  ASSERT_TRUE(kernel.load_background_mesh(kernel.elements()));
  // Added after the background mesh is loaded, so no element of it has these nodes. With a size of
  // 0.5, the point above (1.5, 1.5, 1) lies at height 1.5.
  const face base{kernel.add_node({1, 1, 1}, 0.5), kernel.add_node({1.5, 1, 1}, 0.5),
                  kernel.add_node({1.5, 1.5, 1}, 0.5), kernel.add_node({1, 1.5, 1}, 0.5)};
  front.add_face(base);

  const sized_point top = make_layer_nodes(kernel, front, 0.6).node_point(base[2]).value();

  EXPECT_LT(distance(top.position, {1.5, 1.5, 1.5}), 1e-9);
  EXPECT_NEAR(top.size, 0.5, 1e-12);
}

TEST_F(LayerNodes, AreSmoothedWithoutLeavingElementsBehind) {
  propose(floor_quad(1, 1), {{{1.2, 1.1, 0.8}, {2, 1, 1}, {2.2, 2.1, 1.1}, {1, 2, 1}}});
  const double before = shape_quality(kernel.points(), proposed.candidates[0]);

  optimise_layer_nodes(kernel, mesh, proposed, 1, root_context());

  EXPECT_GT(shape_quality(kernel.points(), proposed.candidates[0]), std::max(0.8, 1.2 * before));
  EXPECT_EQ(kernel.point(block_node(n, 1, 1, 0)), (vec3{1, 1, 0}));
  EXPECT_EQ(mesh.element_count(), 0U);
}

TEST_F(LayerNodes, ThatCrowdAreMergedAndTheirCandidatesRebuiltOrDropped) {
  propose(floor_quad(0, 0), {{{0, 0.4, 1}, {1, 0.4, 1}, {1, 0.6, 1}, {0, 0.6, 1}}});
  const face pinched = propose(floor_quad(2, 2), {{{2, 2, 1}, {3, 2, 1}, {2.6, 3, 1}, {2.4, 3, 1}}});
  EXPECT_EQ(place({.keep_prisms = true}), 0U);

  // Three pairs of tops lie 0.2 apart where the size is 1. Merging two of them turns the first
  // hexahedron into a wedge; the third leaves the second with seven nodes, which fit no shape, so
  // it is dropped and its four new nodes are freed.
  EXPECT_EQ(place(), 3U);

  ASSERT_EQ(proposed.candidates.size(), 1U);
  EXPECT_EQ(shape_of(proposed.candidates[0]), shape::W6);
  EXPECT_EQ(proposed.new_nodes.size(), 2U);
  for (node_id node : pinched) EXPECT_TRUE(kernel.is_free_node(node));
  EXPECT_EQ(place(), 0U);
}

TEST_F(LayerNodes, AreMergedIntoInsertedNodesOnlyWhenAsked) {
  propose(floor_quad(1, 1), {{{1.1, 1, 1}, {2, 1.1, 1}, {2, 2, 1.1}, {1, 2, 0.9}}});
  EXPECT_EQ(place(), 0U);
  // The tops lie 0.1 from nodes of the block and give way to them. Entry 6 of the candidate is the
  // top of base corner 2, hence the node at (2, 2, 1).
  EXPECT_EQ(place({.onto_inserted_nodes = true}), 4U);
  EXPECT_TRUE(proposed.new_nodes.empty());
  EXPECT_EQ(proposed.candidates.at(0)[6], block_node(n, 2, 2, 1));
}

TEST_F(LayerNodes, MergedTopsMakeEveryShape) {
  const face quad = floor_quad(1, 1), half = triangle_face(corner_triangle(quad, 0));
  const node_id a = block_node(n, 1, 1, 1), b = block_node(n, 2, 1, 1), c = block_node(n, 2, 2, 1),
                d = block_node(n, 1, 2, 1);
  struct rebuild {
    face base, tops;
    std::optional<shape> expected;
  };
  // Tops that coincide, or fall on their own base node, take nodes away: `{a, b, quad[2],
  // quad[3]}` leaves six and a wedge, but with the last two swapped each falls on the wrong
  // corner. `{b, b, c}` on the triangle leaves five nodes with two quadrangles, where a pyramid
  // has one.
  const rebuild rebuilds[] = {
      {quad, {a, b, c, d}, shape::H8},
      {quad, {a, b, b, a}, shape::W6},
      {quad, {a, a, d, d}, shape::W6},
      {quad, {a, b, quad[2], quad[3]}, shape::W6},
      {quad, {a, b, quad[3], quad[2]}, std::nullopt},
      {quad, {a, a, a, a}, shape::P5},
      {quad, {a, b, c, c}, std::nullopt},
      {half, triangle_face(a, b, c), shape::W6},
      {half, triangle_face(half[0], b, c), shape::P5},
      {half, triangle_face(b, b, c), std::nullopt},
      {half, triangle_face(b, b, b), shape::T4},
  };
  for (const rebuild& r : rebuilds) {
    const auto rebuilt = rebuild_candidate(kernel.points(), r.base, r.tops, checks);
    EXPECT_EQ(rebuilt ? std::optional(shape_of(*rebuilt)) : std::nullopt, r.expected) << "case " << &r - rebuilds;
  }
}

TEST_F(LayerNodes, GrowTowardsTheTargetSizeNoFasterThanTheGradationAllows) {
  const node_id of_wave = block_node(n, 1, 1, 1), pending = block_node(n, 2, 2, 2);

  // A target of 10 is out of reach beside nodes of size 1: the gradation has to hold both nodes
  // below 2, and a node in neither list keeps its size.
  grade_sizes_near_elements(kernel, 0, {&of_wave, 1}, {&pending, 1}, {.size = 10, .gradation_limit = 0.5});

  for (node_id node : {of_wave, pending}) {
    EXPECT_GT(kernel.size(node), 1.2);
    EXPECT_LT(kernel.size(node), 2.0);
  }
  EXPECT_EQ(kernel.size(block_node(n, 2, 1, 1)), 1);
}

}  // namespace
}  // namespace quor::brickwork
