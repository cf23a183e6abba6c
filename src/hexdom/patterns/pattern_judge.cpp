/*
 * Scores a plan as a ratio: the worst quality among the created elements, times the worth of the
 * quadrangles they form, over the value of what they replace. Each variant passes through the
 * veto, the face gain and the quality floor in that order, and the first refusal skips the rest.
 * Scorers elsewhere call the same steps directly and combine them in their own way. No state is
 * kept here; mesh, hard input and criteria are read through the optimiser.
 */
#include "hexdom/patterns/pattern_judge.hpp"

#include <algorithm>
#include <cmath>

#include "geometry/quality.hpp"

namespace quor::brickwork {
namespace {

/// How far a quadrangle left against two triangles may bend: the space between its two diagonal splits, against the
/// space that the created elements fill. Read as one face, the quadrangle lies halfway between the splits, and the
/// elements behind its halves hold one of them; so its element overlaps them, or leaves a gap, by half that space.
constexpr double split_quad_bend_share = 0.1;

// Relies on `slot_of` returning the first slot that holds a node: in (7, 3, 7, 9), slot 2 finds
// node 7 at slot 0. Slot 0 has no predecessor, so the loop starts at 1.
bool repeats_a_node(const element& e) {
  for (unsigned k = 1, n = node_count(e); k < n; ++k)
    if (slot_of(e, e[k]) != k) return true;
  return false;
}

}  // namespace

double pattern_judge::score_best_variant(pattern_planner planner, pattern_candidate& candidate, unsigned variants,
                                         floor_rule rule) const {
  // Variants compete on faces times quality alone; the old value and the replacement gain are
  // applied once, to the winner. With faces 2, quality 0.3, old value 0.2 and replacement gain 1,
  // the result is 2 * 0.3 / 0.2 = 3.
  optional_plan best;
  double best_value = 0;
  for (pattern_candidate trial = candidate; trial.variant < variants; ++trial.variant) {
    const optional_plan plan = planner(mesh(), trial);
    if (!plan || !permits(*plan)) continue;
    const double faces = new_faces_gain(*plan);
    const double quality = faces > 0 ? new_quality(*plan, rule) : 0;
    if (quality <= 0) continue;
    if (const double value = faces * value_of(quality); value > best_value) {
      best = plan;
      best_value = value;
      candidate.variant = trial.variant;
    }
  }
  if (!best) return 0;
  const double old_value = value_of(old_quality(*best), best->lost_edges);
  return old_value > 0 ? replacement_gain(*best) * best_value / old_value : 0;
}

bool pattern_judge::permits(const pattern_plan& plan) const {
  // A single protected item vetoes the whole plan. The quality test at the end also turns away
  // groups below `negligible_quality`, since scores divide by the old value.
  const auto& hard = mesh().hard_input;
  if (optimiser.excluded_elements.any_of(plan.removed) || !mesh().same_color(plan.removed)) return false;
  if (optimiser.changed_nodes.any_of(plan.lost_nodes) || hard.count_hard_nodes(plan.lost_nodes) > 0) return false;
  if (plan.buried_edge && optimiser.is_hard_edge(*plan.buried_edge)) return false;
  if (plan.old_inner_quad && hard.is_hard_face(*plan.old_inner_quad)) return false;
  return std::ranges::none_of(plan.opened, [&](const quad_seam& seam) { return hard.is_hard_face(seam.quad); }) &&
         old_quality(plan) >= negligible_quality;
}

double pattern_judge::new_quality(const pattern_plan& plan, floor_rule rule) const {
  // With the default settings and an old quality of 0.5 the floor is 0.01. A new quality of
  // exactly 0.01 then passes under `reach` and fails under `exceed`.
  const double floor = std::max(settings.min_quality, settings.min_quality_ratio * old_quality(plan));
  const double quality = min_quality(mesh().points(), plan.created, floor);
  const bool passes = rule == floor_rule::exceed ? quality > floor : quality >= floor;
  return passes && std::ranges::none_of(plan.created, repeats_a_node) ? quality : 0;
}

double pattern_judge::value_of(double quality, std::span<const edge> edges) const {
  const quality_params& params = optimiser.params;
  if (!params.weighs_lengths()) return quality;
  // Starting from 1 caps the fit, and makes an empty edge list count as a perfect one.
  double fit = 1;
  for (const edge& e : edges) fit = std::min(fit, params.edge_fit(mesh(), e[0], e[1]));
  return params.blend(quality, fit);
}

bool pattern_judge::is_matched(const quad_seam& seam) const {
  // One element behind both halves is not enough, as it could meet them with two triangles of its
  // own; hence the search for the quadrangle among its faces.
  if (seam.first != seam.second) return false;
  if (seam.first == no_id) return true;
  return std::ranges::any_of(faces_of(mesh().element(seam.first)),
                             [&](const face& f) { return compare_tri_or_quad(f, seam.quad) < 0; });
}

double pattern_judge::pattern_face_gain(const quad_seam& seam) const {
  const face& quad = seam.quad;
  const bool matched = is_matched(seam);
  if (matched) {
    if (settings.matched_face_gain == 0) return 0;
    // A wall may cover the diagonal along which the tetrahedral mesher cut it, but no edge of the caller's.
    const auto& hard = mesh().hard_input;
    if (hard.is_hard_face(quad) && !hard.is_hard_edge({quad[0], quad[2]}) && !hard.is_hard_edge({quad[1], quad[3]}))
      return settings.hard_face_gain;
  } else {
    // Unmatched, both halves need an element behind them, so a quadrangle half on the boundary is
    // worth 0.
    const auto fits = [&](element_id e) { return e != no_id && check_quad_faces(mesh().element(e), quad); };
    if (!fits(seam.first) || !fits(seam.second)) return 0;
  }
  if (optimiser.is_hard_edge({quad[0], quad[2]}) || optimiser.is_hard_edge({quad[1], quad[3]})) return 0;
  return matched ? settings.matched_face_gain : 1;
}

bool pattern_judge::bends_too_far(const quad_seam& seam, double filled6) const {
  const point_span points = mesh().points();
  const face& q = seam.quad;
  // Both sides are six times a volume. If the elements fill 6, the corners may span up to 0.6; a
  // flat quadrangle spans 0.
  return std::abs(tet_volume6(points[q[0]], points[q[1]], points[q[2]], points[q[3]])) >
         split_quad_bend_share * filled6;
}

double pattern_judge::new_faces_gain(const pattern_plan& plan) const {
  double filled6 = 0;
  if (settings.flat_split_quads)
    for (const element& e : plan.created) filled6 += element_volume6(mesh().points(), e);
  double gain = 1;
  for (const quad_seam& seam : plan.joined) {
    // `filled6` stays 0 unless `flat_split_quads` is set, and only then is it read. Matched
    // quadrangles escape the refusal, and their gains multiply: two worth 2 each give 4.
    const bool refused = settings.conformal || (settings.flat_split_quads && bends_too_far(seam, filled6));
    if (refused && !is_matched(seam)) return 0;
    gain *= pattern_face_gain(seam);
    if (gain <= 0) return 0;
  }
  if (plan.new_inner_quad && mesh().hard_input.is_hard_face(*plan.new_inner_quad)) gain *= settings.hard_face_gain;
  return gain;
}

}  // namespace quor::brickwork
