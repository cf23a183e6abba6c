#pragma once

#include <quor/brickwork/mesher.hpp>

#include "fuzz/targets.hpp"

namespace quor::brickwork {

struct run_case {
  mesher::settings_type settings;
  mesher::data_type data;
  bool intact = true;  ///< Nothing was done to the input that could excuse an error.
};

/// Twelve bytes choose a block of at most 27 cells and the settings, and each five that follow make one edit. Missing
/// bytes read as 0. The corpus is written in this code: give new meanings only to values that have none.
run_case decode_run_case(byte_span bytes);

}  // namespace quor::brickwork
