/*
 * Runs whole meshing jobs and single steps of the tetrahedral mesher and compares the outcome with
 * volumes, counts and codes that can be worked out by hand. Most jobs start as a prism or cube,
 * become an input record and pass through `meshed`, whose result record is then inspected. The
 * tetrahedral mode is called directly on a public record instead. The tests at the end fill
 * internal results by hand and check how copy_tet_results translates them into that public record,
 * which may already carry a warning from the caller.
 */
#include "delaunay/delaunay_th4.hpp"

#include <gmock/gmock.h>

#include <numbers>

#include "core/diagnostics.hpp"
#include "delaunay/auxiliary_mesh.hpp"
#include "delaunay/refinement.hpp"
#include "delaunay/tet_runs.hpp"

namespace quor::brickwork {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// Offers the given points, one in each wave.
struct listed_points : layer_generator {
  bool refine_wave(delaunay_mgr& kernel, id_list& nodes, const run_context&) override {
    // On entry the list still holds what the previous call offered, so a point is counted one call
    // after it was added. The count has to come before the clear, and the last point is counted by
    // the call that returns false.
    inserted += static_cast<unsigned>(std::ranges::count_if(nodes, [&](node_id n) { return kernel.is_attached(n); }));
    nodes.clear();
    // An empty list together with false ends the waves, either because the points ran out or
    // because the node budget did.
    if (points.empty() || budget.exhausted()) return false;
    nodes.push_back(kernel.add_node(points.back(), 1));
    points.pop_back();
    budget.spend();
    return true;
  }
  void convert_unrefined(delaunay_mgr&, const run_context&) override { converted = true; }

