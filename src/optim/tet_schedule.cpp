/*
 * Improves the worst tetrahedra in passes that reach ever further into the mesh. A sub-iteration
 * edits edges, inserts nodes where that did not help, and then moves nodes; the best gain among
 * these steps decides whether another one follows. The work lists are shared by the steps, so
 * their order matters: refinement takes up the tetrahedra that the rescue sweep leaves behind. The
 * solid angles are built before the passes and cleared after them.
 */
#include "optim/tet_schedule.hpp"

#include <algorithm>

#include "mesh/element_sets.hpp"
#include "optim/edge_passes.hpp"
#include "optim/relocation.hpp"
#include "optim/tet_refinement.hpp"

namespace quor::brickwork {
namespace {

/// The first pass works on this share of the worst tetrahedra, each later one on twice as many.
constexpr double first_pass_share = 0.01;
// Also the unit of progress: passes 3 to 5 make 9 steps.
constexpr unsigned sub_iterations = 3;
/// A neighbour of a tetrahedron left poor is refined unless it is worse than this share of the rescue quality.
constexpr double refined_neighbour_share = 0.01;

// Keeps references to the optimiser and the schedule, which must outlive it, and reuses its lists
// from one sub-iteration to the next.
class tet_regulariser {
public:
  tet_regulariser(optimiser_th4& opt, const tet_schedule& schedule, const edit_switches& edits)
      : opt_(opt), schedule_(schedule), edits_(edits) {}

  void run(unsigned first_pass, unsigned last_pass) {
    const unsigned all_steps = (last_pass - first_pass + 1) * sub_iterations;
    const run_context stage = opt_.context.stage_context_steps(1, all_steps);
    for (unsigned pass = first_pass; pass <= last_pass && !stage.check_interruption(); ++pass) {
      // Counted anew for each pass, since the edits change the number of tetrahedra.
      const id_type tets = opt_.inside_element_count();
      const pass_plan plan = tet_pass_plan(pass, tets, schedule_.exponent, edits_);
      const double last_gain = run_pass(plan, pass == last_pass, stage);
      // A small gain proves convergence only if the pass covered the whole mesh. Over a small
      // share it says nothing about the rest.
      const bool converged = plan.element_limit == tets && last_gain < plan.improvement_bar;
      // Accounts for sub-iterations that were left out: after pass 4 of a run from pass 3, (4 - 3
      // + 1) * 3 = 6 steps are done, however many took place.
      stage.set_done(converged ? all_steps : (pass - first_pass + 1) * sub_iterations);
      if (converged) break;
    }
    // The bits live in the optimiser, and would outlast this run if they stayed set.
    opt_.clear_listed_bits(held_nodes_);
    if (schedule_.repair) split_between_hard_nodes();
  }

private:
  /// Returns the gain of the last sub-iteration. The last pass gets one more while there is trouble left.
  double run_pass(const pass_plan& plan, bool is_last_pass, const run_context& stage) {
    for (unsigned done = 1;; ++done) {
      const double gain = run_sub_iteration(plan, done == 1);
      stage.advance();
      // By now the held nodes are those added in the sub-iteration just done. The costlier look at
      // the whole mesh is left to the end of the condition.
      const auto unsettled = [&] { return !held_nodes_.empty() || (gain > 1 && is_poor_mesh(opt_.mesh)); };
      // After the first and second sub-iteration, gain or trouble leads on. After the third, just
      // trouble in the last pass does, and after a fourth neither branch holds, so the loop ends.
      const bool go_on = done < sub_iterations ? gain > plan.improvement_bar || unsettled()
                                               : done == sub_iterations && is_last_pass && unsettled();
      if (stage.check_interruption() || !go_on) return gain;
    }
  }

  double run_sub_iteration(const pass_plan& plan, bool is_first) {
    split_nodes_.clear();
    rescue_nodes_.clear();
    // A ratio of 1 stands for no improvement.
    double gain = edits_.any() ? optimise_worst_tets(plan) : 1;
    if (edits_.insert_nodes && is_first) refine(plan);
    // The new nodes are moved for shape alone, with exponent 1, whatever the schedule weighs.
    gain = std::max(gain, opt_.smoother.relocate_nodes(rescue_nodes_, 1));

    // The old bits are cleared through the list that set them, so this must come before the swap
    // puts other nodes in it.
    opt_.clear_listed_bits(held_nodes_);
    if (schedule_.relocate_worst)
      gain = std::max(gain, relocate_worst_nodes(opt_, plan.element_limit, schedule_.exponent));
    std::swap(held_nodes_, rescue_nodes_);
    opt_.set_listed_bits(held_nodes_);
    return gain;
  }

