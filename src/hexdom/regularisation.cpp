/*
 * Improves a mixed-element mesh by repeated passes that edit its connectivity, make it conformal,
 * turn wall quadrangles into faces and move nodes. The entry point at the end sets up one
 * optimiser and node budget, performs a full run, then judges the result and may start a second
 * run on the same optimiser and conformity state. A run loops over passes, and a pass over
 * sub-iterations that go on while they gain enough or something is still unsettled. Within a
 * sub-iteration the order is fixed: connectivity first, then conformity and walls, then positions,
 * so that nodes just added are relocated before the next round of edits.
 */
#include "hexdom/regularisation.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/guards.hpp"
#include "hexdom/conformity.hpp"
#include "hexdom/patterns/pattern_optimiser.hpp"
#include "hexdom/wall_faces.hpp"
#include "mesh/element_sets.hpp"
#include "optim/edge_passes.hpp"
#include "optim/pyramid_operators.hpp"
#include "optim/relocation.hpp"
#include "optim/schedule.hpp"

namespace quor::brickwork {
namespace {

constexpr double first_pass_share = 0.02;
// Progress is counted as if each pass took this many sub-iterations, whatever number it really
// takes.
constexpr unsigned sub_iterations = 3;
constexpr unsigned extended_sub_iterations = 5;

/// The lowest quality that is accepted for a wall quadrangle while there are other chances to enforce it.
constexpr double early_quad_tolerance = 0.01;
/// While there are, a rebuilt wall may also be somewhat worse than the elements that it replaces.
constexpr double early_quality_ratio = 0.5;

/// Patterns must gain at least this much on the last pass; earlier ones ask more.
constexpr double last_pass_gain = 1.001;
/// Smoothing takes the elements below this quality times the number of the pass.
constexpr double smoothed_quality_per_pass = 0.1;

struct pass_range {
  unsigned first, last;
};

/// One run of passes.
class mixed_regulariser {
public:
  // The initialisers rely on the declaration order of the members: settings_ comes before edits_,
  // and last_pass_ before first_pass_ and conforming_pass_. Whether nodes may be added is decided
  // here from the budget, so a second run must be constructed after the first has finished.
  mixed_regulariser(delaunay_h8& engine, optimiser_h8& opt, conformity_state& state, pass_range passes)
      : engine_(engine),
        settings_(engine.settings),
        mesh_(engine.mesh),
        opt_(opt),
        state_(state),
        edits_{.insert_nodes = settings_.add_nodes && !opt.budget.exhausted(),
               .collapse_edges = settings_.remove_nodes,
               .remove_edges = settings_.transform_elements},
        last_pass_(std::min(passes.last, most_passes)),
        first_pass_(std::min(passes.first, last_pass_)),
        conforming_pass_((3 * last_pass_ + 3) / 4),
        walls_wanted_(state.wall_quads_wanted && (state.conform_wanted || state.conformal)) {}

  void run() {
    if (opt_.context.check_interruption()) return;
    opt_.collect_fixed_nodes();
    // With at most one element inside there is nothing to match or rebuild, so both goals count as
    // reached.
    if (opt_.inside_element_count() <= 1) {
      state_.conformal = state_.wall_quads_done = true;
      mesh_.adjacency().set_conforming_mode(true);
      return;
    }
    if (!settings_.smooth_nodes && !edits_.any() && !conformity_open() && !walls_open()) return;

    if (!edits_.insert_nodes) opt_.budget = {};
    rebuild_corner_angles();
    opt_.criteria.set_count_weights(settings_.optim_weight);
    const run_context stage = opt_.context.stage_context_steps(1, (last_pass_ - first_pass_ + 1) * sub_iterations);
    for (pass_ = first_pass_; pass_ <= last_pass_ && !stage.check_interruption(); ++pass_) {
      run_pass(stage);
      // Realigns the progress after a pass that stopped early or was extended. With 8 passes there
      // are 24 steps, and the first pass ends at 3 even if it broke off after one sub-iteration.
      stage.set_done((pass_ - first_pass_ + 1) * sub_iterations);
    }
    // The optimiser outlives this run, so the bits set by the last sub-iteration must be cleared
    // while the list of their nodes still exists.
    opt_.clear_listed_bits(held_nodes_);
    opt_.criteria.angles.clear();
  }

private:
  bool conformity_open() const { return state_.conform_wanted && !state_.conformal; }
  bool walls_open() const { return walls_wanted_ && !state_.wall_quads_done; }
  bool is_last_pass() const { return pass_ == last_pass_; }
  // Gains are ratios, so 1 means no improvement, and the sub-iteration keeps its largest.
  void note_gain(double gain) { gain_ = std::max(gain_, gain); }

