// Builds the surface of a flanged pipe elbow, meshes it, prints the summary and saves the record.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include <quor/brickwork/mesher.hpp>

#include "grid_surface.hpp"

using quor::brickwork::mesher;

namespace {

// ---- The part, in millimetres. Its surface is ruled by a grid that runs outwards, around and along the pipe.

constexpr double bore_radius = 20, bend_radius = 70, step = 4;
constexpr int steps_around = 44, wall_steps = 3, flange_steps = 6, flange_length = 3, leg_length = 8, bend_length = 26;
constexpr int pipe_length = 2 * leg_length + bend_length;

// With 42 cells along the pipe, the flanges take cells 0 to 2 and 39 to 41, each 6 cells thick
// instead of 3. The bore needs no test, because the grid starts at its radius.
bool is_solid(const grid_point& cell) {
  const auto [out, around, along] = cell;
  const bool in_flange = along < flange_length || along >= pipe_length - flange_length;
  return out < (in_flange ? flange_steps : wall_steps);
}

std::array<double, 3> position(const grid_point& p) {
  const auto [out, around, along] = p;
  const double radius = bore_radius + step * out, turn = 2 * std::numbers::pi * around / steps_around;
  // The steps spent in the bend. `straight` is what remains: -32 at the start (along = 0), 0
  // throughout the bend, and 32 at the far end (along = 42), where the bend has reached a right
  // angle.
  const int in_bend = std::clamp(along - leg_length, 0, bend_length);
  const double bend = std::numbers::pi / 2 * in_bend / bend_length, straight = step * (along - leg_length - in_bend);
  const double reach = bend_radius + radius * std::cos(turn);
  return {reach * std::cos(bend) - straight * std::sin(bend), reach * std::sin(bend) + straight * std::cos(bend),
          radius * std::sin(turn)};
}

// ---- The handlers

/// Returning true would stop the run.
bool note_progress(void* pass_thru, double progress) {
  *static_cast<double*>(pass_thru) = progress;
  return false;
}

// Reads the double that note_progress writes, so `pass_thru` must point to one.
void show_step(void* pass_thru, unsigned level, const char* text) {
  if (level <= 1) std::printf("[%3.0f%%] %s", 100 * *static_cast<const double*>(pass_thru), text);
}

// print_info hands over a null `pass_thru`, which show_step would dereference; this handler
// ignores it.
void print(void* /*pass_thru*/, unsigned /*level*/, const char* text) { std::fputs(text, stdout); }

}  // namespace

int main() {
  // The grid must be as thick as the flanges. The ring joins step 44 to step 0, so the seam shares
  // its nodes and gets no inner walls.
  mesher::data_type data = grid_surface({.cells = {flange_steps, steps_around, pipe_length},
                                         .is_solid = is_solid,
                                         .position = position,
                                         .is_ring = true});

  // Starts at 0 because a text may arrive before the first progress report.
  double progress = 0;
  mesher elbow_mesher;
  elbow_mesher.settings.display_hdl = show_step;
  elbow_mesher.settings.interrupt_hdl = note_progress;
  elbow_mesher.settings.pass_thru = &progress;
  elbow_mesher.run(data);

  // Comes before the error check, so that a failed run is summarised too.
  data.print_info(print);
  if (data.error_raised()) return EXIT_FAILURE;
  if (!data.save("elbow.txt")) {
    std::fputs("Cannot write elbow.txt.\n", stderr);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
