/*
 * Runs the mesher in one of three modes and translates its results for a public record. A run
 * first clears the outputs and the store, then works on a corrected copy of the settings, so the
 * caller's settings stay as they were. Copying the results renumbers codes and turns triangle
 * numbers into columns of the face array.
 */
#include "delaunay/delaunay_th4.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/run_outputs.hpp"
#include "delaunay/th4_run.hpp"
#include "gridkit/conversions.hpp"

namespace quor::brickwork {
namespace {

/// One for each `th4_stage`.
std::array<double, 5> stage_weights(th4_mode mode) {
  // Each row sums to 1, and a stage that the mode skips weighs 0.
  if (mode == th4_mode::regularize) return {0.1, 0, 0, 0, 0.9};
  if (mode == th4_mode::insert_only) return {0.1, 0.9, 0, 0, 0};
  return {0.01, 0.09, 0.1, 0.55, 0.25};
}

th4_settings_type consistent(th4_settings_type settings, const tet_step_data& data) {
  const bool full = settings.mode == th4_mode::full;
  // Outside the full mode the weight stays strictly between 0 and 1, so neither of the two
  // extremes can be asked for.
  settings.optim_weight = std::clamp(settings.optim_weight, full ? 0 : 0.01, full ? 1 : 0.99);
  if (settings.compact_nodes || !data.background_mesh.empty()) settings.target_metric = 0;
  if (full && !settings.refine) settings.optim_switches.insert_nodes = false;
  return settings;
}

/// The columns of `faces` that hold the listed triangles, which ascend.
dense1D<unsigned> columns_of_triangles(id_span triangles, const dense2D<unsigned>& faces) {
  // A quadrangle counts as two triangles. For a triangle, a quadrangle and a triangle,
  // `triangles_passed` runs 1, 3, 4; the list {1, 2} then gives column 1 just once, because the
  // inner loop skips every entry that the column covers.
  dense1D<unsigned> columns;
  auto next = triangles.begin();
  id_type triangles_passed = 0;
  for (unsigned j = 0; j < faces.cols() && next != triangles.end(); ++j) {
    triangles_passed += is_triangle(gridkit::record_at<face>(faces, j)) ? 1U : 2U;
    if (*next < triangles_passed) columns.push_back(j);
    while (next != triangles.end() && *next < triangles_passed) ++next;
  }
  return columns;
}

// The public numbering has a code for wall quadrangles among its errors and among its warnings.

int public_error(int code) { return code <= -107 && code >= -109 ? code - 1 : code; }

int public_warning(int code) {
  if (code == tet_warnings::poor_quality.code) return 0;
  return code == tet_warnings::not_watertight.code ? code - 1 : code;
}

void copy_status(const run_status& from, run_status& to) {
  // An error replaces a warning, but a warning never replaces an earlier warning, and an error
  // already in `to` stays.
  const bool takes_over = !to.error_raised() && (from.error_raised() || !to.warning_raised());
  if (takes_over) {
    if (from.error_raised())
      to.error_code = public_error(from.error_code);
    else
      to.warning_code = public_warning(from.warning_code);
    std::memcpy(to.error_name, from.error_name, sizeof to.error_name);
    std::memcpy(to.error_msg, from.error_msg, sizeof to.error_msg);
  }
  // An interruption is passed on even if `to` keeps its earlier error or warning.
  if (from.warning_code == interruption_code) to.warning_code = interruption_code;
}

}  // namespace

void tet_step_data::clear_data_out() {
  // This covers the members of `run_data` only, so the two that this record adds are reset
  // separately.
  clear_outputs(*this);
  steiner_nodes_count = 0;
  boundary_shape = 0;
}

void delaunay_th4::run_th4(tet_step_data& data, const run_context& outer, layer_generator* generator) {
  data.clear_data_out();
  clear();
  th4_run run{*this, consistent(settings, data), data, outer.embedded(data, stage_weights(settings.mode))};
  switch (settings.mode) {
    case th4_mode::full: run_th4_steps(run, generator); break;
    case th4_mode::regularize: run_th4_regularize(run); break;
    case th4_mode::insert_only: run_th4_insert_only(run); break;
  }
  run.context.complete();
}

void copy_tet_results(const tet_step_data& result, run_data& data) {
  copy_status(result, data);
  data.volume = result.volume;
  data.subdomains_count = result.subdomains_count;
  data.boundary_orientation = result.boundary_orientation;
  data.bbox_min = result.bbox_min;
  data.bbox_max = result.bbox_max;
  data.discarded_nodes = dense1D<unsigned>(id_span(result.discarded_nodes));
  data.discarded_edges = dense1D<unsigned>(id_span(result.discarded_edges));
  data.missing_faces = columns_of_triangles(result.missing_faces, data.connectB);
  data.conflicting_faces = columns_of_triangles(result.conflicting_faces, data.connectB);
}

}  // namespace quor::brickwork