  void run_pass(const run_context& stage) {
    const pass_plan plan(pass_, opt_.inside_element_count(), first_pass_share, settings_.optim_weight, edits_);
    for (unsigned k = 0, limit = sub_iterations; k < limit; ++k) {
      // Read before the sub-iteration, which may close conformity. Asked afterwards, a success
      // would no longer show, and the pass could end without repairing the shapes that the
      // conformation left.
      const bool conforms = pass_ == conforming_pass_ && conformity_open();
      run_sub_iteration(plan, k);
      stage.advance();
      const bool unsettled =
          conforms || (is_last_pass() && (conformity_open() || walls_open())) || (gain_ > 1 && is_poor_mesh(mesh_));
      // The last pass has no successor to finish its work, so it gets two more sub-iterations if
      // the third still leaves something unsettled. Each of them is again subject to the break
      // below.
      if (unsettled && is_last_pass() && k + 1 == sub_iterations) limit = extended_sub_iterations;
      if (stage.check_interruption() || !(unsettled || gain_ > plan.improvement_bar)) break;
    }
  }

  void run_sub_iteration(const pass_plan& plan, unsigned k) {
    gain_ = 1;
    new_nodes_.clear();
    if (edits_.any() && k % 2 == 0) apply_patterns(plan);
    // In the first sub-iteration the elements beyond rescue are left to refine(); later ones let
    // the rescue itself repair when nodes may be added.
    if (edits_.any()) optimise_worst_edges(plan, edits_.insert_nodes && k != 0);
    if (edits_.insert_nodes && k == 0) refine(plan);
    // The hold covers the connectivity edits only. The bits must go before the swap below, while
    // the list still names the nodes for which they were set.
    opt_.clear_listed_bits(held_nodes_);
    attend_to_conformity(k == 0);
    move_nodes(plan);
    std::swap(held_nodes_, new_nodes_);
    opt_.set_listed_bits(held_nodes_);
  }

  // ---- Connectivity

  void apply_patterns(const pass_plan& plan) {
    if (opt_.context.check_interruption()) return;
    const scoped_value exponent(opt_.params.shape_exponent, settings_.optim_weight);
    pattern_optimiser patterns(opt_);
    // Before the last pass the required gain is a root of the plan's bar, and a higher root with
    // each pass. A bar of 1.21 would become 1.1 on pass 1, and about 1.05 on pass 3.
    patterns.setup_pattern_pass(
        {.remove_nodes = settings_.remove_nodes,
         .transform_elements = settings_.transform_elements,
         .conformal = state_.conformal,
         .flat_split_quads = !state_.conformal && !state_.conform_wanted,
         .matched_face_gain = 2,
         .hard_face_gain = 3,
         .min_quality = negligible_quality,
         .min_quality_ratio = 0.25,
         .gain_threshold = is_last_pass() ? last_pass_gain : std::pow(plan.improvement_bar, 1.0 / (pass_ + 1))});
    note_gain(patterns.apply_best_patterns().best_gain);
  }

  /// Leaves in `elements_` the poor ones that could not be rescued.
  void optimise_worst_edges(const pass_plan& plan, bool repair) {
    const auto optimise = [&](const element_selection& which, edge_rules rules, id_list& added) {
      rules.conformal = state_.conformal;
      note_gain(optimise_worst_elements(opt_, which, rules, elements_, added).best_ratio);
    };
    edge_rules thin_out = plan.improve, rescue = plan.rescue;
    thin_out.collapse_below = edits_.collapse_edges ? 1 : 0;
    thin_out.split_above = edge_rules::endless;
    rescue.repair = repair;

    // Nodes of the first two sweeps are dropped from the bookkeeping; only those of the rescue are
    // relocated and held.
    id_list settled_nodes;
    optimise({.limit = plan.element_limit}, plan.improve, settled_nodes);
    optimise({.limit = 3 * plan.element_limit, .last_shape = shape::T4}, thin_out, settled_nodes);
    // Must come last, because refine() splits what this sweep leaves in the list.
    optimise({.max_quality = plan.rescue_quality, .limit = plan.element_limit}, rescue, new_nodes_);
  }

