/*
 * Checks the two steps that settings go through: check gives the code of a fault, and
 * effective_settings turns what was given into what a run uses, from the settings themselves and
 * from the data.
 */
#include "interface/settings.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace quor::brickwork {
namespace {

using settings_type = mesher::settings_type;

TEST(Settings, CheckGivesTheFirstFaultAndAcceptsTheBounds) {
  // The rows for -13 and -14 have a second fault further on, which must not be the one reported.
  // NaN passes, and so does mode 7, which check does not judge.
  const std::pair<int, settings_type> cases[] = {
      {0, {.mode = 7, .max_gradation = 0, .optim_weight = 0, .quad_tolerance = 1}},
      {0, {.max_gradation = NAN, .optim_weight = NAN, .quad_tolerance = NAN}},
      {-13, {.max_gradation = -0.1, .optim_weight = 2}},
      {-14, {.optim_weight = 1.1, .quad_tolerance = 2}},
      {-15, {.quad_tolerance = -0.1}},
  };
  for (const auto& [code, settings] : cases) EXPECT_EQ(settings.check(), code);
}

TEST(Settings, ARunDropsWhatOtherSettingsRuleOut) {
  const auto used = [](const settings_type& given) { return effective_settings(given, {}); };
  // The bounds are accepted but moved just inside the open interval from 0 to 1.
  EXPECT_EQ(used({.quad_tolerance = 0}).quad_tolerance, 1e-12);
  EXPECT_EQ(used({.quad_tolerance = 1}).quad_tolerance, 0.999999999999);
  EXPECT_FALSE(used({.mode = 0, .refine = false}).add_nodes);
  EXPECT_TRUE(used({.mode = 1, .refine = false}).add_nodes);
  EXPECT_FALSE(used({.mode = 2, .compute_edge_qualities = true}).compute_edge_qualities);
  EXPECT_FALSE(used({.refine = false}).layer_nodes);
  for (double no_target : {0.0, DBL_MAX, std::nan("")}) EXPECT_TRUE(used({.target_metric = no_target}).layer_nodes);

  // A target of 0 would allow layer nodes, as the loop above shows, so false can come only from
  // the 0.3 that was given, not from the 0 that replaces it.
  const settings_type compact = used({.compact_nodes = true, .target_metric = 0.3});
  EXPECT_EQ(compact.target_metric, 0);
  EXPECT_FALSE(compact.layer_nodes) << "the target as it was given decides";
}

TEST(Settings, ARunDropsWhatTheDataRulesOut) {
  mesher::data_type with_background, with_hard_node, with_soft_node;
  with_background.background_mesh = {{0, 1, 2, 3}};
  with_hard_node.isolated_nodes = with_soft_node.soft_nodes = {0};
  EXPECT_EQ(effective_settings({.target_metric = 0.3}, with_background).target_metric, 0);
  EXPECT_FALSE(effective_settings({}, with_hard_node).layer_nodes);
  EXPECT_FALSE(effective_settings({}, with_soft_node).layer_nodes);
}

}  // namespace
}  // namespace quor::brickwork
