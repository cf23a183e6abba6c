/*
 * Checks the ranges of the settings and derives those a run goes by, on a copy, so that the
 * caller's stay unchanged.
 */
#include "interface/settings.hpp"

#include <cfloat>

namespace quor::brickwork {
namespace {

constexpr double lowest_quad_tolerance = 1e-12;
constexpr double highest_quad_tolerance = 0.999999999999;

bool outside_unit_range(double value) { return value < 0 || value > 1; }

}  // namespace

int mesher::settings_type::check() const noexcept {
  if (max_gradation < 0) return -13;
  if (outside_unit_range(optim_weight)) return -14;
  if (outside_unit_range(quad_tolerance)) return -15;
  return 0;
}

mesher::settings_type effective_settings(const mesher::settings_type& given, const mesher::data_type& data) {
  mesher::settings_type used = given;
  // `check` lets 0 and 1 through, but a run needs a tolerance strictly between them, so 0 becomes
  // 1e-12.
  if (given.quad_tolerance < lowest_quad_tolerance) used.quad_tolerance = lowest_quad_tolerance;
  if (given.quad_tolerance >= 1) used.quad_tolerance = highest_quad_tolerance;
  if (given.compact_nodes || !data.background_mesh.empty()) used.target_metric = 0;
  if (given.mode == 0 && !given.refine) used.add_nodes = false;
  if (given.mode == 2) used.compute_edge_qualities = false;

  // This looks at the given target, so one that was set to 0 above still rules out layer nodes.
  // Both 0 and `DBL_MAX` count as no target.
  const bool has_target = given.target_metric > 0 && given.target_metric < DBL_MAX;
  if (!given.refine || has_target || !data.isolated_nodes.empty() || !data.soft_nodes.empty()) used.layer_nodes = false;
  return used;
}

}  // namespace quor::brickwork
