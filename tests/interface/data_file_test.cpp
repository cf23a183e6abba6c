/*
 * Checks the text format in which a record is stored, in both directions. Some tests go through
 * save and load with a real file, others through write_data and read_text with strings alone.
 * Return codes carry most of the verdicts: a load gives the length of the last list, or a negative
 * code for what could not be read. The tests on scarce memory repeat one operation with ever more
 * allocations granted, so that each allocation in it gets refused once.
 */
#include "interface/data_file.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <locale>
#include <random>
#include <sstream>
#include <string>

#include "interface/sample_record.hpp"
#include "support/failing_heap.hpp"

namespace quor::brickwork {
namespace {

using data_type = mesher::data_type;
using testing::ElementsAre;

int read_text(const std::string& text, data_type& data) {
  std::istringstream in(text);
  return read_data(in, text.size(), data);
}

class DataFile : public testing::Test {
protected:
  // Runs even when an ASSERT leaves a test early, so a foreign global locale cannot leak into the
  // next test. Removing a path where no file was written is not an error.
  ~DataFile() override {
    std::locale::global(std::locale::classic());
    std::filesystem::remove(path);
  }

  /// Refuses the first allocation of `attempt` on a fresh sample record, then the second, and so on until it needs no
  /// more than are granted. Each refused attempt must tell.
  static void expect_each_refusal_told(auto attempt_tells_refusal) {
    std::size_t granted = 0;
    // There is no upper bound: the loop ends at the first attempt that meets no refusal.
    for (;; ++granted) {
      data_type data = sample_record();
      bool has_failed = false, told = false;
      {
        // Built after the record, so that the record's own allocations are not counted, and gone
        // at the end of this block, before the expectation below may need memory for its message.
        const failing_heap heap(granted, failing_heap::once);
        told = attempt_tells_refusal(data);
        has_failed = heap.has_failed();
      }
      if (!has_failed) break;
      EXPECT_TRUE(told) << granted;
    }
    // An attempt that allocates nothing would leave the loop at once with nothing tested.
    EXPECT_GT(granted, 0U);
  }