  // The first sweep takes the worst tetrahedra whatever their quality. The second applies the
  // rescue rules to those up to the rescue quality, and leaves in `tets_` what `refine` starts
  // from.
  double optimise_worst_tets(const pass_plan& plan) {
    edge_rules improve = plan.improve;
    improve.repair = schedule_.repair;
    const pass_result improved =
        optimise_worst_elements(opt_, {.limit = plan.element_limit}, improve, tets_, split_nodes_);
    const pass_result rescued = optimise_worst_elements(
        opt_, {.max_quality = plan.rescue_quality, .limit = plan.element_limit}, plan.rescue, tets_, rescue_nodes_);
    return std::max(improved.best_ratio, rescued.best_ratio);
  }

  /// Adds nodes at the tetrahedra that no edge operator could rescue, and at poor ones that have no node to move.
  void refine(const pass_plan& plan) {
    // This call drops the tetrahedra it changes, so the next one turns to the neighbours of those
    // that took no node.
    refine_long_edges_th4(opt_, tets_, rescue_nodes_);
    refine_long_edges_alt_th4(opt_, tets_, refined_neighbour_share * plan.rescue_quality, rescue_nodes_);
    select_worst_elements(opt_, {.max_quality = plan.refine_quality, .limit = plan.element_limit}, tets_);
    keep_elements_on_hard_nodes(opt_.mesh, tets_);
    refine_long_edges_th4(opt_, tets_, rescue_nodes_);
  }

  // Sweeps the mesh until nothing changes or the budget ends, then splits the tetrahedra left on
  // hard nodes and smooths the added nodes.
  void split_between_hard_nodes() {
    const edge_rules forced{.exponent = schedule_.exponent, .repair = true};
    while (!opt_.budget.exhausted())
      if (optimise_worst_elements(opt_, {}, forced, tets_, split_nodes_).changes == 0) break;
    keep_elements_on_hard_nodes(opt_.mesh, tets_);
    refine_long_edges_th4(opt_, tets_, split_nodes_);
    opt_.smoother.relocate_nodes(split_nodes_, schedule_.exponent);
  }

  optimiser_th4& opt_;
  const tet_schedule& schedule_;
  edit_switches edits_;

  id_list tets_;
  id_list split_nodes_;
  id_list rescue_nodes_;  ///< Added at poor tetrahedra in this sub-iteration.
  id_list held_nodes_;    ///< Those of the one before, which are not to be collapsed again at once.
};

}  // namespace

pass_plan tet_pass_plan(unsigned pass, id_type tets, double exponent, const edit_switches& edits) {
  return {pass, tets, first_pass_share, exponent, edits};
}

void regularize_th4_passes(optimiser_th4& opt, const tet_schedule& schedule) {
  const unsigned last_pass = std::min(schedule.passes, most_passes);
  const edit_switches edits{.insert_nodes = schedule.insert_nodes && !opt.budget.exhausted(),
                            .collapse_edges = schedule.collapse_edges,
                            .remove_edges = schedule.remove_edges};
  if (opt.context.check_interruption() || last_pass == 0) return;
  if (!schedule.relocate_worst && !edits.any() && !schedule.repair) return;
  opt.collect_fixed_nodes();
  // A lone tetrahedron has no neighbour to trade with, but a repair can still split it.
  if (opt.inside_element_count() < (schedule.repair ? 1 : 2)) return;

  if (!edits.insert_nodes) opt.budget = {};
  if (opt.corner_angles) {
    opt.criteria.angles.rebuild(opt.mesh.points(), opt.mesh.elements(), opt.mesh.tags());
    opt.criteria.set_count_weights(schedule.exponent);
  }
  // The clamp guarantees at least one pass: with 5 passes, a first pass of 0 becomes 1 and one of
  // 9 becomes 5.
  tet_regulariser(opt, schedule, edits).run(std::clamp(schedule.first_pass, 1U, last_pass), last_pass);
  opt.criteria.angles.clear();
}

}  // namespace quor::brickwork
