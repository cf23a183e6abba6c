#include "optim/schedule.hpp"

#include <algorithm>
#include <cmath>

namespace quor::brickwork {
namespace {

/// In pass n, a sub-iteration that gains more than 1 + this / n^2 is followed by another.
constexpr double first_improvement_excess = 9;
/// Pass n works on at least this many times n of the worst elements.
constexpr double fewest_elements_per_pass = 8;
/// Pass n rescues, and refines, elements up to these qualities times n, and never better ones than the most.
constexpr double rescue_quality_per_pass = 0.01, most_rescue_quality = 0.05;
constexpr double refine_quality_per_pass = 0.04, most_refine_quality = 0.2;
/// The elements of an improving change must be better than this share of the worst one that they replace, and the
/// change must gain this much.
constexpr double improving_quality_factor = 0.25, improving_gain = 1.001;
/// Pass n splits edges longer than 1 + this / n, and collapses those shorter than the inverse.
constexpr double first_length_excess = 1.2;

}  // namespace

template <class Mesh>
bool is_poor_mesh(const Mesh& mesh) {
  bool empty = true;
  for (element_id e = 0; e < mesh.element_count(); ++e) {
    if (!mesh.is_inside(e)) continue;
    if (mesh.quality(e) < poor_quality) return true;
    empty = false;
  }
  return empty;
}

template bool is_poor_mesh(const tet_mesh&);
template bool is_poor_mesh(const mixed_mesh&);

pass_plan::pass_plan(unsigned pass, id_type element_count, double first_share, double exponent,
                     const edit_switches& edits) {
  const double n = pass, elements = element_count;
  const double share = std::ldexp(first_share * elements, static_cast<int>(pass) - 1);
  improvement_bar = 1 + first_improvement_excess / (n * n);
  element_limit = static_cast<id_type>(std::min(std::max(share, fewest_elements_per_pass * n), elements));
  rescue_quality = std::min(rescue_quality_per_pass * n, most_rescue_quality);
  refine_quality = edits.insert_nodes ? std::min(refine_quality_per_pass * n, most_refine_quality) : 0;

  improve = {.quality_factor = improving_quality_factor, .required_ratio = improving_gain, .exponent = exponent};
  rescue = {.quality_factor = 1 + 1 / n};
  const double too_long = 1 + first_length_excess / n;
  if (edits.remove_edges) {
    improve.largest_ring = 5;
    rescue.largest_ring = edge_rules::any_ring;
  }
  if (edits.collapse_edges) {
    improve.collapse_below = exponent == 1 ? edge_rules::endless : 1 / too_long;
    rescue.collapse_below = edge_rules::endless;
  }
  if (edits.insert_nodes) {
    improve.split_above = exponent == 1 ? 0 : too_long;
    rescue.split_above = 0;
  }
}

}  // namespace quor::brickwork
