// Elements that are cut along the diagonals of their quadrangles, so as to match the triangles that meet them.
#include "hexdom/patterns/catalogue.hpp"

namespace quor::brickwork {
namespace {

/// The node at which the diagonals of two split quadrangles of an element meet.
std::optional<node_id> meeting_of_cuts(const mixed_mesh& mesh, element_id e, unsigned f, unsigned g) {
  // A code names one end of the diagonal, and `opposite_corner` gives the other. Without two cuts
  // there is nothing to meet.
  const corner_code cut_f = mesh.adjacency().code(e, f), cut_g = mesh.adjacency().code(e, g);
  if (cut_f == whole_face || cut_g == whole_face) return std::nullopt;
  const face quad_f = element_face(mesh.element(e), f), quad_g = element_face(mesh.element(e), g);
  // Two quadrangles of a wedge share just one edge, and a diagonal holds one end of it, so there
  // is at most one common node and the first match settles it.
  for (node_id end : {quad_f[cut_f], quad_f[opposite_corner(cut_f)]})
    if (end == quad_g[cut_g] || end == quad_g[opposite_corner(cut_g)]) return end;
  return std::nullopt;
}

}  // namespace

// Two tetrahedra under the apex. The base, seen from above:
//
//     3-------2      3-------2
//     |     / |      | \     |
//     |   /   |  or  |   \   |
//     | /     |      |     \ |
//     0-------1      0-------1
optional_plan plan_pyramid_split(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const pyramid_view p{mesh, candidate.anchor};
  const corner_code cut = mesh.adjacency().code(p.id, pyramid_base_face);
  // An existing cut dictates the variant: codes 0 and 2 allow only the diagonal 0-2, codes 1 and 3
  // only 1-3. A whole base leaves both open.
  if (cut != whole_face && cut % 2 != candidate.variant) return std::nullopt;

  pattern_plan plan{.removed = {p.id}};
  // The two tetrahedra list the diagonal in opposite directions, which gives them the same
  // orientation.
  if (candidate.variant == 0)
    plan.created = {tet_record(p[0], p[2], p[1], p.apex()), tet_record(p[2], p[0], p[3], p.apex())};
  else
    plan.created = {tet_record(p[1], p[0], p[3], p.apex()), tet_record(p[3], p[2], p[1], p.apex())};
  // `open` reads the first removed element, so `removed` must be filled before this call.
  plan.open(mesh, pyramid_base_face);
  return plan;
}

// Unlike `score_best_variant`, this weighs the length of the new diagonal and the worth of the
// lost base for each variant, and the last of equals wins.
double score_pyramid_split(const pattern_judge& judge, pattern_candidate& candidate) {
  const pyramid_view p{judge.mesh(), candidate.anchor};
  double best_gain = 0;
  for (pattern_candidate trial = candidate; trial.variant < 2; ++trial.variant) {
    const optional_plan plan = plan_pyramid_split(judge.mesh(), trial);
    if (!plan || !judge.permits(*plan)) continue;
    const double quality = judge.new_quality(*plan, floor_rule::exceed);
    if (quality <= 0) continue;

    const std::array<edge, 1> diagonal{edge{p[trial.variant], p[trial.variant + 2U]}};
    const double value = judge.replacement_gain(*plan) * judge.value_of(quality, diagonal);
    // A base worth 0 divides by 1 instead, so losing it costs nothing. A matched base worth 2
    // halves the gain: a value of 0.6 over an old 0.4 gives 0.75, not 1.5.
    const double base = judge.pattern_face_gain(plan->opened.front());
    const double gain = value / judge.value_of(judge.old_quality(*plan)) / (base > 0 ? base : 1);
    if (gain >= best_gain) {
      best_gain = gain;
      candidate.variant = trial.variant;
    }
  }
  return best_gain;
}

// Two cuts meet at x: a tetrahedron joins x to the opposite triangle, and a pyramid to the third quadrangle.
//
//     o-------o-------o
//     | \     |     / |     The two cut quadrangles, unfolded.
//     |   \   |   /   |
//     |     \ | /     |
//     o-------x-------o
optional_plan plan_wedge_split(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  const auto x = meeting_of_cuts(mesh, candidate.anchor, candidate.side, candidate.other_side);
  if (!x) return std::nullopt;

  // The quadrangles are local faces 2, 3 and 4, so subtracting the two cut ones leaves the third:
  // 9 - 2 - 4 = 3. It does not hold x, which lies on the edge shared by the cut two.
  constexpr unsigned sum_of_quads = 2 + 3 + 4;
  const element& wedge = mesh.element(candidate.anchor);
  const face base = element_face(wedge, sum_of_quads - candidate.side - candidate.other_side);
  // Slots 0 to 2 form one triangle and 3 to 5 the other; the tetrahedron needs the one without x.
  const face end = element_face(wedge, slot_of(wedge, *x) < 3 ? 1 : 0);
  pattern_plan plan{
      .removed = {candidate.anchor},
      .created = {pyramid_record(base[0], base[1], base[2], base[3], *x), tet_record(end[0], end[2], end[1], *x)}};
  plan.open(mesh, candidate.side);
  plan.open(mesh, candidate.other_side);
  return plan;
}

double score_wedge_split(const pattern_judge& judge, const pattern_candidate& candidate) {
  const optional_plan plan = plan_wedge_split(judge.mesh(), candidate);
  if (!plan || !judge.permits(*plan)) return 0;
  double old_value = judge.value_of(judge.old_quality(*plan));
  // Here, unlike in the pyramid split, a cut quadrangle worth 0 brings the old value to 0 and so
  // rejects the plan, before any new quality is computed.
  for (const quad_seam& seam : plan->opened) old_value *= judge.pattern_face_gain(seam);
  const double quality = old_value > 0 ? judge.new_quality(*plan, floor_rule::reach) : 0;
  if (quality <= 0) return 0;

  const element& cut_off = plan->created.back();
  // The tetrahedron is created last and has x in slot 3. Its edge from x to `partner` was already
  // an edge of the wedge, so only the other two are new diagonals whose lengths must be weighed.
  const node_id x = cut_off[3], partner = wedge_partner(judge.mesh().element(candidate.anchor), x);
  static_vector<edge, 2> diagonals;
  for (unsigned k = 0; k < 3; ++k)
    if (cut_off[k] != partner) diagonals.push_back({x, cut_off[k]});
  return judge.replacement_gain(*plan) * judge.value_of(quality, diagonals) / old_value;
}

}  // namespace quor::brickwork