  std::vector<vec3> points{{1, 1.2, 1.1}, {2, 1.9, 1.3}, {1.4, 1.6, 2.1}};
  unsigned inserted = 0;
  bool converted = false;
};

// ---- The full run

TEST(FullRun, KeepsTheInputIdsAndSizesAndAppendsASizedSteinerNode) {
  tet_job job = prism(3, 0.25, 1);
  // The prism has nodes 0 to 5, so this point gets id 6. It lies far from the prism and belongs to
  // no element of the result, which is why element 6 of element_of_node is no_id and one node
  // counts as unused.
  job.add_point({7, 7, 7});
  tet_step_data given = job.record();
  // Two sizes for seven nodes: the list may be shorter than the node list. The result must still
  // give a size to node 7, the first Steiner node.
  given.metrics = {0, 0.25};
  ASSERT_TRUE(given.pos.reserve(3, 100));
  const tet_step_data data = meshed(given, {.optim_level = 0});

  std::vector<face> boundary;
  for (const triangle& t : job.triangles) boundary.push_back(triangle_face(reversed(t)));
  const std::vector<vec3> points = gridkit::to_points(data.pos);
  EXPECT_TRUE(is_valid_mesh(points, gridkit::to_records<element>(data.connectM),
                            {.volume = enclosed_volume(job.points, boundary), .boundary = boundary}));
  ASSERT_GE(data.steiner_nodes_count, 1U);
  EXPECT_EQ(points.size(), 7 + data.steiner_nodes_count);
  EXPECT_TRUE(std::equal(job.points.begin(), job.points.end(), points.begin()));
  EXPECT_EQ(data.metrics[1], 0.25);
  EXPECT_GT(data.metrics[7], 0);
  EXPECT_EQ(data.element_of_node[6], no_id);
  EXPECT_EQ(data.used_nodes_count, data.nodes_count - 1);

  // The run must leave its input alone: the record still has the seven points and the two sizes,
  // although the result holds more of both.
  EXPECT_EQ(gridkit::to_points(given.pos), job.points);
  EXPECT_THAT(given.metrics, ElementsAre(0, 0.25));
}

TEST(FullRun, GradesASteinerNodeFromTheBoundaryTowardTheTargetSize) {
  tet_step_data given = prism(3, 0.25, 1).record();
  given.metrics = dense1D<double>(6, 0.5);
  const auto steiner_size = [&](double target) {
    const tet_step_data data = meshed(given, {.optim_level = 0, .target_metric = target});
    EXPECT_EQ(data.metrics[0], 0.5);
    // Index 6 is the first node after the six of the prism. If no Steiner node was added the
    // lambda returns 0, which fails the three expectations below instead of reading past the end.
    return data.metrics.size() > 6 ? data.metrics[6] : 0;
  };
  // With target 0 the node keeps the 0.5 of the boundary. A target of 0.55 is near enough to be
  // reached exactly, whereas 100 is held back by the gradation over the short distance to the
  // boundary.
  EXPECT_DOUBLE_EQ(steiner_size(0), 0.5);
  EXPECT_DOUBLE_EQ(steiner_size(0.55), 0.55);
  EXPECT_THAT(steiner_size(100), testing::AllOf(testing::Gt(0.55), testing::Lt(2)));
}

TEST(FullRun, InsertsTheNodesOfTheWavesUpToTheLimit) {
  struct limited {
    id_type limit;
    unsigned inserted;
    int warning;
  };
  constexpr int limit_reached = tet_warnings::nodes_limit_reached.code;
  // The cube brings 8 nodes and the enclosing cube 8 more, so a limit of 18 leaves 18 - 16 = 2 of
  // the three points. A limit of 8 just admits the input: the mesh is still made, but no wave gets
  // a node.
  for (const auto& [limit, inserted, warning] : {limited{no_id, 3, 0}, {18, 2, limit_reached}, {8, 0, limit_reached}}) {
    listed_points generator;  // The corners of the enclosing cube count against the limit.
    const tet_step_data data = meshed(cube_job(3).record(), {.nodes_limit = limit, .optim_level = 0}, &generator);
    EXPECT_TRUE(holds_mesh(data, 27));
    EXPECT_EQ(generator.inserted, inserted);
    EXPECT_EQ(data.warning_code, warning);
  }
  // Seven is one less than the input nodes alone, which is an error and not a warning.
  EXPECT_EQ(meshed(cube_job(3).record(), {.nodes_limit = 7}).error_code, tet_errors::too_many_hard_nodes.code);
}

TEST(FullRun, WithoutRefinementHandsOverTheTetrahedraAndKeepsTheGivenSizes) {
  listed_points generator;
  tet_step_data given = prism(3, 0.25, 1).record();
  given.metrics = dense1D<double>(6, 0.5);
  const tet_step_data data = meshed(given, {.refine = false, .optim_level = 0}, &generator);
  // Without refinement the generator gets the call to convert_unrefined, and its three points stay
  // untouched because refine_wave never takes one.
  EXPECT_TRUE(generator.converted);
  EXPECT_EQ(generator.points.size(), 3U);
  EXPECT_THAT(data.metrics, testing::Each(testing::DoubleNear(0.5, 1e-12)));
}

TEST(FullRun, TakesSizesFromABackgroundMeshAndRefusesAFlatOne) {
  tet_job job = cube_job(1);
  for (const vec3& p : {vec3{9, -1, -1}, {-1, 9, -1}, {-1, -1, 9}, {-1, -1, -1}}) job.add_point(p);
  tet_step_data given = job.record();
  // Nodes 8 to 11 span the background tetrahedron. The size is 11 at x = 9 and 1 at the three
  // corners with x = -1, so it grows linearly as 1 + (x + 1) = 2 + x. The cube corners, given as
  // 0, must therefore get 2 at x = 0 and 3 at x = 1.
  given.metrics = {0, 0, 0, 0, 0, 0, 0, 0, 11, 1, 1, 1};
  given.background_mesh = {{8, 9, 10, 11}};
  const tet_step_data data = meshed(given, {.optim_level = 0});
  for (node_id node = 0; node < 8; ++node) EXPECT_NEAR(data.metrics[node], 2 + job.points[node].x, 1e-12);

  // These four cube corners lie in one plane, so the tetrahedron has no volume to interpolate in.
  given.background_mesh = {{0, 1, 2, 3}};
  EXPECT_EQ(meshed(given).error_code, tet_errors::bad_background_mesh.code);
}

TEST(FullRun, StoppedAtAnyPointReportsTheInterruption) {
  for (int answers = 0;; ++answers) {
    // The hook says no as many times as `answers` tells and then yes: with 2 it returns false,
    // false, true. Raising the number by one per round stops the run at each of its polls in turn,
    // until a run finishes before the count is used up. That run ends the loop.
    int left = answers;
    const run_hooks hooks{.interrupt_hdl = [](void* count, double) { return (*static_cast<int*>(count))-- <= 0; },
                          .pass_thru = &left};
    listed_points generator;
    const tet_step_data result = meshed(cube_job(3, 2).record(), {.optim_level = 1}, &generator, hooks);
    run_data data;
    copy_tet_results(result, data);
    if (data.warning_code != interruption_code) {
      EXPECT_TRUE(holds_mesh(result, 27));
      EXPECT_GT(answers, 10);
      break;
    }
  }
}

TEST(Refinement, TheEstimateFollowsTheSizesAndOneBeyondAllIdsIsRefused) {
  delaunay_mgr mesh;
  load_mesh(mesh, make_block(shape::T4, 2), {.size = 0.1});
  // A regular tetrahedron of edge h has the volume h³ / (6√2). The block of side 2 has volume 8,
  // so edges of 0.1 give 8 · 6√2 · 1000, about 67882 elements.
  EXPECT_NEAR(estimate_refined_elements(mesh, {}), 8 * 6 * std::numbers::sqrt2 * 1000, 1);
  EXPECT_LT(estimate_refined_elements(mesh, {.target = 1}), 1000);

  // At 1e-4 the estimate is near 7e13, far more than 32-bit ids can number. At 1e-105 the cube of
  // the size is about 1e-315 and the quotient exceeds the largest double, so the refusal must also
  // hold for an infinite estimate. A budget of 1000 nodes bounds both cases.
  for (const double size : {1e-4, 1e-105}) {
    std::ranges::fill(mesh.sizes(), size);
    EXPECT_FALSE(reserve_for_refine(mesh, {}, node_budget::unlimited, 0));
    EXPECT_TRUE(reserve_for_refine(mesh, {}, 1000, 0));
  }
}

// ---- The other modes

TEST(RegularizeMode, ImprovesAGivenMeshAndKeepsItsOrientation) {
  const plain_mesh block = make_block(shape::T4, 3, 0.2);
  for (const bool inverted : {false, true}) {
    tet_step_data given = tet_job{block.points}.record();
    // The bool serves as an index: false keeps e[0], e[1], while true writes e[1], e[0] and so
    // turns the tetrahedron inside out. The result must come back in the same orientation, hence
    // the swap before the mesh is validated.
    for (const element& e : block.elements) given.connectM.push_back({e[inverted], e[!inverted], e[2], e[3]});
    tet_step_data data = meshed(given, {.mode = th4_mode::regularize, .compute_edge_qualities = true});
    EXPECT_GT(data.Qmin, data.Qmin_in);
    // Six sides of 3 × 3 squares with two triangles each make 108.
    EXPECT_EQ(data.hard_faces_total, 108U);
    EXPECT_GT(data.histo_QH.total_hits(), 0U);
    for (unsigned t = 0; inverted && t < data.elements_count; ++t) std::swap(data.connectM(0, t), data.connectM(1, t));
    EXPECT_TRUE(holds_mesh(data, 27));

    // A second copy of the first tetrahedron gives its faces too many neighbours, so the mesh no
    // longer conforms.
    given.connectM.push_back(given.connectM.col(0));
    EXPECT_EQ(meshed(given, {.mode = th4_mode::regularize}).error_code, tet_errors::given_mesh_not_conformal.code);
  }
}

TEST(RegularizeMode, KeepsTheInterfaceBetweenColours) {
  const plain_mesh block = make_block(shape::T4, 3, 0.2);
  tet_step_data given = tet_job{block.points}.record();
  for (const element& e : block.elements) {
    // The column count is read before the push, so tetrahedra 0 to 53 get colour 1. That is one
    // layer of 9 cells with 6 tetrahedra each, and its border with colour 2 has 9 squares or 18
    // triangles.
    given.colors.push_back(given.connectM.cols() < 6 * 9 ? 1 : 2);
    given.connectM.push_back({e[0], e[1], e[2], e[3]});
  }
  const auto volume_of_first = [](const tet_step_data& data) {
    const std::vector<vec3> points = gridkit::to_points(data.pos);
    const std::vector<tet> tets = gridkit::to_records<tet>(data.connectM);
    double sum = 0;
    for (element_id t = 0; t < tets.size(); ++t) sum += data.colors[t] == 1 ? volume(points, tets[t]) : 0;
    return sum;
  };
  const tet_step_data data = meshed(given, {.mode = th4_mode::regularize});
  ASSERT_TRUE(holds_mesh(data, 27));
  EXPECT_EQ(data.hard_faces_total, 108U + 18);
  // Had the interface moved, volume would have passed from one colour to the other, even with the
  // total unchanged.
  EXPECT_NEAR(volume_of_first(data), volume_of_first(given), 1e-12);
}

// With no orientation found, the boundary counts as poorly oriented.
TEST(TetrahedralMode, FillsTheConvexHullWithoutANewNode) {
  run_data data = cube_job(3).add_cube({1, 0.9, 1.2}, 1, facing::inward).record();
  run_tetrahedral_mode(true, data, root_context());
  EXPECT_TRUE(holds_mesh(data, 27));
  EXPECT_EQ(data.error_code, 0);
  // This is the public number. The code table of the CopyTetResults tests shows that an internal
  // -15 becomes -16, while an internal -16 becomes 0.
  EXPECT_EQ(data.warning_code, -16);
  EXPECT_STREQ(data.error_name, tet_warnings::poorly_oriented.name);
  EXPECT_EQ(data.pos.cols(), 16U);
  EXPECT_EQ(data.tets_count, data.connectM.cols());
}

TEST(TetrahedralMode, RefusesABoundaryThatNeedsANewNodeUnlessItMayLoseFaces) {
  // The second record is copied before the first run, because each run writes its results into the
  // record it is given.
  run_data refused = prism(3, 0.25, 1).record(), lenient = refused;
  run_tetrahedral_mode(true, refused, root_context());
  EXPECT_EQ(refused.error_code, tet_errors::budget_spent_after_edges.code);
  EXPECT_EQ(refused.connectM.cols(), 0U);

  run_tetrahedral_mode(false, lenient, root_context());
  EXPECT_EQ(lenient.warning_code, tet_warnings::faces_outside.code);
  EXPECT_FALSE(lenient.missing_faces.empty());
}

TEST(AuxiliaryMesh, InterpolatesAMissingSizeBetweenTheNodesAround) {
  delaunay_mgr mesh;
  load_mesh(mesh, make_block(shape::T4, 3, 0.2));
  for (node_id node = 0; node < mesh.node_count(); ++node) mesh.set_size(node, 1 + mesh.point(node).x);
  const node_id inner = block_node(3, 1, 2, 1);
  // Zero stands for a missing size. The other sizes are linear in x, so interpolation between the
  // neighbours must return 1 + x even though the block is shaken.
  mesh.set_size(inner, 0);
  fill_missing_node_sizes(mesh, id_list{inner});
  EXPECT_NEAR(mesh.size(inner), 1 + mesh.point(inner).x, 1e-12);
}

// ---- Into the public record

TEST(CopyTetResults, MapsTrianglesToTheFacesThatTheyComeFrom) {
  tet_step_data result;
  result.missing_faces = {1, 2, 3};
  result.conflicting_faces = {0, 2};
  run_data data;
  // A fourth id of no_id makes a face a triangle. Face 0 yields triangle 0, the quad yields
  // triangles 1 and 2, and the last face yields triangle 3. Missing triangles 1, 2, 3 thus map to
  // faces 1, 1, 2, and the repeated face is listed once.
  data.connectB = {{0, 1, 2, no_id}, {0, 1, 2, 3}, {1, 2, 3, no_id}};
  copy_tet_results(result, data);
  EXPECT_THAT(data.missing_faces, ElementsAre(1, 2));
  EXPECT_THAT(data.conflicting_faces, ElementsAre(0, 1));
}

TEST(CopyTetResults, MapsTheCodesAndNeverDropsAnInterruption) {
  struct codes {
    int error, warning, public_error, public_warning;
  };
  // An error normally displaces the warning, as -12 in the third row shows. The last row is the
  // exception: -10 survives next to the error -105.
  for (const codes& c : {codes{-106, 0, -106, 0},
                         {-107, 0, -108, 0},
                         {-109, -12, -110, 0},
                         {-199, 0, -199, 0},
                         {0, -14, 0, -14},
                         {0, -15, 0, -16},
                         {0, -16, 0, 0},
                         {-105, -10, -105, -10}}) {
    tet_step_data result;
    result.error_code = c.error;
    result.warning_code = c.warning;
    run_data data;
    copy_tet_results(result, data);
    EXPECT_EQ(data.error_code, c.public_error);
    EXPECT_EQ(data.warning_code, c.public_warning);
  }
}

// The name and message are always those of the code that the caller is left with.
TEST(CopyTetResults, KeepsTheCallersWarningWithItsNameUnlessAnErrorComes) {
  tet_step_data quiet, warned, failed;
  raise_warning(warned, tet_warnings::faces_outside);
  raise_error(failed, tet_errors::edge_conflict);
  // The caller's earlier warning wins over both a silent result and one with a warning of its own.
  for (const tet_step_data* result : {&quiet, &warned}) {
    run_data data;
    raise_warning(data, warnings::wall_quads_discarded);
    copy_tet_results(*result, data);
    EXPECT_EQ(data.warning_code, warnings::wall_quads_discarded.code);
    EXPECT_STREQ(data.error_name, "FACE Q DISCARDED");
    EXPECT_THAT(data.error_msg, HasSubstr("Wall quad(s) could not be enforced."));
  }
  run_data data;
  raise_warning(data, warnings::wall_quads_discarded);
  copy_tet_results(failed, data);
  EXPECT_EQ(data.error_code, tet_errors::edge_conflict.code);
  EXPECT_STREQ(data.error_name, "EDGE ERROR");
}

}  // namespace
}  // namespace quor::brickwork
