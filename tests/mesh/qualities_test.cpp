/*
 * Checks which stored qualities a sweep refreshes, using one valid element, one inverted element
 * outside and one freed slot. Each starts with a stale value, so an untouched entry can be told
 * from one measured or set to 0.
 */
#include "mesh/qualities.hpp"

#include <gmock/gmock.h>

#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {
namespace {

using testing::ElementsAre;

TEST(StoreQualities, SweepsMeasureOnlyTheChosenElements) {
  tet_mesh mesh;
  ASSERT_TRUE(mesh.load_nodes(std::vector<vec3>{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}));
  const tet valid{0, 1, 2, 3}, inverted{1, 0, 2, 3};
  const double quality = shape_quality(mesh.points(), valid), negative = shape_quality(mesh.points(), inverted);
  constexpr double stale = 0.01;
  const auto stored = [&] { return std::vector(mesh.qualities().begin(), mesh.qualities().end()); };
  mesh.add_element(valid, 0, stale);
  const element_id outside = mesh.add_element(inverted, outside_tag, stale);
  mesh.free_element(mesh.add_element(inverted, 0, stale));

  EXPECT_EQ(min_quality(mesh, id_list{outside}), negative);
  EXPECT_THAT(stored(), ElementsAre(stale, negative, stale));
  EXPECT_EQ(update_qualities(mesh, measured_elements::inside), quality);
  EXPECT_THAT(stored(), ElementsAre(quality, 0, 0));
  EXPECT_EQ(update_qualities(mesh, measured_elements::live), negative);
  EXPECT_THAT(stored(), ElementsAre(quality, negative, 0));
  // The valid tetrahedron gives 2 * 1 * 1 = 2, six times its volume. The inverted one outside
  // would add -2 and cancel it, so it must not count.
  EXPECT_EQ(volume6(mesh), 2);
}

}  // namespace
}  // namespace quor::brickwork