  // The fixture is built anew for each test, so each one starts with a fresh name. The test of
  // unreadable files relies on no file being there.
  const std::string path = testing::TempDir() + "brickwork_" + std::to_string(std::random_device()()) + ".txt";
};

TEST_F(DataFile, HasAFixedLayout) {
  data_type data;
  data.pos = {{0, 1.5, -2}};
  // A triangle takes a column of four with no_id in the last place, which is written as
  // 4294967295.
  data.connectB = {{0, 1, 2, no_id}};
  // Seven values are one more than a line of six holds, so the seventh must go to a second line.
  // The twenty colours below fill their line exactly, and the break still comes before the closing
  // bracket.
  data.metrics = dense1D<double>(7, 1.0);
  data.colors = dense1D<unsigned>(20, 3);
  data.total_time = 1.0 / 3;
  std::ostringstream out;
  write_data(data, 1, out);

  // The dots of the dates and times stand for any character, so only the widths of those fields
  // are fixed. The version is spelled out and has to follow the one that is written.
  EXPECT_THAT(out.str(), testing::ContainsRegex("^QUOR Brickwork\\(R\\)\nVERSION : 4.8.0.0\nBUILD   : ... .. ....\n"
                                                "RUN     : ... ... .. ..:..:.. ....\n\n\\*\\*\\*"));
  // Empty arrays keep their sections. An empty matrix reads 0 x 0[ ] with a blank between the
  // brackets, an empty list 0[] without one.
  EXPECT_THAT(out.str(), testing::EndsWith("Total time      : 0.333333 s (0 e/s)\n"
                                           "\nDATA\n"
                                           "\npos\n1 x 3[ \n     0.0e+00 1.5e+00 -2.0e+00 ]\n"
                                           "\nconnectB\n1 x 4[ \n     0 1 2 4294967295 ]\n"
                                           "\nconnectE\n0 x 0[ ]\n"
                                           "\nisolated_nodes\n0[]\n"
                                           "\nbackground_mesh\n0 x 0[ ]\n"
                                           "\nmetrics\n7[1.0e+00 1.0e+00 1.0e+00 1.0e+00 1.0e+00 1.0e+00 \n1.0e+00 ]\n"
                                           "\nconnectM\n0 x 0[ ]\n"
                                           "\ncolors\n20[3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 \n]\n"));
}

TEST_F(DataFile, GivesBackTheInputsExactlyWhateverTheGlobalLocale) {
  // With these rules 1.5 would be written as 1,5 and 1000 as 1.000, neither of which reads back as
  // the same number under the classic locale.
  struct decimal_comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // The locale takes ownership of the facet and deletes it with its last copy, so there is no
  // delete here.
  const std::locale foreign(std::locale::classic(), new decimal_comma);
  const data_type saved = sample_record();
  // The writer and the reader work under different locales in each round. Under the same one, both
  // could use the comma and the mistake would cancel out.
  for (bool foreign_writer : {true, false}) {
    std::locale::global(foreign_writer ? foreign : std::locale::classic());
    ASSERT_TRUE(saved.save(path.c_str()));
    std::locale::global(foreign_writer ? std::locale::classic() : foreign);
    data_type loaded = sample_record();
    EXPECT_EQ(loaded.load(path.c_str()), 1) << "the length of the last list";

    const auto inputs = [](const data_type& d) {
      return std::tie(d.pos, d.connectB, d.connectE, d.isolated_nodes, d.background_mesh, d.metrics, d.connectM,
                      d.colors);
    };
    EXPECT_TRUE(inputs(loaded) == inputs(saved));
    // The format has no section for soft_nodes. The record had some before the load, and they must
    // not survive among the loaded arrays.
    EXPECT_TRUE(loaded.soft_nodes.empty());
  }
}

TEST_F(DataFile, AFileThatCannotBeWrittenOrReadIsReported) {
  data_type data = sample_record();
  EXPECT_FALSE(data.save((path + "/no/such/folder").c_str()));
  // This Linux device can be opened, but writing to it fails for lack of space. A save must
  // therefore notice errors that come after the opening, including those that show only when
  // buffered text is flushed.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(data.save("/dev/full"));
  }
  EXPECT_EQ(data.load(path.c_str()), -1);
  // A folder exists but has no text to read.
  EXPECT_EQ(data.load(testing::TempDir().c_str()), -1);
  // The record held nodes before, so a failed load empties it rather than leaving the old content.
  EXPECT_TRUE(data.pos.empty());
}

TEST_F(DataFile, MemoryThatRunsOutWhileLoadingIsReported) {
  ASSERT_TRUE(sample_record().save(path.c_str()));
  expect_each_refusal_told([&](data_type& data) { return data.load(path.c_str()) == -199; });
}

TEST_F(DataFile, MemoryThatRunsOutWhileSavingIsAFailedSave) {
  expect_each_refusal_told([&](const data_type& data) { return !data.save(path.c_str()); });
}

TEST_F(DataFile, LooseButReadableTextIsAccepted) {
  data_type data;
  // Accepted here are a remark, line ends with a carriage return, values without brackets, sizes
  // without blanks, -1 for no_id, a list without its length and a number without a leading zero.
  // The result 2 is the length of colors.
  EXPECT_EQ(read_text("a remark\r\npos\r\n 1 x 3 1 2 3\r\nconnectE \n1 x 2[0 1]\nconnectB\n1x3[0 1 -1]\n"
                      "metrics\n[.5]\ncolors\n5 [ 8 9 ]",
                      data),
            2);
  EXPECT_THAT(data.pos.as_vector(), ElementsAre(1, 2, 3));
  EXPECT_TRUE(data.connectE.empty());
  EXPECT_THAT(data.connectB.as_vector(), ElementsAre(0, 1, no_id));
  EXPECT_THAT(data.metrics, ElementsAre(0.5));
  EXPECT_THAT(data.colors, ElementsAre(8, 9));
}

TEST_F(DataFile, AMalformedSectionEndsTheReadingAndLeavesNoHalfMatrix) {
  // The sizes include some that 32 bits cannot hold as a product, 4000000000 x 4, or even as a
  // single number. The entry 4294967296 is one more than the largest 32-bit value, and 1e999 is
  // beyond the range of a double.
  for (const char* section :
       {"connectB\n4000000000 x 4[0 1 2 3]\n", "connectB\n4000000000 x 0[]\n", "connectB\n99999999999999999999 x 3[]\n",
        "connectB\n2 x 3[0 1 2 3]\n", "connectB\n1 x 3[0 one 2]\n", "connectB\n1 x 3[0 1 2", "connectB\n1 x",
        "connectB\n", "connectB\n1 x 3[0 1 4294967296]\n", "colors\n4000000000[1 2]\n", "colors\n2[1 two]\n",
        "colors\n2[1 2", "colors\n2 1 2]\n", "metrics\n1[1e999]\n"}) {
    data_type data;
    EXPECT_EQ(read_text(std::string("pos\n1 x 3[1 2 3]\n") + section, data), -1) << section;
    // What was read before the broken section stays, while the broken matrix has no columns at
    // all, not even those whose entries were complete.
    EXPECT_EQ(data.pos.cols(), 1u);
    EXPECT_EQ(data.connectB.cols(), 0u);
  }
}

TEST_F(DataFile, ReadableNodesAreRequired) {
  data_type data;
  // Six coordinates are announced and three are given. For pos this is -2 instead of the -1 of
  // other sections, and the colours after it are not read.
  EXPECT_EQ(read_text("pos\n2 x 3[1 2 3]\ncolors\n1[4]\n", data), -2);
  EXPECT_TRUE(data.colors.empty());
  // Without any pos section the rest is still read, and the lack of nodes is reported all the
  // same.
  EXPECT_EQ(read_text("colors\n1[4]\n", data), -2);
  EXPECT_THAT(data.colors, ElementsAre(4));
}

}  // namespace
}  // namespace quor::brickwork