  /// Adds nodes at the elements that could not be rescued, and at poor small ones that have no node to move.
  void refine(const pass_plan& plan) {
    split_longest_edges_of(elements_);
    select_worst_elements(
        opt_, {.max_quality = plan.refine_quality, .limit = plan.element_limit, .last_shape = shape::P5}, elements_);
    keep_elements_on_hard_nodes(mesh_, elements_);
    split_longest_edges_of(elements_);
    // While the mesh is not yet conformal, pyramids are split even with an exhausted budget.
    if (!settings_.transform_elements || elements_.empty() || (state_.conformal && opt_.budget.exhausted())) return;

    split_pyramids_pass(opt_, elements_, state_.conformal, new_nodes_);
    id_list neighbours;
    mesh_.adjacency().neighbours_of_elements(elements_, neighbours);
    split_pyramids_pass(opt_, neighbours, state_.conformal, new_nodes_);
  }

  void split_longest_edges_of(id_list& elements) {
    note_gain(split_longest_edges(opt_, elements, state_.conformal, new_nodes_).best_ratio);
  }

  // ---- Conformity and walls

  void attend_to_conformity(bool first_of_pass) {
    id_list added, at_missing_quads;
    bool changed = false;
    if (first_of_pass && !state_.wall_quads_done) {
      // If as many walls are missing as there are in total, none was recovered and the mesh counts
      // as unchanged. An enforcement that ended early reports 0 missing, which merely costs a
      // rebuild of the angles.
      changed = enforce_walls(cautious_limits(early_quality_ratio), added).missing < engine_.walls.size();
      append(new_nodes_, added);
    }
    if (pass_ == conforming_pass_ && conformity_open()) {
      opt_.context.display(1, "  Conformation.\n");
      state_.conformal = make_conformal(mesh_, conformity::full, engine_.context, added);
      changed = true;
    }
    // Tested after the conformation above, so that a mesh that has just become conformal can have
    // its walls completed in the same sub-iteration.
    if (pass_ == conforming_pass_ && walls_open()) changed |= insist_on_walls(added, at_missing_quads);
    engine_.sizes_from_background(added);
    // Conformation and wall enforcement edit the mesh without going through the optimiser, so its
    // corner angles are out of date until rebuilt. The splitting below already needs them.
    if (changed) rebuild_corner_angles();

    // After the third failure, room is made at every element in the way, and not only where no node can move.
    if (failed_enforcements_ <= 2) keep_elements_on_hard_nodes(mesh_, at_missing_quads);
    split_longest_edges_of(at_missing_quads);
  }

  /// Tells whether the mesh may have changed.
  bool insist_on_walls(id_list& added, id_list& at_missing_quads) {
    opt_.context.display(1, "  Wall-quad enforcement.\n");
    const wall_quad_limits last_resort{.quality_ratio = negligible_quality,
                                       .good_quality = settings_.quad_tolerance,
                                       .least_quality = negligible_quality};
    // The lowest demands apply only once an earlier attempt of this run has failed and the mesh is
    // conformal. Until then a rebuilt wall must still meet the cautious tolerance, though it may
    // be far worse than what it replaces.
    wall_report report = enforce_walls(
        failed_enforcements_ > 0 && state_.conformal ? last_resort : cautious_limits(negligible_quality), added);
    // Having no wall missing is not enough: while the mesh is not conformal, the walls stay open
    // and are tried again.
    if (report.missing > 0)
      ++failed_enforcements_;
    else
      state_.wall_quads_done = state_.conformal;
    at_missing_quads = std::move(report.elements);
    return report.missing < engine_.walls.size();
  }

  // Equal good and least qualities leave no room for a second-best star: one that is not good
  // enough to end the search cannot be kept as a fallback either. A tolerance of 0.001 is raised
  // to 0.01, while 0.05 stays.
  wall_quad_limits cautious_limits(double quality_ratio) const {
    const double tolerance = std::max(settings_.quad_tolerance, early_quad_tolerance);
    return {.quality_ratio = quality_ratio, .good_quality = tolerance, .least_quality = tolerance};
  }

