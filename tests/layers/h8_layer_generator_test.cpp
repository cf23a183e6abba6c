/*
 * Meshes cubes of unit squares with the tetrahedral mesher while a layer generator fills them,
 * then checks the shapes, sizes and node counts that come out. The whole run takes place in the
 * constructor of `layered_cube`; the tests build one with their settings and read its fields.
 * `budget_watch` stands between mesher and generator: it copies the budget and node list down
 * before a call and back up after it, and measures the overrun on the way.
 */
#include "layers/h8_layer_generator.hpp"

#include <gtest/gtest.h>

#include "core/diagnostics.hpp"
#include "delaunay/delaunay_th4.hpp"
#include "gridkit/conversions.hpp"
#include "gridkit/gridkit2d.hpp"
#include "support/records.hpp"

namespace quor::brickwork {
namespace {

/// Passes the waves on, and keeps the most nodes by which a wave's new layer went beyond the budget that it was given.
class budget_watch final : public layer_generator {
public:
  explicit budget_watch(layer_generator& watched) : watched_(watched) {}

  bool refine_wave(delaunay_mgr& kernel, id_list& nodes, const run_context& context) override {
    // Read before the call, because the second hand-over overwrites `budget` with the generator's
    // own.
    const id_type given = budget.left();
    hand_over(*this, watched_);
    const bool more = watched_.refine_wave(kernel, nodes, context);
    hand_over(watched_, *this);
    // The subtraction is reached only when there are more nodes than given, so it cannot fall
    // below zero: 6 nodes on a budget of 4 make an overdraft of 2.
    if (given != node_budget::unlimited && nodes.size() > given)
      overdraft = std::max(overdraft, count_of(nodes) - given);
    return more;
  }
  void convert_unrefined(delaunay_mgr& kernel, const run_context& context) override {
    hand_over(*this, watched_);
    watched_.convert_unrefined(kernel, context);
    hand_over(watched_, *this);
  }

  id_type overdraft = 0;

private:
  static void hand_over(const layer_generator& from, layer_generator& to) {
    to.budget = from.budget;
    to.node_list = from.node_list;
  }

  layer_generator& watched_;
};

/// The layers in a cube of n x n unit squares a side, before anything is made conformal.
struct layered_cube {
  explicit layered_cube(unsigned n, const th4_settings_type& wanted = {}, const layer_settings& settings = {},
                        double twist = 0) {
    plain_mesh block = make_block(shape::H8, n);
    // The shift depends on y and z alone, which keeps the volume but bends the squares across x:
    // with a twist of 0.01, the corner at y = z = 1 moves by 0.01 while the other three corners of
    // its square stay.
    for (vec3& p : block.points) p.x += twist * p.y * p.z;
    const mesher::data_type surface = surface_record(block);
    const std::vector<face> walls = gridkit::to_records<face>(surface.connectB);
    const std::vector<triangle> halves = gridkit2d::split_Q4_into_T3(gridkit::to_points(surface.pos), walls);
    step.pos = surface.pos;
    EXPECT_TRUE(gridkit::assign(step.connectB, std::span(halves)));
    EXPECT_TRUE(step.metrics.copy(std::vector<double>(surface.pos.cols(), 1)));
    tets.settings = wanted;
    // Set after `wanted` is copied in, so a caller's values for these four settings have no
    // effect.
    tets.settings.optim_level = 0;
    tets.settings.renumber_input = tets.settings.compact_output = tets.settings.export_mesh = false;

    h8_layer_generator generator(mesh, settings, {walls, halves, {}});
    budget_watch watch(generator);
    tets.run_th4(step, root_context(), &watch);
    overdraft = watch.overdraft;

    EXPECT_EQ(step.error_code, 0);
    EXPECT_TRUE(is_valid_mesh(mesh, {.volume = n * n * n, .conformal = false}));
    shapes = count_element_kinds(mesh.elements());
  }

  delaunay_th4 tets;
  tet_step_data step;
  mixed_mesh mesh;
  shape_counts shapes;
  id_type overdraft = 0;
};

TEST(LayerGenerator, FillsACubeWithHexahedraAlone) {
  for (unsigned n = 1; n <= 6; ++n)
    for (bool regular : {false, true})
      EXPECT_EQ(layered_cube(n, {}, {.layer_nodes = regular}).shapes, shape_counts{.hexes = n * n * n}) << n;
}

TEST(LayerGenerator, LeavesNoFlatTetrahedronBehindAWarpedQuadrangle) {
  for (double twist : {0.001, 0.01, -0.02})
    EXPECT_EQ(layered_cube(5, {}, {}, twist).shapes, shape_counts{.hexes = 125}) << twist;
}

TEST(LayerGenerator, TakesTheTetrahedraAsTheyAreWithoutRefinement) {
  th4_settings_type unrefined;
  unrefined.refine = false;
  const layered_cube cube(3, unrefined);
  EXPECT_EQ(cube.shapes, shape_counts{.tets = cube.mesh.element_count()});
}

TEST(LayerGenerator, KeepsToTheNodeLimitAndStillFillsTheCore) {
  // 216 nodes in the block less the 64 inside it leave 152 on the walls.
  constexpr id_type wall_nodes = 6 * 6 * 6 - 4 * 4 * 4;
  // With 32 to 35 to spare, the budget comes to an end at an element that needs more nodes than it has left.
  for (id_type spare : {0U, 2U, 30U, 32U, 33U, 34U, 35U}) {
    th4_settings_type limited;
    limited.nodes_limit = wall_nodes + spare;
    const layered_cube cube(5, limited);
    // Steiner nodes may carry the count past the limit: with nothing to spare the limit is 152,
    // yet 152 plus those nodes is accepted.
    EXPECT_LE(cube.mesh.count_used_nodes(), std::max(limited.nodes_limit, wall_nodes + cube.step.steiner_nodes_count));
    EXPECT_EQ(cube.step.warning_code, tet_warnings::nodes_limit_reached.code);
    EXPECT_EQ(cube.shapes.hexes > 4, spare >= 30);
    EXPECT_EQ(cube.overdraft, 0U) << spare;
  }
}

TEST(LayerGenerator, InnerLayersFollowTheTargetSize) {
  const layered_cube finer(8, {}, {.target_metric = 0.3, .max_gradation = 0.5});
  for (node_id node = 0; node < finer.mesh.node_count(); ++node) {
    if (!finer.mesh.is_attached(node)) continue;
    const vec3 offset = finer.mesh.point(node) - vec3{4, 4, 4};
    // Distance to the nearest wall of a cube from 0 to 8: a node at (4, 4, 1) has offset (0, 0,
    // -3) and depth 1, so its size has to lie between 0.55 and 0.9.
    const double depth = 4 - std::max({std::abs(offset.x), std::abs(offset.y), std::abs(offset.z)});
    const double size = finer.mesh.size(node);
    const bool graded = depth < 0.1 ? size == 1 : depth < 1.4 ? size > 0.55 && size < 0.9 : size >= 0.3 && size < 0.5;
    EXPECT_TRUE(graded) << size << " at depth " << depth;
  }
}

}  // namespace
}  // namespace quor::brickwork
