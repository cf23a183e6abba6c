/*
 * Checks the sums of solid angles kept per node and the factors by which operation_criteria judges
 * replacing some elements by others. The expected values are rebuilt by hand from element counts,
 * corner angles and flagged nodes. Nothing is weighed before set_count_weights, and config_value
 * compares a proposal with the elements last given to update_criterion_refs, whereas
 * replacement_gain takes both sides as arguments.
 */
#include "optim/criteria.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/solids.hpp"
#include "support/blocks.hpp"

namespace quor::brickwork {
namespace {

constexpr double pi = std::numbers::pi;
constexpr element cube{0, 1, 2, 3, 4, 5, 6, 7};
using elements = std::vector<element>;

// A regular tetrahedron has corners of 3 acos(1/3) - pi, about 0.551, which is not its nominal
// angle, so it gets a formula of its own.
TEST(CornerAngles, RegularElementsButTheTetrahedronFillTheirNominalAngles) {
  for (const sample_solid& solid : regular_solids()) {
    const shape kind = shape_of(solid.nodes);
    for (unsigned k = 0; k < node_count(solid.nodes); ++k)
      EXPECT_NEAR(corner_solid_angle(solid.points, solid.nodes, k),
                  kind == shape::T4 ? 3 * std::acos(1.0 / 3) - pi : nominal_corner_angle(kind, k), 1e-9);
  }
}

// The ratio is taken against the angles found by rebuild and is turned over when it exceeds one:
// four of eight hexahedra give 4/8, and sixteen give 8/16, both 0.5.
TEST(CornerAngles, TheRatioIsTheSameForTooManyElementsAsForTooFew) {
  const plain_mesh block = make_block(shape::H8, 2, 0.2);
  const id_list centre{block_node(2, 1, 1, 1)};
  corner_angles<element> angles;
  angles.rebuild(block.points, block.elements, std::vector<tag_type>(8, 0));
  EXPECT_NEAR(angles.min_angle_ratio(centre).min, 1, 1e-6);

  const std::span<const element> all = block.elements;
  EXPECT_NEAR(angles.angle_ratios(all.first(4), {}, centre).min, 0.5, 1e-6);
  EXPECT_NEAR(angles.angle_ratios({}, all, centre).min, 0.5, 1e-6);
  EXPECT_NEAR(angles.min_angle_ratio(centre).min, 1, 1e-6) << "a trial commits nothing";

  // Unlike angle_ratios, this call commits: two of eight hexahedra go, and 6/8 remains of the
  // angle that rebuild found.
  angles.update_node_angles(all.first(2), {});
  EXPECT_NEAR(angles.min_angle_ratio(centre).min, 0.75, 1e-6);
}

TEST(CornerAngles, OnlyElementsOfTheDomainCount) {
  const plain_mesh block = make_block(shape::H8, 2);
  corner_angles<element> angles;
  // There are six tags for eight elements, and the last two elements do not count either. Elements
  // 0, 1, 4 and 5 make up the angle at the centre, so taking away the first leaves 3/4.
  angles.rebuild(block.points, block.elements, std::vector<tag_type>{0, 3, outside_tag, freed_tag, 0, 0});
  const std::span<const element> all = block.elements;
  EXPECT_NEAR(angles.angle_ratios(all.first(1), {}, id_list{block_node(2, 1, 1, 1)}).min, 0.75, 1e-6);
}

TEST(Criteria, EverythingIsWorthOneUntilTheyAreSwitchedOn) {
  bit_vector flagged;
  flagged.set(0);
  operation_criteria<element> criteria(flagged);
  criteria.update_criterion_refs(hex_as_tets(cube));
  EXPECT_EQ(criteria.config_value(elements{cube}), 1);
  EXPECT_EQ(criteria.config_count_weight({.hexes = 1}), 1);
  EXPECT_EQ(criteria.replacement_gain(hex_as_tets(cube), elements{cube}), 1);
}

// The cost follows the change in the number of each shape, cut off at four, as weight^(change /
// 4). Six tetrahedra fewer count as four and give 1 / 0.6; one hexahedron more gives 0.9^(1/4).
TEST(Criteria, EachElementCostsByItsShapeUpToFourOfAShape) {
  const bit_vector none;
  operation_criteria<element> criteria(none);
  criteria.set_count_weights(0.6);
  const elements tets = hex_as_tets(cube), wedges = hex_as_wedges(cube), pyramids = hex_as_pyramids(cube, 8);
  EXPECT_NEAR(criteria.replacement_gain(tets, elements{cube}), std::pow(0.9, 0.25) / 0.6, 1e-12);
  EXPECT_NEAR(criteria.replacement_gain(wedges, pyramids), 0.7 / std::sqrt(0.8), 1e-12);

  criteria.update_criterion_refs(tets);
  // This call must leave the references alone: the next value still compares four tetrahedra with
  // the six given before, a change of -2 and so 0.6^(-2/4).
  criteria.replacement_gain(wedges, pyramids);
  EXPECT_NEAR(criteria.config_value(std::span(tets).first(4)), 1 / std::sqrt(0.6), 1e-12);
}

TEST(Criteria, ATetrahedralMeshHasWeightsOfItsOwn) {
  bit_vector flagged;
  for (node_id node : {0U, 1U, 2U, 3U}) flagged.set(node);
  operation_criteria<tet> criteria(flagged);
  criteria.set_count_weights(0.6);
  // The reference has one flagged node in four. The proposal adds one tetrahedron, hence
  // 0.9^(1/4), and its highest share of flagged nodes is 1, hence 0.35^(1 - 1/4).
  criteria.update_criterion_refs(std::vector<tet>{{0, 4, 5, 6}});
  EXPECT_NEAR(criteria.config_value(std::vector<tet>{{0, 1, 2, 3}, {0, 4, 5, 6}}),
              std::pow(0.9, 0.25) * std::pow(0.35, 0.75), 1e-12);
}

TEST(Criteria, AProposalWithANewNodeIsValuedByCountsAnglesAndInputNodes) {
  // The hexahedron must come last among the regular solids, because its points are used with the
  // nodes of the cube.
  const sample_solid hex = regular_solids().back();
  bit_vector flagged;
  for (node_id node : cube) flagged.set(node);
  constexpr double p = 0.5;
  operation_criteria<element> criteria(flagged);
  criteria.set_count_weights(p);
  criteria.angles.rebuild(hex.points, elements{cube}, std::vector<tag_type>{0});
  criteria.update_criterion_refs(elements{cube});
  // Node 8 is in no element given to rebuild, so its full angle has to be set before pyramids
  // around it are valued.
  criteria.angles.reset_node_solid_angle(8);

  // The angles are those of regular pyramids, not of a cube cut in six: three base corners against
  // pi / 2 give about 0.77, and six apexes against 4 pi about 0.65.
  const double at_corner = (pi / 2) / (3 * 2 * std::asin(1.0 / 3)), at_centre = 6 * 4 * std::asin(1.0 / 3) / (4 * pi);
  const double counts = 0.7 / std::pow(0.9, 0.25), input_nodes = std::pow(0.5, 0.8 - 1);
  // The lowest ratio, here at the centre, is raised to p, and the mean over the nine nodes to 2.5
  // p.
  const double angles = std::pow(at_centre, p) * std::pow((8 * at_corner + at_centre) / 9, 2.5 * p);
  const elements pyramids = hex_as_pyramids(cube, 8);
  EXPECT_NEAR(criteria.config_value(pyramids), counts * angles * input_nodes, 1e-6);
  EXPECT_NEAR(criteria.config_count_weight({.pyramids = 6}), counts / 0.5, 1e-6);

  // Once committed, going back regains what was lost in the angles.
  criteria.angles.update_node_angles(elements{cube}, pyramids);
  EXPECT_NEAR(criteria.replacement_gain(pyramids, elements{cube}), 1 / (counts * angles * input_nodes), 1e-5);
}

}  // namespace
}  // namespace quor::brickwork
