#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/diagnostics.hpp"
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
  std::size_t patience = no_id;  ///< So many reports are let pass.

  void run(mesher::settings_type settings, data_type& data) {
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
    mesher({.optim_level = n % 2 * 3}).run(data);
    ASSERT_TRUE(is_valid_result(data, promise_of_walls(data)));
    EXPECT_EQ(data.warning_code, 0);
    EXPECT_EQ(data.hexes_count, n * n * n);
    EXPECT_EQ(data.nodes_count, (n + 1) * (n + 1) * (n + 1));
    EXPECT_NEAR(data.volume_hexes, n * n * n, 1e-9);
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
    given.pos.push_back({7, 7, 7});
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
  EXPECT_THAT(steps({.progress_start = 2, .progress_width = 0.5}),
              ElementsAre("Initialization.\n", "Refine mesh.\n", "Regularize mesh.\n", "  Conformation.\n",
                          "  Wall-quad enforcement.\n", "Finalize mesh.\n"));
  EXPECT_THAT(steps({.optim_level = 0}), ElementsAre("Initialization.\n", "Refine mesh.\n", "Conformation.\n",
                                                     "Wall quad enforcement.\n", "Finalize mesh.\n"));
  EXPECT_THAT(steps({.conformal = false, .optim_level = 0}),
              ElementsAre("Initialization.\n", "Refine mesh.\n", "Wall quad enforcement.\n", "Finalize mesh.\n"));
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

// Until wall enforcement has had its turn, a wall that is still two triangles is no failure: the layers stopped short.
TEST(Domain, AnInterruptionBeforeTheWallsAreEnforcedReportsNoMissingWall) {
  constexpr mesher::settings_type strict{.strictness = 2, .conformal = false};
  listener whole;
  data_type finished = cube_record(4);
  whole.run(strict, finished);
  unsigned partial_meshes = 0;
  for (std::size_t patience = 0; patience < whole.progress.size(); ++patience) {
    SCOPED_TRACE(patience);
    data_type data = cube_record(4);
    listener heard{.patience = patience};
    heard.run(strict, data);
    if (std::ranges::find(heard.steps, "Regularize mesh.\n") != heard.steps.end()) break;
    EXPECT_EQ(data.warning_code, interruption_code);
    EXPECT_NE(data.error_code, errors::wall_quads_discarded.code);
    EXPECT_TRUE(data.missing_faces.empty());
    partial_meshes += data.connectM.empty() ? 0U : 1U;
  }
  EXPECT_GT(partial_meshes, 0u);
}

TEST(Domain, TakesTrianglesInThreeRows) {
  data_type data = ball_record(3, shape::T4);
  data.connectB.resize(3, data.connectB.cols());
  mesher().run(data);
  EXPECT_EQ(data.connectB.rows(), 4u);
  EXPECT_TRUE(is_valid_result(data, promise_of_walls(data)));
}

}  // namespace
}  // namespace quor::brickwork
