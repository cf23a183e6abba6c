#include "optim/quality_params.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/id_lists.hpp"
#include "kernel/point_locator.hpp"
#include "support/blocks.hpp"

namespace quor::brickwork {
namespace {

/// A block of two cells a side whose nodes all have size 1, over a background of tetrahedra on the same block whose
/// sizes grow along x.
struct graded_background {
  graded_background() {
    load_mesh(background, make_block(shape::T4, 2));
    for (node_id n = 0; n < background.node_count(); ++n) background.set_size(n, 0.2 + 0.8 * background.point(n).x);
    locator.reset({-1, -1, -1}, {3, 3, 3}, all_ids(background.node_count()));
    load_mesh(mesh, make_block(shape::H8, 2));
    for (node_id n = 0; n < mesh.node_count(); ++n) mesh.set_size(n, 1);
  }
  tet_mesh background;
  point_locator locator{background};
  segment_walker walker{locator};
  mixed_mesh mesh;
};

TEST(QualityParams, LengthsComeFromTheBackgroundWhereItHoldsTheEdgeAndFromTheEndSizesElsewhere) {
  graded_background field;
  const node_id a = block_node(2, 0, 1, 1), b = block_node(2, 2, 1, 1);
  const quality_params by_sizes, by_background{.background_lengths = &field.walker};
  EXPECT_DOUBLE_EQ(by_sizes.metric_length(field.mesh, a, b), 2);
  // The integral of dx / (0.2 + 0.8 x) from 0 to 2.
  EXPECT_NEAR(by_background.metric_length(field.mesh, a, b), std::log(9.0) / 0.8, 1e-9);
  EXPECT_LT(by_background.edge_fit(field.mesh, a, b), by_sizes.edge_fit(field.mesh, a, b));

  field.mesh.set_node_position(b, {5, 1, 1});
  EXPECT_DOUBLE_EQ(by_background.metric_length(field.mesh, a, b), 5) << "an end outside the background";
}

}  // namespace
}  // namespace quor::brickwork
