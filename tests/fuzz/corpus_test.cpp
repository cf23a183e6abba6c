/*
 * Replays the stored fuzz inputs as ordinary tests, through the same target functions that the
 * fuzzer calls, with one corpus folder for each target.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/targets.hpp"

namespace quor::brickwork {
namespace {

void replay(const char* folder, testing::AssertionResult (&target)(byte_span)) {
  const std::filesystem::path corpus = std::filesystem::path(FUZZ_CORPUS) / folder;
  // An empty folder would give the loop nothing to do, and the test would pass without trying
  // anything.
  ASSERT_FALSE(std::filesystem::is_empty(corpus));
  for (const std::filesystem::path& file : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    EXPECT_TRUE(target(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}))) << file;
  }
}

TEST(Corpus, EveryFileLoadsOrIsRefused) { replay("load", fuzz_load); }
TEST(Corpus, EveryRunGivesAValidMeshOrAnError) { replay("run", fuzz_run); }

}  // namespace
}  // namespace quor::brickwork
