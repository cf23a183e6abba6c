// What the fuzzers try, and what the tests replay from the corpus. Either target takes any bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

namespace quor::brickwork {

using byte_span = std::span<const std::uint8_t>;

/// Loads the bytes as a data file. The result is a documented one, and what was read survives saving and loading.
testing::AssertionResult fuzz_load(byte_span bytes);

/// Runs the case that the bytes describe. A run without an error has given a valid mesh that honours its input, and
/// an undamaged input has no error.
testing::AssertionResult fuzz_run(byte_span bytes);

}  // namespace quor::brickwork
