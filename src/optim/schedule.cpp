#include "optim/schedule.hpp"

#include <algorithm>
#include <cmath>

namespace quor::brickwork {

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
  improvement_bar = 1 + 9 / (n * n);
  element_limit = static_cast<id_type>(std::min(std::max(share, 8 * n), elements));
  rescue_quality = std::min(0.01 * n, 0.05);
  refine_quality = edits.insert_nodes ? std::min(0.04 * n, 0.2) : 0;

  improve = {.quality_factor = 0.25, .required_ratio = 1.001, .exponent = exponent};
  rescue = {.quality_factor = 1 + 1 / n};
  const double too_long = 1 + 1.2 / n;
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
