#include "optim/quality_params.hpp"

#include <cmath>

#include "edge_fixtures.hpp"

namespace quor::brickwork {
namespace {

/// A block of two cells a side whose nodes all have size 1, over a background on the same block whose sizes grow
/// along x.
struct graded_background {
  graded_background() { load_mesh(mesh, make_block(shape::H8, 2)); }
  background_block background{2, graded_size};
  segment_walker& walker = background.walker;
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
