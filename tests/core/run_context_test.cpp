/*
 * Checks how a run reports progress, texts, warnings and errors to its caller, and how it learns
 * that it should stop. Contexts nest: a stage maps its own share from 0 to 1 into the window of
 * its parent, and an embedded mesher has a status apart but reports through the same hooks. The
 * caller below records what reaches it, so the tests can compare whole sequences.
 */
#include "core/run_context.hpp"

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "support/failing_heap.hpp"

namespace quor::brickwork {
namespace {

// Plays the calling program. The hooks carry its address, so it has to outlive the contexts built
// on them.
struct caller {
  std::vector<double> progress;
  std::string texts;
  bool wants_to_stop = false;

  run_hooks hooks() {
    return {[](void* self, unsigned level, const char* text) {
              static_cast<caller*>(self)->texts += std::to_string(level) + text;
            },
            [](void* self, double value) {
              // The value is recorded before the answer is given, so the length of the list is the
              // number of calls.
              static_cast<caller*>(self)->progress.push_back(value);
              return static_cast<caller*>(self)->wants_to_stop;
            },
            this};
  }
};

auto is_near(const std::vector<double>& values) { return testing::Pointwise(testing::DoubleNear(1e-12), values); }

constexpr std::array stage_weights{0.05, 0.7, 0.2, 0.05};

TEST(RunContext, ProgressRisesThroughTheCallersWindowAlsoInsideAnEmbeddedMesher) {
  caller host;
  run_status outer_status, inner_status;
  const root_context root(outer_status, host.hooks(), stage_weights, {.start = 0.2, .width = 0.5});
  root.check_interruption();
  root.complete_stage(0);

  // The inner mesher fills stage 1 of the root, from 0.05 to 0.75 of the window, with stages of
  // its own.
  const run_context inner = root.stage_context(1).embedded(inner_status, std::array{0.1, 0.9});
  inner.complete_stage(0);
  const run_context loop = inner.stage_context(1).stage_context_steps(1, 4);
  // Advancing makes no report; the check after it does. Two of four steps in the stage of weight
  // 0.9 give 0.1 + 0.45 = 0.55.
  loop.advance(2);
  loop.check_interruption();
  inner.complete();
  root.complete_stage(1);
  root.complete();

  const auto at = [](double inner_share) { return 0.2 + 0.5 * (0.05 + 0.7 * inner_share); };
  EXPECT_THAT(host.progress, is_near({0.2, at(0), at(0.1), at(0.55), at(1), at(1), 0.7}));
}

TEST(RunContext, ProgressNeitherFallsBackNorOvershoots) {
  caller host;
  const root_context root(host.hooks());
  {
    const temporary_stage stage(root, 0.5, 4);
    // Half of the share of 0.5 gives 0.25. Going back to 1 step leaves it there, and 9 of 4 steps
    // end at 0.5.
    for (unsigned done : {2, 1, 9}) {
      stage.set_done(done);
      root.check_interruption();
    }
  }
  // A loop of no steps must not divide by zero: advancing it leaves the progress at 0.5.
  const run_context without_steps = root.stage_context_steps(0.75, 0);
  without_steps.advance();
  root.check_interruption();
  without_steps.complete();
  root.stage_context_steps(0.75, 1).complete();
  EXPECT_THAT(host.progress, is_near({0.25, 0.25, 0.5, 0.5, 0.75, 1}));
}

TEST(RunContext, AWindowThatIsNoNumberGivesProgressThatIsNone) {
  caller host;
  run_status status;
  // Clamping can turn NaN into a valid bound, depending on the order of comparison, and that would
  // hide the bad window from the caller.
  const root_context root(status, host.hooks(), stage_weights, {.start = 0, .width = std::nan("")});
  root.check_interruption();
  root.complete();
  ASSERT_EQ(host.progress.size(), 2u);
  EXPECT_TRUE(std::isnan(host.progress[0]) && std::isnan(host.progress[1]));
}

TEST(RunContext, TheFirstErrorWinsAndTakesTheTextsFromTheFirstWarningWithoutAllocating) {
  const root_context root;
  root.raise_warning(tet_warnings::nodes_limit_reached);
  root.raise_warning(warnings::poor_quality);
  EXPECT_STREQ(root.status().error_msg, "Nodes limit reached.\nFile = delaunay_th4, line = 663.\n");
  EXPECT_FALSE(root.stopped());
  {
    // Running out of memory is itself an error to report, so recording one must work when no
    // request succeeds. The second error changes nothing.
    const failing_heap heap(0);
    root.raise_error(errors::bad_settings);
    root.raise_error(errors::bad_data);
  }
  EXPECT_EQ(root.status().error_code, errors::bad_settings.code);
  EXPECT_EQ(root.status().warning_code, tet_warnings::nodes_limit_reached.code);
  EXPECT_STREQ(root.status().error_name, "MODE ERROR");
}

TEST(RunContext, AfterAnErrorNoWarningIsTakenAndTheCallerIsNotAsked) {
  caller host;
  const root_context root(host.hooks());
  // The empty list of progress at the end proves that the check answered from the status without
  // calling the hook.
  root.raise_error(errors::bad_data);
  root.raise_warning(warnings::poor_quality);
  EXPECT_TRUE(root.check_interruption());
  EXPECT_EQ(root.status().warning_code, 0);
  EXPECT_TRUE(host.progress.empty());
}

TEST(RunContext, AnInterruptionReplacesAWarningAndLasts) {
  caller host{.wants_to_stop = true};
  const root_context root(host.hooks());
  root.raise_warning(tet_warnings::nodes_limit_reached);
  root.complete_stage(0);
  EXPECT_FALSE(root.stopped()) << "the answer to a mere report does not count";

  EXPECT_TRUE(root.check_interruption());
  host.wants_to_stop = false;
  // The caller would now go on, but is not asked again: the count stays at one report and one
  // check.
  EXPECT_TRUE(root.check_interruption());
  EXPECT_EQ(host.progress.size(), 2u);
  EXPECT_EQ(root.status().warning_code, interruption_code);
  EXPECT_STREQ(root.status().error_name, "INTERRUPTION RAISED");
  EXPECT_STREQ(root.status().error_msg, "");
}

TEST(RunContext, AnEmbeddedMesherRecordsApartAndCanBeKeptQuiet) {
  caller host;
  run_status inner_status;
  const root_context root(host.hooks());
  // Silencing the inner context leaves the root's display on, and the inner error stays out of the
  // root's status.
  const run_context inner = root.embedded(inner_status, {}).without_display();
  inner.display(0, "unheard");
  inner.raise_error(tet_errors::aligned_nodes);
  root.display_printf(2, " faces: %d", 12);
  EXPECT_EQ(host.texts, "2 faces: 12");
  EXPECT_EQ(inner_status.error_code, tet_errors::aligned_nodes.code);
  EXPECT_FALSE(root.stopped());
}

}  // namespace
}  // namespace quor::brickwork
