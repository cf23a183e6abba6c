/*
 * Feeds the mesher surfaces and settings that make no sense and checks how each run ends. Each
 * case takes a fresh cube, spoils it through a small function and runs it. Input that bounds no
 * body must give its own error code and no elements, while harmless nonsense must still give a
 * valid mesh within the walls of the unspoilt cube. The last test asks for far too many nodes,
 * with and without a limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/records.hpp"

namespace quor::brickwork {
namespace {

using data_type = mesher::data_type;

constexpr double infinity = std::numeric_limits<double>::infinity();

void move_nodes(data_type& data, auto motion) {
  for (node_id node = 0; node < data.pos.cols(); ++node) {
    // All three coordinates are read before any is written, so a motion may mix them, as the flat
    // case does.
    const vec3 p = motion(vec3{data.pos(0, node), data.pos(1, node), data.pos(2, node)});
    std::ranges::copy(std::array{p.x, p.y, p.z}, data.pos.col(node).begin());
  }
}

void add_shifted_copy(data_type& data, const vec3& shift) {
  // The loops below append to the record, so they read from a copy that does not grow.
  const data_type copy = data;
  const node_id first = copy.pos.cols();
  for (node_id node = 0; node < first; ++node)
    data.pos.push_back({copy.pos(0, node) + shift.x, copy.pos(1, node) + shift.y, copy.pos(2, node) + shift.z});
  for (face_id f = 0; f < copy.connectB.cols(); ++f) {
    const auto quad = copy.connectB.col(f);
    // Shifts all four ids, so it suits quadrilaterals only: a no_id in the last place would not
    // stay one.
    data.connectB.push_back({first + quad[0], first + quad[1], first + quad[2], first + quad[3]});
  }
}

void add_hard_node(data_type& data, const vec3& p) {
  // The id has to be taken before the node is added, while the number of columns is still the
  // index of the next one.
  data.isolated_nodes.push_back(data.pos.cols());
  data.pos.push_back({p.x, p.y, p.z});
}

TEST(HostileInput, ASurfaceThatBoundsNoBodyIsRefusedWithItsReason) {
  // Volumes go with the cube of the scale: 1e-200 leads to 1e-600, which a double rounds to zero,
  // and 1e200 leads to infinity. Both are refused with the code of the flat surface although every
  // coordinate is finite.
  const struct {
    const char* name;
    void (*spoil)(data_type&);
    int code;
  } cases[] = {
      {"NaN", [](data_type& d) { d.pos(1, 4) = std::nan(""); }, -102},
      {"infinite", [](data_type& d) { d.pos(2, 0) = -infinity; }, -102},
      {"flat", [](data_type& d) { move_nodes(d, [](vec3 p) {
                                    // The shear keeps the layers apart in the plane: nodes with
                                    // the same x at z = 0 and z = 1 land 4 apart instead of on
                                    // each other. So the missing volume is at fault, -108, and not
                                    // coinciding nodes, -104.
                                    return vec3{p.x + 4 * p.z, p.y, 0};
                                  }); }, -108},
      {"volume underflows", [](data_type& d) { move_nodes(d, [](vec3 p) { return 1e-200 * p; }); }, -108},
      {"volume overflows", [](data_type& d) { move_nodes(d, [](vec3 p) { return 1e200 * p; }); }, -108},
      {"unmerged nodes",
       [](data_type& d) {
         add_shifted_copy(d, {2, 0, 0});
       },
       -104},
      {"node on a wall",
       [](data_type& d) {
         add_hard_node(d, {0.3, 0.6, 0});
       },
       -104},
      {"crossing walls",
       [](data_type& d) {
         add_shifted_copy(d, {1.1, 0.3, 0.7});
       },
       -105},
      {"bow tie", [](data_type& d) { std::swap(d.connectB(1, 0), d.connectB(2, 0)); }, -105},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    data_type data = cube_record(2);
    c.spoil(data);
    // Taken after the spoiling, because the run must give back what it was handed, nonsense
    // included.
    const data_type given = data;
    mesher().run(data);
    EXPECT_EQ(data.error_code, c.code);
    EXPECT_TRUE(data.connectM.empty());
    // Only the number of nodes is compared: a NaN does not equal itself, so comparing the
    // coordinates would fail in the first case.
    EXPECT_EQ(data.pos.cols(), given.pos.cols());
    EXPECT_EQ(data.connectB, given.connectB);
  }
}

TEST(HostileInput, HarmlessNonsenseStillGetsAMesh) {
  const struct {
    const char* name;
    mesher::settings_type settings;
    // Does nothing by default, so that a case may change the settings alone.
    void (*spoil)(data_type&) = [](data_type&) {};
  } cases[] = {
      {"collapsed faces",
       {},
       [](data_type& d) {
         // Two pairs of equal corners leave a face without area, just the edge from 0 to 1.
         d.connectB.push_back({0, 1, 1, 0});
       }},
      {"face twice", {}, [](data_type& d) { d.connectB.push_back(cube_record(2).connectB.col(0)); }},
      {"face reversed", {}, [](data_type& d) { std::ranges::reverse(d.connectB.col(0)); }},
      {"NaN sizes", {}, [](data_type& d) { d.metrics.resize(d.pos.cols(), std::nan("")); }},
      {"infinite sizes", {}, [](data_type& d) { d.metrics.resize(d.pos.cols(), infinity); }},
      {"too many sizes", {}, [](data_type& d) { d.metrics.resize(500, 1); }},
      {"NaN weight", {.optim_weight = std::nan("")}},
      {"NaN target", {.target_metric = std::nan("")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    data_type data = cube_record(2);
    c.spoil(data);
    mesher(c.settings).run(data);
    // The promise comes from a fresh cube, since the spoilt record may hold doubled, reversed or
    // collapsed faces.
    EXPECT_TRUE(is_valid_result(data, promise_of_walls(cube_record(2))));
  }
}

TEST(HostileInput, SizesFarTooFineEndAtTheNodesLimitOrForLackOfMemory) {
  data_type limited = cube_record(3);
  // A size of 1e-4 asks for about ten thousand nodes along a unit of length, far more than can be
  // stored for a volume.
  limited.metrics.resize(limited.pos.cols(), 1e-4);
  data_type unlimited = limited;
  mesher({.nodes_limit = 80}).run(limited);
  EXPECT_TRUE(is_valid_result(limited, promise_of_walls(limited)));
  // Reaching the limit is a warning and the mesh is still valid, whereas running out of memory
  // below is an error.
  EXPECT_EQ(limited.warning_code, -11);
  mesher().run(unlimited);
  EXPECT_EQ(unlimited.error_code, -199);
}

}  // namespace
}  // namespace quor::brickwork
