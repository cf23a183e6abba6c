// Runs of every mode, disturbed at points all along their way.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "core/diagnostics.hpp"
#include "gridkit/conversions.hpp"
#include "support/failing_heap.hpp"
#include "support/records.hpp"

namespace quor::brickwork {
namespace {

using data_type = mesher::data_type;

// One way to run the mesher. The name becomes part of the test's name, so it must be unique and
// free of blanks.
struct job {
  const char* name;
  mesher::settings_type settings;
  data_type (*make)();
};

// Leaves out the last face, so the surface has a hole. The job that uses it sets strictness to 0,
// and its undisturbed run has to end without an error.
data_type open_cube() {
  data_type data = cube_record(2);
  data.connectB.resize(4, data.connectB.cols() - 1);
  return data;
}

data_type shaken_wedges() { return mesh_record(make_block(shape::W6, 2, 0.2)); }

// Eight triangles around the origin and a prescribed node inside: its coordinates add up to 0.6,
// and the faces lie where the sum of their absolute values is 1.
data_type octahedron() {
  data_type data;
  data.pos = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0.1, 0.2, 0.3}};
  data.connectB = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {1, 0, 5}, {2, 1, 5}, {3, 2, 5}, {0, 3, 5}};
  data.isolated_nodes = {6};
  return data;
}

const job jobs[] = {
    {"Layers", {}, [] { return ball_record(2); }},
    {"Closing", {.strictness = 0}, open_cube},
    {"GivenMesh", {.mode = 1}, shaken_wedges},
    {"Tetrahedra", {.mode = 2}, octahedron},
};

/// Calls `disturbed_at` with 0, 1, 2, and ever wider steps, until it tells that the run ended before that point.
void sweep(auto disturbed_at) {
  std::size_t point = 0;
  // Every point up to 30 is tried, then every second one up to 60, then every third, which keeps
  // long runs affordable. The first failure ends the sweep, since later points would mostly repeat
  // it.
  for (; !testing::Test::HasFailure(); point += 1 + point / 30) {
    SCOPED_TRACE(point);
    if (!disturbed_at(point)) break;
  }
  // If the run ends before point 0 is reached, nothing was disturbed and the test would prove
  // nothing.
  EXPECT_GT(point, 0U);
}

/// Handlers that let so many calls pass.
struct fuse {
  std::size_t patience, calls = 0;

  // Compares the count before this call: with a patience of 2 the calls 0 and 1 pass and the third
  // burns. It is static and takes a plain pointer because the handlers are captureless lambdas
  // that get the fuse through pass_thru.
  static bool burn(void* self) { return static_cast<fuse*>(self)->calls++ >= static_cast<fuse*>(self)->patience; }
  static void burn_and_throw(void* self) {
    if (burn(self)) throw std::runtime_error("the host has gone");
  }
  // True only if a call was refused; a run that makes exactly as many calls as allowed was not
  // disturbed.
  bool has_blown() const { return calls > patience; }
};

class DisturbedRun : public testing::TestWithParam<job> {
protected:
  void SetUp() override {
    // The reference run comes first, before a test body sets any handler. If it fails, the
    // comparisons mean nothing, so the test stops here.
    mesher(settings).run(undisturbed);
    ASSERT_EQ(undisturbed.error_code, 0);
    ASSERT_FALSE(undisturbed.connectM.empty());
  }

  // Compares coordinates exactly, without a tolerance, so the same input must give the same mesh
  // in each run.
  bool is_undisturbed(const data_type& data) const {
    return data.error_code == 0 && data.pos == undisturbed.pos && data.connectM == undisturbed.connectM;
  }

  /// The caller still has its nodes or, where it gave a mesh, a mesh of the same body.
  testing::AssertionResult holds_input(const data_type& data) const {
    // With a given mesh the nodes may have moved, so the mesh is judged by its validity and its
    // volume instead of by comparison.
    if (settings.mode == 1)
      return is_valid_mesh(gridkit::to_points(data.pos), gridkit::to_records<element>(data.connectM), {.volume = 8});
    // A run may append nodes and faces of its own, so only the leading columns, those that the
    // caller gave, are compared.
    return testing::AssertionResult(data.pos.sub_matrix(0, 0, 3, given.pos.cols()) == given.pos &&
                                    data.connectB.sub_matrix(0, 0, given.connectB.rows(), given.connectB.cols()) ==
                                        given.connectB);
  }