  wall_report enforce_walls(const wall_quad_limits& limits, id_list& added) {
    wall_report report = enforce_wall_faces(mesh_, engine_.walls, state_.conformal, limits, engine_.context, added);
    // Accumulates over all attempts, so an attempt cut short later does not undo an earlier
    // complete look at the walls.
    state_.wall_quads_tried |= report.listed;
    return report;
  }

  void rebuild_corner_angles() { opt_.criteria.angles.rebuild(mesh_.points(), mesh_.elements(), mesh_.tags()); }

  // ---- Positions

  void move_nodes(const pass_plan& plan) {
    const double p = settings_.optim_weight;
    // New nodes are placed even when smoothing is switched off, since they were inserted without
    // regard to their final position.
    note_gain(relocate_nodes(opt_, new_nodes_, p, state_.conformal));
    if (!settings_.smooth_nodes) return;
    note_gain(relocate_worst_nodes(opt_, plan.element_limit, p, state_.conformal));
    // The bound rises with the pass, 0.1 on the first and 0.3 on the third, so smoothing reaches
    // better elements as the run goes on. Tetrahedra are left out.
    const element_selection poor{
        .max_quality = smoothed_quality_per_pass * pass_, .limit = plan.element_limit, .first_shape = shape::P5};
    note_gain(smooth_nodes(opt_, poor, p, state_.conformal));
  }

  delaunay_h8& engine_;
  const mesher::settings_type& settings_;
  mixed_mesh& mesh_;
  optimiser_h8& opt_;
  conformity_state& state_;
  const edit_switches edits_;
  const unsigned last_pass_, first_pass_;
  // Three quarters of the last pass, rounded up: 1 gives 1, 4 gives 3, 5 gives 4 and 8 gives 6.
  const unsigned conforming_pass_;  ///< A run that starts later than that pass leaves conformity as it is.
  const bool walls_wanted_;

  unsigned pass_ = 0;
  unsigned failed_enforcements_ = 0;
  double gain_ = 1;  ///< The largest of this sub-iteration.
  id_list elements_;
  id_list new_nodes_;   ///< Added at poor elements and at walls in this sub-iteration.
  id_list held_nodes_;  ///< Those of the one before, which are not to be removed again at once.
};

bool is_mostly_tets_and_pyramids(const mixed_mesh& mesh) {
  id_type all = 0, small = 0;
  for (element_id e = 0; e < mesh.element_count(); ++e) {
    if (!mesh.is_inside(e)) continue;
    ++all;
    if (shape_of(mesh.element(e)) <= shape::P5) ++small;
  }
  // Asks for a strict majority despite the integer division: 2 of 3 pass, 2 of 4 do not, and an
  // empty mesh gives false.
  return small > all / 2;
}

}  // namespace

void regularize_h8(delaunay_h8& engine, conformity_state& state) {
  mixed_mesh& mesh = engine.mesh;
  const unsigned level = engine.settings.optim_level;
  if (level == 0) return;

  optimiser_h8 opt(mesh, engine.context.stage_context(regularisation_stage),
                   {.use_sizes = true, .background_sizes = engine.background != nullptr, .corner_angles = true},
                   engine.background);
  // Set once for both runs, so the second has only what the first left over.
  opt.budget = node_budget::under_limit(engine.settings.nodes_limit, mesh.count_used_nodes());
  opt.tet_hard_input = engine.tet_hard_input;
  opt.conform_elements_local = [&](id_span shell, id_list& repaired, id_list& new_nodes) {
    conform_elements_local(mesh, shell, repaired, new_nodes);
  };

  mixed_regulariser(engine, opt, state, {1, level}).run();
  // Besides ending the low levels, this keeps the level - 2 below at 1 or more.
  if (level <= 2) return;
  const bool poor = is_poor_mesh(mesh);
  // A mesh that is not poor gets just one more pass at the full level. From level 4 on, that pass
  // normally lies beyond the conforming pass, as 4 lies beyond 3, so it tries the walls only
  // cautiously; at level 3 the two coincide.
  if (state.is_open() || is_mostly_tets_and_pyramids(mesh))
    mixed_regulariser(engine, opt, state, {poor ? 1 : level, level}).run();
  else if (poor)
    mixed_regulariser(engine, opt, state, {1, level - 2}).run();
}

}  // namespace quor::brickwork
