/*
 * Fills the figures of a record by hand, without a run, and compares the text that print_info
 * hands out piece by piece. The first test fixes the full layout to the character; the second
 * covers what is dropped or replaced when figures are empty, infinite or overruled by an error.
 */
#include <gmock/gmock.h>

#include <cfloat>
#include <string>
#include <utility>

#include <quor/brickwork/mesher.hpp>

#include "core/diagnostics.hpp"

namespace quor::brickwork {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

std::string printed(const mesher::data_type& data) {
  // Static, because a lambda that is passed as a plain function pointer cannot capture. The
  // exchange on return empties it, so that the next call starts with no text.
  static std::string text;
  data.print_info([](void*, unsigned, const char* piece) { text += piece; });
  return std::exchange(text, {});
}

TEST(Summary, ShowsTheFiguresTheWarningAndTheHistogramsWithHits) {
  mesher::data_type data;
  // Assigns only the base part of the record. The shares follow from it: 6 of 8 elements are
  // hexes, 75 %, with 2 of the volume of 3, 66.67 %; the speed 8 / 3 shows as 2.67.
  data.run_figures::operator=({.elements_count = 8,
                               .hexes_count = 6,
                               .tets_count = 2,
                               .used_nodes_count = 30,
                               .hard_nodes_in = 1,
                               .hard_edges_in = 2,
                               .hard_faces_in = 3,
                               .hard_nodes_total = 4,
                               .hard_edges_total = 5,
                               .hard_faces_total = 6,
                               .volume = 3,
                               .volume_hexes = 2,
                               .volume_tets = 1,
                               .Qmin = 0.005,
                               .subdomains_count = 1,
                               .init_time = 0.5,
                               .mesh_time = 1,
                               .optim_time = 1.5,
                               .total_time = 3,
                               .speed = 8.0 / 3});
  data.missing_faces = {3, 4};
  raise_warning(data, warnings::poor_quality);
  // Four boundaries make three bins, and the outer two, at plus and minus DBL_MAX, print as INF.
  // Of the values, 1 falls in bin 1, and 2 and 6 in bin 2, with a mean of 9 / 3 = 3.
  data.histo_QH.reinit(std::array{-DBL_MAX, 0.0, 1.5, DBL_MAX});
  data.histo_QH.process(std::array{1.0, 2.0, 6.0});

  EXPECT_EQ(printed(data), R"(****************************************
*        QUOR Brickwork (4.8.0.0)      *
****************************************
Hard nodes      : 4 (1 in)
Hard edges      : 5 (2 in)
Hard faces      : 6 (3 in)
Nodes           : 30
Elements        : 8
  Hexes         : 6 (75.00 %, 66.67 %)
  Wedges        : 0 (0.00 %, 0.00 %)
  Pyramids      : 0 (0.00 %, 0.00 %)
  Tets          : 2 (25.00 %, 33.33 %)
Missing faces   : 2
Subdomains      : 1
Volume          : 3.000000E+00
Qmin            : 5.000000E-03
Init time       : 0.50
Mesh time       : 1.00
Optim time      : 1.50
Total time      : 3.00 s (2.67 e/s)
)"
                           "Warning: -17 (SHAPE QUALITY WARNING).\n \nFile = delaunay_h8, line = 191.\n\n"
                           "\n************ HISTOGRAM QH ************\n"
                           "Total number of bins     :            3 \n"
                           "Total number of counts   :            3 \n"
                           "Number of larger values  :            0 \n"
                           "Number of smaller values :            0 \n"
                           R"(V max                    : 6.000000E+00
V mean                   : 3.000000E+00
V min                    : 1.000000E+00

Bin number       -- Bin boundaries --          Hits

    2            1.50            +INF             2
    1            0.00            1.50             1
    0            -INF            0.00             0
)");
}

TEST(Summary, LeavesOutWhatHasNoMeaning) {
  mesher::data_type data;
  // A null callback must be accepted and do nothing.
  data.print_info(nullptr);
  EXPECT_THAT(printed(data), Not(HasSubstr("Hexes")));

  // A volume alone brings the element lines back, but with no elements to divide by they show a
  // bare count without shares.
  data.volume = 1;
  data.speed = DBL_MAX;
  data.histo_QS.process(0.5);
  raise_warning(data, warnings::poor_quality);
  raise_error(data, errors::bad_data);
  EXPECT_THAT(printed(data), HasSubstr("  Hexes         : 0\n"));
  // The text must end with the error: neither the warning raised before it nor the histogram,
  // though it has a hit, may follow.
  EXPECT_THAT(printed(data), EndsWith(" s (INF e/s)\nError: -102 (DATA ERROR).\n \nFile = mesher_h8, line = 125.\n\n"));
}

}  // namespace
}  // namespace quor::brickwork
