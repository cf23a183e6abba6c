#include "layers/skin_recovery.hpp"

#include <algorithm>

namespace quor::brickwork {
namespace {

/// The elements on the two sides of a quadrangle then agree on the diagonal to try first.
face smallest_node_first(face quad) {
  std::rotate(quad.begin(), std::min_element(quad.begin(), quad.end()), quad.end());
  return quad;
}

}  // namespace

skin_state skin_recovery::candidate_faces_present(const element& candidate, id_type allowance, id_list& steiner_nodes) {
  skin_.clear();
  bool has_diagonals = true;
  for (const face& f : faces_of(candidate)) {
    if (is_triangle(f)) {
      skin_.push_back(as_triangle(f));
      continue;
    }
    const skin_state state = add_halves(smallest_node_first(f), allowance, steiner_nodes);
    if (state == skin_state::impossible) return state;
    has_diagonals &= state == skin_state::present;
  }
  if (!has_diagonals) return skin_state::incomplete;
  if (is_skin_present()) return skin_state::present;

  missing_.assign(skin_.begin(), skin_.end());
  id_type set_aside = 0;
  worker_.recover_faces(missing_, set_aside, allowance, steiner_nodes);
  if (set_aside > 0) return skin_state::impossible;
  // Should making one triangle have destroyed another, the cluster that the skin is to bound leaks, and is refused.
  return missing_.empty() ? skin_state::present : skin_state::incomplete;
}

bool skin_recovery::is_skin_present() {
  return std::ranges::all_of(skin_, [&](const triangle& t) { return finder_.find(t).has_value(); });
}

/// Whether this split of the quadrangle is that of the elements already formed behind it.
bool skin_recovery::is_settled(const face& quad, unsigned corner) {
  const auto is_border = [&](const triangle& half) {
    const auto beside = finder_.beside(half);
    return beside.full() && tets_.is_frozen(beside[0]) != tets_.is_frozen(beside[1]);
  };
  return is_border(corner_triangle(quad, corner)) && is_border(corner_triangle(quad, corner + 2));
}

skin_state skin_recovery::add_halves(const face& quad, id_type allowance, id_list& steiner_nodes) {
  const auto split_from = [&](unsigned corner) {
    skin_.push_back(corner_triangle(quad, corner));
    skin_.push_back(corner_triangle(quad, corner + 2));
    return skin_state::present;
  };
  // With both diagonals in the mesh, the first would leave a flat tetrahedron between this element and the one
  // behind, and the two would not meet.
  if (is_settled(quad, 1)) return split_from(1);
  for (unsigned corner : {0U, 1U})
    if (finder_.find(edge{quad[corner], quad[corner + 2]})) return split_from(corner);
  for (unsigned corner : {0U, 1U}) {
    const recovery_result result = worker_.try_make_edge({quad[corner], quad[corner + 2]}, allowance, steiner_nodes);
    if (result == recovery_result::present) return split_from(corner);
    if (result == recovery_result::blocked) return skin_state::impossible;
  }
  return skin_state::incomplete;
}

}  // namespace quor::brickwork
