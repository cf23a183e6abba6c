/*
 * Runs the mesher on the walls of cubes and balls and checks what comes back in the caller's
 * record: the mesh, its counts and volumes, the error, the warning and the list of missing walls.
 * The input comes from cube_record and ball_record, in places spoilt on purpose, and results are
 * held against promise_of_walls or a promise written by hand. Two tests first let a run finish
 * under a listener to learn how many reports it makes, then stop later runs at chosen reports. The
 * memory test repeats one run while the refused request moves along.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "core/diagnostics.hpp"
#include "gridkit/conversions.hpp"
#include "support/failing_heap.hpp"
#include "support/records.hpp"

namespace quor::brickwork {
namespace {

using data_type = mesher::data_type;
using testing::ElementsAre;
using testing::HasSubstr;

/// What the handlers of a run are told.
struct listener {
  std::vector<std::string> steps;  ///< Of levels 0 and 1.
  std::vector<double> progress;
  // With patience 2, reports 1 and 2 pass and the third is answered with a stop, as 3 > 2. At 0
  // the very first report stops the run.
  std::size_t patience = no_id;  ///< So many reports are let pass.

  void run(mesher::settings_type settings, data_type& data) {
    // The handlers capture nothing, so this pointer is their only way back to the listener, which
    // must outlive the run. The settings come by value, so the caller's own never hold the
    // pointer.
    settings.pass_thru = this;
    settings.display_hdl = [](void* self, unsigned level, const char* text) {
      if (level <= 1) static_cast<listener*>(self)->steps.emplace_back(text);
    };
    settings.interrupt_hdl = [](void* self, double value) {
      auto& heard = *static_cast<listener*>(self);
      heard.progress.push_back(value);
      return heard.progress.size() > heard.patience;
    };
    mesher(settings).run(data);
  }
};

TEST(Domain, ACubeOfSquaresIsFilledWithHexahedra) {
  for (unsigned n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    data_type data = cube_record(n);
    // Odd n run at level 3 and even n at level 0, so the counts below must hold at both.
    mesher({.optim_level = n % 2 * 3}).run(data);
    ASSERT_TRUE(is_valid_result(data, promise_of_walls(data)));
    EXPECT_EQ(data.warning_code, 0);
    EXPECT_EQ(data.hexes_count, n * n * n);
    EXPECT_EQ(data.nodes_count, (n + 1) * (n + 1) * (n + 1));
    EXPECT_NEAR(data.volume_hexes, n * n * n, 1e-9);
    // The four sides of a square are each shared with one other, hence 12 n * n edges, and nodes -
    // edges + faces = 2 on a closed surface gives the nodes. For n = 2: 24 faces, 48 edges, 26
    // nodes.
    EXPECT_EQ(data.hard_faces_total, 6 * n * n);
    EXPECT_EQ(data.hard_edges_total, 12 * n * n);
    EXPECT_EQ(data.hard_nodes_total, 6 * n * n + 2);
  }
}

TEST(Domain, KeepsACurvedWallAndTheCallersNodesWhateverTheSettings) {
  const mesher::settings_type cases[] = {
      {}, {.optim_level = 0}, {.optim_level = 1}, {.refine = false}, {.conformal = false}, {.optim_weight = 1}};
  for (const auto& settings : cases) {
    SCOPED_TRACE(&settings - cases);
    data_type given = ball_record(4);
    // No wall uses this node. It must keep its place though the mesh leaves it out, hence
    // used_nodes_count is one short of nodes_count below.
    given.pos.push_back({7, 7, 7});
    // Spare columns let the array grow without moving, so nodes appended through the shallow copy
    // could land in storage that given still holds.
    given.pos.reserve(3, 1000);
    const data_type untouched = given;
    data_type data;
    data.shallow_copy(given);
    mesher(settings).run(data);

    // Only the regularisation of a conformal mesh insists on every wall quadrangle.
    const bool lost_walls =
        (settings.optim_level == 0 || !settings.conformal) && data.warning_code == warnings::wall_quads_discarded.code;
    EXPECT_EQ(!data.missing_faces.empty(), lost_walls);
    mesh_promise promise = lost_walls ? mesh_promise{} : promise_of_walls(data);
    promise.conformal = settings.conformal;
    ASSERT_TRUE(is_valid_result(data, promise));
    EXPECT_EQ(data.pos.sub_matrix(0, 0, 3, given.pos.cols()), untouched.pos);
    EXPECT_EQ(given.pos, untouched.pos);
    EXPECT_EQ(data.used_nodes_count, data.nodes_count - 1);
    EXPECT_GT(std::ranges::min(data.metrics.sub_vector(0, given.pos.cols() - 1)), 0);
  }
}

/// The space that the elements fill, each quadrangle read as one bilinear face, as a solver reads it.
double filled_volume(const data_type& data) {
  // Elements are summed one at a time, each enclosed by its own faces. A quadrangle shared by two
  // elements counts once for and once against, and cancels; where a bent one meets two flat
  // triangles, the gap or overlap between them stays in the sum.
  const std::vector<vec3> points = gridkit::to_points(data.pos);
  double sum = 0;
  for (const element& e : gridkit::to_records<element>(data.connectM)) {
    const auto faces = faces_of(e);
    sum += enclosed_volume(points, std::vector<face>(faces.begin(), faces.end()));
  }
  return sum;
}

/// The quadrangles of elements that meet two triangles of others.
unsigned count_split_quadrangles(const data_type& data) {
  const auto key = [](std::initializer_list<node_id> nodes) { return std::set<node_id>(nodes); };
  std::set<std::set<node_id>> triangles;
  const std::vector<element> elements = gridkit::to_records<element>(data.connectM);
  // The triangles are gathered from all elements before a quadrangle is looked at, since the
  // tetrahedra that meet it may come later in connectM.
  for (const element& e : elements)
    for (const face& f : faces_of(e))
      if (f[3] == no_id) triangles.insert(key({f[0], f[1], f[2]}));
  unsigned split = 0;
  // A quadrangle 4 5 6 7 counts if {4, 5, 6} and {6, 7, 4} are both known, a cut along 4-6, or {5,
  // 6, 7} and {7, 4, 5}, a cut along 5-7. One half alone is not enough.
  for (const element& e : elements)
    for (const face& f : faces_of(e))
      split += f[3] != no_id &&
               ((triangles.contains(key({f[0], f[1], f[2]})) && triangles.contains(key({f[2], f[3], f[0]}))) ||
                (triangles.contains(key({f[1], f[2], f[3]})) && triangles.contains(key({f[3], f[0], f[1]}))));
  return split;
}

TEST(Domain, ANonConformalMeshFillsWhatTheWallsEncloseAndNoMore) {
  // Unrefined, the tetrahedra span the ball, and a quadrangle joined from two of their triangles may be bent far.
  for (const mesher::settings_type& settings :
       {mesher::settings_type{.refine = false, .conformal = false}, mesher::settings_type{.conformal = false}}) {
    SCOPED_TRACE(settings.refine);
    data_type data = ball_record(5, shape::T4);
    mesher(settings).run(data);
    ASSERT_TRUE(is_valid_result(data, {.conformal = false}));
    const double enclosed = *promise_of_walls(data).volume;
    EXPECT_NEAR(data.volume, enclosed, 0.01 * enclosed);
    EXPECT_NEAR(filled_volume(data), enclosed, 0.01 * enclosed);
    EXPECT_GT(count_split_quadrangles(data), 0u);
  }
}

TEST(Domain, ShowsItsStepsAndRisesThroughTheCallersWindow) {
  const auto steps = [](const mesher::settings_type& settings) {
    data_type data = cube_record(3);
    listener heard;
    heard.run(settings, data);
    EXPECT_TRUE(std::ranges::is_sorted(heard.progress));
    EXPECT_GE(heard.progress.front(), settings.progress_start);
    EXPECT_EQ(heard.progress.back(), settings.progress_start + settings.progress_width);
    return heard.steps;
  };
  // At the default level, conformation and wall enforcement are indented steps within the
  // regularisation. At level 0 no regularisation is announced, and they stand as steps of their
  // own with a slightly different text.
  EXPECT_THAT(steps({.progress_start = 2, .progress_width = 0.5}),
              ElementsAre("Initialization.\n", "Refine mesh.\n", "Regularize mesh.\n", "  Conformation.\n",
                          "  Wall-quad enforcement.\n", "Finalize mesh.\n"));
  EXPECT_THAT(steps({.optim_level = 0}), ElementsAre("Initialization.\n", "Refine mesh.\n", "Conformation.\n",
                                                     "Wall quad enforcement.\n", "Finalize mesh.\n"));
  EXPECT_THAT(steps({.conformal = false, .optim_level = 0}),
              ElementsAre("Initialization.\n", "Refine mesh.\n", "Wall quad enforcement.\n", "Finalize mesh.\n"));
  // The walls of a cube of 3 have 6 * 9 + 2 = 56 nodes, one more than the limit, so the run ends
  // after its first step. Its last progress report must still be the end of the window.
  EXPECT_THAT(steps({.nodes_limit = 55}), ElementsAre("Initialization.\n"));
}

TEST(Domain, WithoutWallsHasNothingToFill) {
  data_type data = cube_record(1);
  data.connectB.resize(0, 6);
  mesher().run(data);
  EXPECT_EQ(data.error_code, 0);
  EXPECT_EQ(data.elements_count, 0u);
}

TEST(Domain, AnErrorLeavesTheInputAndNoMesh) {
  data_type open = cube_record(3), crowded = cube_record(3);
  open.connectB.resize(4, 53);
  mesher().run(open);
  mesher({.nodes_limit = 55}).run(crowded);
  EXPECT_THAT(open.error_msg, HasSubstr("line = " + std::to_string(errors::left_non_conformal.line)));
  EXPECT_EQ(open.warning_code, -16);
  EXPECT_EQ(crowded.error_code, errors::too_many_hard_nodes.code);
  for (const data_type& data : {open, crowded}) {
    EXPECT_TRUE(data.connectM.empty());
    EXPECT_EQ(data.pos, cube_record(3).pos);
    EXPECT_EQ(data.hard_faces_total, 0u);
  }
}

TEST(Domain, NamesTheStepThatRanOutOfMemoryAndStillHandsBackTheNodes) {
  const data_type given = cube_record(1);
  const mesher edge_qualities({.compute_edge_qualities = true});
  data_type undisturbed = given;
  edge_qualities.run(undisturbed);
  std::set<std::string> messages;
  for (std::size_t granted = 0;; ++granted) {
    data_type data = given;
    bool has_failed = false;
    {
      // The heap has a block of its own, so that the checks further down run without it, and
      // has_failed must be asked before it goes.
      const failing_heap heap(granted, failing_heap::once);
      edge_qualities.run(data);
      has_failed = heap.has_failed();
    }
    if (!has_failed) break;
    // The first triangulation does without the room that it reserves when that is refused.
    if (data.error_code == 0) {
      // A refusal that the mesher absorbs may not change the outcome: the elements must be those
      // of the undisturbed run.
      EXPECT_EQ(data.connectM, undisturbed.connectM);
      continue;
    }
    ASSERT_EQ(data.error_code, -199);
    messages.insert(data.error_msg);
    if (std::string_view(data.error_name) == "SYSTEM MEMORY ERROR") {
      EXPECT_EQ(data.pos, given.pos);
    }
  }
  for (const error& named : {errors::no_memory_for_sizes, errors::no_memory_for_quad_split,
                             errors::no_memory_for_export, errors::no_memory_for_edge_qualities})
    EXPECT_TRUE(std::ranges::any_of(messages, [&](const std::string& message) {
      return message.ends_with("File = delaunay_h8, line = " + std::to_string(named.line) + ".\n");
    })) << named.line;
}

TEST(Domain, AnOpenSurfaceIsClosedWhenNotStrictAndReportedAsOpen) {
  data_type open = cube_record(3);
  open.connectB.resize(4, 53);
  mesher({.strictness = 0}).run(open);
  EXPECT_EQ(open.error_code, 0);
  EXPECT_EQ(open.warning_code, -16);
  EXPECT_STREQ(open.error_name, "BOUNDARY MESH IS NOT WATERTIGHT");
  EXPECT_NEAR(open.volume, 27, 1e-9);
  EXPECT_FALSE(open.connectM.empty());
  EXPECT_TRUE(is_valid_result(open, {.volume = 27}));
}

TEST(Domain, IsFilledAlsoWhenTheNodesLimitStopsTheLayers) {
  // The walls take 6 * 64 + 2 = 386 nodes, so a limit of 400 leaves 14 for the inside, where the
  // full grid would need 7 * 7 * 7 = 343.
  data_type data = cube_record(8);
  mesher({.nodes_limit = 400}).run(data);
  EXPECT_TRUE(is_valid_result(data, promise_of_walls(data)));
  EXPECT_EQ(data.warning_code, tet_warnings::nodes_limit_reached.code);
}

TEST(Domain, CountsNoHardEntityThatLiesOutside) {
  data_type data = cube_record(2);
  data.pos.push_back({5, 0, 0});
  data.pos.push_back({5, 1, 1});
  data.connectE = {{26, 27}};
  data.metrics = {0.9};
  mesher().run(data);
  ASSERT_TRUE(is_valid_result(data, promise_of_walls(data)));
  EXPECT_EQ(data.metrics[0], 0.9);
  // The counts of the input include the stray edge and its two ends, 26 + 2 nodes and 48 + 1
  // edges; the totals leave them out.
  EXPECT_EQ(std::pair(data.hard_nodes_in, data.hard_nodes_total), std::pair(28u, 26u));
  EXPECT_EQ(std::pair(data.hard_edges_in, data.hard_edges_total), std::pair(49u, 48u));
}

TEST(Domain, AnInterruptedRunSaysSoAndMeasuresOnlyWhatItHasFilled) {
  constexpr unsigned n = 5;
  unsigned partial_meshes = 0;
  for (const bool conformal : {true, false}) {
    listener whole;
    data_type finished = cube_record(n);
    whole.run({.conformal = conformal}, finished);
    // Stays clear of the last three reports, as the loop asserts that the stop was noticed. The
    // stride is 1 below 20, 2 from 20 and 3 from 40, which thins out the later stops.
    for (std::size_t patience = 0; patience + 3 < whole.progress.size(); patience += 1 + patience / 20) {
      SCOPED_TRACE(patience);
      data_type data = cube_record(n);
      listener{.patience = patience}.run({.conformal = conformal}, data);
      ASSERT_EQ(data.warning_code, interruption_code);
      ASSERT_EQ(data.error_raised() || data.volume == 0, data.connectM.empty());
      if (data.connectM.empty()) continue;
      EXPECT_TRUE(is_valid_result(data, {.conformal = conformal}));
      EXPECT_NEAR(data.volume_hexes, data.hexes_count, 1e-6);
      if (data.hexes_count > 0 && data.hexes_count < n * n * n) ++partial_meshes;
    }
  }
  EXPECT_GT(partial_meshes, 0u);
}

id_list listed(const dense1D<unsigned>& ids) { return {ids.begin(), ids.end()}; }

// No step enforces the walls when nothing may change the mesh, and the tetrahedra cut the walls that no layer reached.
TEST(Domain, ReportsEveryWallThatTheMeshLacksWhetherOrNotTheWallsWereEnforced) {
  constexpr mesher::settings_type no_edits{.conformal = false,
                                           .smooth_nodes = false,
                                           .add_nodes = false,
                                           .remove_nodes = false,
                                           .transform_elements = false};
  // The walls of the cube of 1 already have 8 nodes, so a limit of 8 leaves no room for a further
  // one, and all 6 squares are lost.
  const struct {
    data_type given;
    unsigned nodes_limit;
    std::size_t lost;
    int warning;  ///< The first one stays.
  } cases[] = {
      {cube_record(1), 8, 6, tet_warnings::nodes_limit_reached.code},
      {ball_record(3, shape::W6), no_id, 2, warnings::wall_quads_discarded.code},
  };
  for (const auto& [given, nodes_limit, lost, warning] : cases) {
    SCOPED_TRACE(&given - &cases[0].given);
    mesher::settings_type settings = no_edits;
    settings.nodes_limit = nodes_limit;
    data_type lax = given, strict = given;
    mesher(settings).run(lax);
    ASSERT_TRUE(is_valid_result(lax, {.conformal = false}));
    EXPECT_EQ(lost_walls(lax).size(), lost);
    EXPECT_EQ(listed(lax.missing_faces), lost_walls(lax));
    EXPECT_EQ(lax.warning_code, warning);

    settings.strictness = 2;
    mesher(settings).run(strict);
    EXPECT_EQ(strict.error_code, errors::wall_quads_discarded.code);
    EXPECT_TRUE(strict.connectM.empty());
    // The strict run leaves no mesh from which lost walls could be worked out, so its list is held
    // against the lax run, which starts from the same input.
    EXPECT_EQ(listed(strict.missing_faces), lost_walls(lax));
  }
}

// Until wall enforcement has had its turn, a wall that is still two triangles may be one that the layers had yet to
// reach: the run keeps its mesh, and lists the walls that it lacks. Once the walls were enforced, it fails for them.
TEST(Domain, AnInterruptedRunListsTheWallsThatItLacksAndFailsForThemOnlyOnceTheyWereEnforced) {
  // A high tolerance lets wall enforcement give up on a wall rather than leave a poor element on it.
  constexpr mesher::settings_type strict{.strictness = 2, .conformal = false, .quad_tolerance = 0.9};
  listener whole;
  data_type finished = ball_record(5);
  whole.run(strict, finished);
  ASSERT_EQ(finished.error_code, errors::wall_quads_discarded.code);
  unsigned partial_meshes = 0, late_failures = 0;
  for (std::size_t patience = 0; patience < whole.progress.size(); patience += 1 + patience / 8) {
    SCOPED_TRACE(patience);
    data_type data = ball_record(5);
    listener heard{.patience = patience};
    heard.run(strict, data);
    if (data.warning_code != interruption_code) break;
    // The steps heard tell whether the stop came before the regularisation, inside which the walls
    // are enforced. Past that heading a run need not have failed for its walls, and only those
    // that did are looked at.
    if (std::ranges::find(heard.steps, "Regularize mesh.\n") == heard.steps.end()) {
      EXPECT_NE(data.error_code, errors::wall_quads_discarded.code);
      if (data.connectM.empty()) {
        EXPECT_TRUE(data.missing_faces.empty());  // A stopped run blames no face.
        continue;
      }
      EXPECT_EQ(listed(data.missing_faces), lost_walls(data));
      partial_meshes += lost_walls(data).empty() ? 0U : 1U;
    } else if (data.error_code == errors::wall_quads_discarded.code) {
      // The regularisation goes on enforcing walls, so a run stopped inside it may lack more than the finished one.
      EXPECT_FALSE(data.missing_faces.empty());
      ++late_failures;
    }
  }
  EXPECT_GT(partial_meshes, 0u);
  EXPECT_GT(late_failures, 0u);
}

TEST(Domain, TakesTrianglesInThreeRows) {
  data_type data = ball_record(3, shape::T4);
  // Leaves three node ids for a triangle and no row for a fourth. The run puts the array back to
  // four rows, so the caller's connectB changes its shape.
  data.connectB.resize(3, data.connectB.cols());
  mesher().run(data);
  EXPECT_EQ(data.connectB.rows(), 4u);
  EXPECT_TRUE(is_valid_result(data, promise_of_walls(data)));
}

}  // namespace
}  // namespace quor::brickwork
