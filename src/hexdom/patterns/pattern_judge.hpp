// What a plan is worth: a ratio of the new configuration to the old, 0 when it must not be carried out.
#pragma once

#include "hexdom/patterns/pattern_plan.hpp"
#include "optim/optimiser.hpp"

namespace quor::brickwork {

using pattern_planner = optional_plan (*)(const mixed_mesh&, const pattern_candidate&);

/// Whether a new quality must exceed the least one allowed, or may equal it.
enum class floor_rule : bool { reach, exceed };

struct pattern_judge {
  optimiser_h8& optimiser;
  const pattern_settings& settings;

  const mixed_mesh& mesh() const { return optimiser.mesh; }

  /// The gain of the best of a pattern's variants, which it notes in the candidate. The first of equals wins.
  double score_best_variant(pattern_planner planner, pattern_candidate& candidate, unsigned variants,
                            floor_rule rule) const;

  /// False when the plan would mix subdomains, or lose something that is protected or hard.
  bool permits(const pattern_plan& plan) const;

  double old_quality(const pattern_plan& plan) const { return mesh().min_stored_quality(plan.removed); }

  /// The quality of the worst created element, or 0 when that is too low.
  double new_quality(const pattern_plan& plan, floor_rule rule) const;

  /// A quality blended with the worst fit of some edges to the sizes; 0 when one of them has no metric length.
  double value_of(double quality, std::span<const edge> edges = {}) const;

  /// What the criteria make of the numbers and kinds of elements.
  double replacement_gain(const pattern_plan& plan) const {
    return optimiser.criteria.replacement_gain(optimiser.records_of(plan.removed), plan.created);
  }

  /// Whether the quadrangle lies on the boundary or against its twin.
  bool is_matched(const quad_seam& seam) const;

  /// The worth of having the quadrangle: 0 when it would straddle another one or hide a hard edge.
  double pattern_face_gain(const quad_seam& seam) const;

  /// Whether a quadrangle that would meet two triangles bends too far for elements that fill `filled6` / 6.
  bool bends_too_far(const quad_seam& seam, double filled6) const;

  /// The worth of all the new quadrangles.
  double new_faces_gain(const pattern_plan& plan) const;
};

}  // namespace quor::brickwork