  /// A run on the given record in which the handlers let `handlers.patience` calls pass.
  data_type run_with(fuse& handlers) {
    data_type data = given;
    // The fuse belongs to the caller and has to outlive the run. Settings keep only its address,
    // which the next call replaces.
    settings.pass_thru = &handlers;
    mesher(settings).run(data);
    return data;
  }

  mesher::settings_type settings = GetParam().settings;
  const data_type given = GetParam().make();
  // Must stay below given, from which it is copied: members are initialised in the order of their
  // declaration.
  data_type undisturbed = given;
};

TEST_P(DisturbedRun, ReportsMemoryThatRunsOut) {
  for (const auto how_long : {failing_heap::once, failing_heap::for_good})
    sweep([&](std::size_t granted) {
      data_type data = given;
      bool has_failed = false;
      {
        const failing_heap heap(granted, how_long);
        mesher(settings).run(data);
        has_failed = heap.has_failed();
      }
      // The first triangulation does without the room that it reserves when that is refused, and then gives what an
      // undisturbed run gives. Any other outcome of a refusal is -199.
      const bool recovered = how_long == failing_heap::once && is_undisturbed(data);
      EXPECT_TRUE(has_failed ? data.error_code == -199 || recovered : is_undisturbed(data)) << data.error_code;
      EXPECT_TRUE(holds_input(data));
      return has_failed;
    });
}

TEST_P(DisturbedRun, ReportsAnInterruptionUnlessItHasFinished) {
  settings.interrupt_hdl = [](void* self, double) { return fuse::burn(self); };
  sweep([&](std::size_t patience) {
    fuse handlers{patience};
    const data_type data = run_with(handlers);
    // With a patience of 0 the very first question is answered with a stop, so finishing is no
    // excuse. Later a stop may come when the result is already complete, and then the whole result
    // must be there.
    EXPECT_TRUE(data.warning_code == interruption_code || (patience > 0 && is_undisturbed(data)));
    EXPECT_TRUE(holds_input(data));
    return handlers.has_blown();
  });
}

TEST_P(DisturbedRun, ReportsAnExceptionFromEitherHandler) {
  // Both handlers burn the same fuse, so the sweep reaches their calls in the order in which the
  // run makes them, whichever handler it is.
  settings.display_hdl = [](void* self, unsigned, const char*) { fuse::burn_and_throw(self); };
  settings.interrupt_hdl = [](void* self, double) {
    fuse::burn_and_throw(self);
    return false;
  };
  sweep([&](std::size_t patience) {
    fuse handlers{patience};
    const data_type data = run_with(handlers);
    // The exception must not leave the run, or it would end the test here; it has to come back as
    // an error code.
    EXPECT_EQ(data.error_code, handlers.has_blown() ? errors::unexpected_exception.code : 0);
    EXPECT_TRUE(holds_input(data));
    return handlers.has_blown();
  });
}

TEST_P(DisturbedRun, IsNotDisturbedByOtherThreadsOnTheSameArrays) {
  data_type source = given, records[4];
  std::vector<std::thread> threads;
  // All sharing is done before the first thread starts. From then on each thread has a record of
  // its own, but the arrays behind the records are the same.
  for (data_type& data : records) data.shallow_copy(source);
  for (data_type& data : records) threads.emplace_back([&] { mesher(settings).run(data); });
  for (std::thread& thread : threads) thread.join();
  for (const data_type& data : records) EXPECT_TRUE(is_undisturbed(data));
  // The runs must not write into the shared arrays, so the source still equals the copy that never
  // took part.
  EXPECT_EQ(source.pos, given.pos);
  EXPECT_EQ(source.connectB, given.connectB);
  EXPECT_EQ(source.connectM, given.connectM);
}

INSTANTIATE_TEST_SUITE_P(, DisturbedRun, testing::ValuesIn(jobs), [](const auto& c) { return c.param.name; });

}  // namespace
}  // namespace quor::brickwork
