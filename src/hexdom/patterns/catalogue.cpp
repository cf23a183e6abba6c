/*
 * Ties each pattern code to its planner and to the way it is scored. plan_pattern and
 * score_pattern both go by the same planners, so a variant picked while scoring means the same
 * when the candidate is planned again. Four patterns have scorers of their own; for the others the
 * judge is told how many variants to try.
 */
#include "hexdom/patterns/catalogue.hpp"

namespace quor::brickwork {
namespace {

// There is no default: a code missing from the switch would be planned as hex_around_edge by the
// final return.
constexpr pattern_planner planner_of(pattern code) {
  switch (code) {
    case pattern::remove_flat_tet: return plan_flat_tet_removal;
    case pattern::turn_pyramid: return plan_pyramid_turn;
    case pattern::turn_pyramid_pair: return plan_pyramid_pair_turn;
    case pattern::split_pyramid: return plan_pyramid_split;
    case pattern::split_wedge: return plan_wedge_split;
    case pattern::pyramid_of_tets: return plan_pyramid_of_tets;
    case pattern::wedge_of_pyramid_and_tet: return plan_wedge_of_pyramid_and_tet;
    case pattern::hex_of_wedges: return plan_hex_of_wedges;
    case pattern::wedge_of_tets: return plan_wedge_of_tets;
    case pattern::hex_of_tets: return plan_hex_of_tets;
    case pattern::hex_of_pyramids: return plan_hex_of_pyramids;
    case pattern::hex_of_pyramids_and_tets: return plan_hex_of_pyramids_and_tets;
    case pattern::wedge_around_node: return plan_wedge_around_node;
    case pattern::hex_around_node: return plan_hex_around_node;
    case pattern::capped_hex_around_node: return plan_capped_hex_around_node;
    case pattern::hex_around_edge: break;
  }
  return plan_hex_around_edge;
}

}  // namespace

optional_plan plan_pattern(const mixed_mesh& mesh, const pattern_candidate& candidate) {
  return planner_of(candidate.code)(mesh, candidate);
}

double score_pattern(const pattern_judge& judge, pattern_candidate& candidate) {
  const auto best_of = [&](unsigned variants, floor_rule rule) {
    return judge.score_best_variant(planner_of(candidate.code), candidate, variants, rule);
  };
  switch (candidate.code) {
    case pattern::remove_flat_tet: return score_flat_tet_removal(judge, candidate);
    case pattern::turn_pyramid: return score_pyramid_turn(judge, candidate);
    case pattern::split_pyramid: return score_pyramid_split(judge, candidate);
    case pattern::split_wedge: return score_wedge_split(judge, candidate);
    case pattern::turn_pyramid_pair:
    case pattern::wedge_of_tets: return best_of(2, floor_rule::exceed);
    // The variant picks the apex among the slots other than `side`: for side 2, variants 0, 1 and
    // 2 give slots 3, 0 and 1. A fourth would give slot 2, the node outside the shared triangle.
    case pattern::pyramid_of_tets: return best_of(3, floor_rule::reach);
    default: return best_of(1, floor_rule::reach);
  }
}

}  // namespace quor::brickwork
