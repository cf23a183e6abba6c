/*
 * Runs a greedy loop over a heap of scored candidates. Every element is queued once at the start;
 * then the best entry is popped, planned afresh on the current mesh and carried out if nothing it
 * depends on has changed. After each success the elements around the change are scored and queued
 * again. A counter of successful operations ties this together: heap entries carry its value from
 * when they were scored, elements from when they were last touched.
 */
#include "hexdom/patterns/pattern_optimiser.hpp"

#include <algorithm>

#include "geometry/quality.hpp"
#include "hexdom/patterns/candidates.hpp"
#include "hexdom/patterns/catalogue.hpp"
#include "hexdom/patterns/gain_heap.hpp"

namespace quor::brickwork {
namespace {

/// Entries are never taken back from the heap: one whose elements have changed is dropped when its turn comes.
class pattern_pass {
public:
  // `stamps_` is sized from `mesh_`, so `mesh_` must stay declared before it.
  pattern_pass(optimiser_h8& optimiser, const pattern_settings& settings)
      : optimiser_(optimiser), mesh_(optimiser.mesh), settings_(settings), stamps_(mesh_.element_count(), 0) {}

  pattern_report run() {
    for (element_id e = 0; e < mesh_.element_count(); ++e) queue_candidates(e, asking::every_element);

    pattern_report report;
    while (!heap_.empty() && operations_ < settings_.operation_limit) {
      const pattern_heap_entry best = heap_.pop();
      // A dropped entry needs no rescoring here, because the surroundings of a change are queued
      // when it happens. Only successes count toward the limit.
      if (!apply_pattern(best)) continue;
      report.best_gain = std::max(report.best_gain, static_cast<double>(best.gain));
      ++report.counts[static_cast<unsigned>(best.candidate.code)];

      mesh_.adjacency().collect_face_neighbours(changed_, nearby_);
      for (element_id e : nearby_) queue_candidates(e, asking::near_change);
    }
    return report;
  }

private:
  void queue_candidates(element_id e, asking who) {
    if (optimiser_.excluded_elements.test(e)) return;
    element_candidates(mesh_, e, who, candidates_);
    // Taken by value, because scoring writes the chosen variant into the candidate, and that
    // variant must reach the heap.
    for (pattern_candidate candidate : candidates_) {
      if (!settings_.enables(candidate.code)) continue;
      const double gain = score_pattern({optimiser_, settings_}, candidate);
      if (gain > settings_.gain_threshold) heap_.push({static_cast<float>(gain), operations_, candidate});
    }
  }

  bool apply_pattern(const pattern_heap_entry& entry) {
    const pattern_candidate& candidate = entry.candidate;
    // The anchor is tested before planning, since the planner finds all the other elements from
    // it. An entry stamped 3 survives if its elements were last touched by operation 3, and is
    // dropped if operation 5 touched one.
    if (has_changed(candidate.anchor, entry.stamp)) return false;
    const optional_plan plan = plan_pattern(mesh_, candidate);
    if (!plan || has_changed(*plan, entry.stamp)) return false;
    // Cutting and merging could otherwise take turns for ever.
    if (opens_quads(candidate.code) && !tried_[static_cast<unsigned>(candidate.code)].insert(candidate.anchor))
      return false;
    if (!(candidate.code == pattern::remove_flat_tet ? squeeze_out(*plan) : replace(*plan))) return false;

    // The counter rises first, so that entries queued after this operation carry its number and
    // are not taken for stale. The resize must precede the stamping, as the operation may have
    // added element ids.
    ++operations_;
    stamps_.resize(mesh_.element_count(), 0);
    for (element_id e : plan->removed) stamps_[e] = operations_;
    for (element_id e : changed_) stamps_[e] = operations_;
    return true;
  }

  bool has_changed(element_id e, id_type since) const { return e != no_id && stamps_[e] > since; }

  bool has_changed(const pattern_plan& plan, id_type since) const {
    const auto element_changed = [&](element_id e) { return has_changed(e, since); };
    // The neighbours behind the quadrangles count too, because the score depended on how they met
    // them.
    const auto seam_changed = [&](const quad_seam& s) { return element_changed(s.first) || element_changed(s.second); };
    return std::ranges::any_of(plan.removed, element_changed) || std::ranges::any_of(plan.joined, seam_changed) ||
           std::ranges::any_of(plan.opened, seam_changed);
  }

  bool replace(const pattern_plan& plan) {
    // `commit` needs the qualities that the first call fills in, so the order matters. On failure
    // `changed_` is left alone.
    if (!qualities_above(mesh_.points(), plan.created, negligible_quality, qualities_) ||
        !optimiser_.commit(plan.removed, plan.created, qualities_))
      return false;
    changed_ = optimiser_.work.new_ids;
    for (node_id node : plan.lost_nodes) optimiser_.criteria.angles.clear_node_angles(node);
    return true;
  }

  bool squeeze_out(const pattern_plan& plan) {
    // The records are fetched before the removal, while the mesh still holds the flat element.
    // This path bypasses `commit`, so the angles are updated by hand.
    const auto flat = optimiser_.records_of(plan.removed);
    if (!remove_flat_tet(mesh_, plan, changed_)) return false;
    optimiser_.criteria.angles.update_node_angles(flat, {});
    return true;
  }

  optimiser_h8& optimiser_;
  mixed_mesh& mesh_;
  const pattern_settings& settings_;

  gain_heap heap_;
  id_type operations_ = 0;
  id_list stamps_;                               ///< For each element id, the last operation that touched it.
  std::array<bit_vector, pattern_count> tried_;  ///< The anchors of the patterns that get one try a pass.

  id_list changed_;  ///< The elements that the last operation created or relinked.
  id_list nearby_;
  candidate_list candidates_;
  std::vector<double> qualities_;
};

}  // namespace

// Each call starts with fresh stamps and tries, so an anchor that has used up its try gets another
// in the next pass.
pattern_report pattern_optimiser::apply_best_patterns() { return pattern_pass(optimiser_, settings_).run(); }

}  // namespace quor::brickwork
