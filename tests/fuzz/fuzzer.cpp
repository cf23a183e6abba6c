// The entry point of libFuzzer, built once for each FUZZ_TARGET.
#include <cstdlib>
#include <iostream>

#include "fuzz/targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (const testing::AssertionResult sound = quor::brickwork::FUZZ_TARGET({bytes, size}); !sound) {
    std::cerr << "Unsound: " << sound.message() << '\n';
    std::abort();
  }
  return 0;
}
