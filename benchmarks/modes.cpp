// Times whole runs with the default settings. A run that fails ends the program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "inputs.hpp"

namespace quor::brickwork {
namespace {

void time_runs(benchmark::State& state, unsigned mode, mesher::data_type (*make_input)(int)) {
  // Built once, outside the timed loop.
  const mesher::data_type input = make_input(static_cast<int>(state.range(0)));
  const mesher timed({.mode = mode});
  mesher::data_type data;
  while (state.KeepRunning()) {
    // Sharing the arrays keeps this step cheap within the timed loop. A run does not write into
    // shared arrays, so each iteration starts from the same input.
    data.shallow_copy(input);
    timed.run(data);
    if (data.error_raised() || data.elements_count == 0) {
      std::fprintf(stderr, "No mesh. %s: %s\n", data.error_name, data.error_msg);
      std::abort();
    }
  }
  state.counters["elements"] = data.elements_count;
  // The library multiplies the value by the iterations and divides by the time: 1000 elements in
  // 10 iterations over 2 seconds give 5000 per second.
  state.counters["speed"] = {1.0 * data.elements_count, benchmark::Counter::kIsIterationInvariantRate};
  state.counters["hex_volume_%"] = 100 * data.volume_hexes / data.volume;
  state.counters["Qmin"] = data.Qmin;
}

// The mode has to suit the input: 0 needs a closed surface, 1 a volume mesh in `connectM`, and 2
// can do with isolated nodes alone.
void fill(benchmark::State& state, mesher::data_type (*make_input)(int)) { time_runs(state, 0, make_input); }
void regularise(benchmark::State& state, mesher::data_type (*make_input)(int)) { time_runs(state, 1, make_input); }
void tetrahedra(benchmark::State& state, mesher::data_type (*make_input)(int)) { time_runs(state, 2, make_input); }

// CI runs the cases of size 16.
BENCHMARK_CAPTURE(fill, cube, cube)->Arg(16)->Arg(40)->Arg(100);
BENCHMARK_CAPTURE(fill, housing, housing)->Arg(16)->Arg(32)->Arg(48);
BENCHMARK_CAPTURE(regularise, shaken_block, shaken_block)->Arg(16)->Arg(32);
BENCHMARK_CAPTURE(tetrahedra, cloud, cloud)->Arg(16)->Arg(40)->Arg(70);

}  // namespace
}  // namespace quor::brickwork
