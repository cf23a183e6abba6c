/*
 * Turns clusters of tetrahedra into mixed elements, wave by wave. The constructor shares the
 * kernel's nodes with the mixed mesh and bars the tetrahedra outside; `convert` then runs a wave's
 * candidates through repeated passes of skin recovery, cluster search and acceptance, and hands
 * back those that were formed; `finish_conversion`, to be called last, makes an element of each
 * inside tetrahedron left over and links the neighbours. Every element goes through `add_element`,
 * which keeps the map from tetrahedra to elements and the used and protected flags in step for
 * later candidates.
 */
#include "layers/th4_to_h8_converter.hpp"

#include <algorithm>

#include "core/id_lists.hpp"
#include "delaunay/auxiliary_mesh.hpp"
#include "geometry/quality.hpp"
#include "layers/skin_recovery.hpp"
#include "layers/tet_cluster.hpp"
#include "mesh/ball_search.hpp"
#include "optim/star_mover.hpp"
#include "optim/tet_schedule.hpp"

namespace quor::brickwork {

/// The passes over the candidates of one wave. Those whose faces are missing are tried again with more effort.
class th4_to_h8_converter::conversion {
public:
  conversion(th4_to_h8_converter& converter, std::span<const element> candidates, const node_budget& budget,
             const run_context& context)
      : converter_(converter),
        kernel_(converter.kernel_),
        candidates_(candidates),
        budget_(budget),
        context_(context),
        recovery_stage_(context, 1, count_of(candidates)),
        worker_(kernel_, node_budget::unlimited, recovery_stage_),
        recovery_(kernel_, worker_),
        cluster_(kernel_, converter.used_tets_, converter.mesh_.hard_input),
        queue_(all_ids(count_of(candidates))) {
    // Both point at the converter's live flags, so what one candidate takes is frozen for the next
    // in the same pass.
    worker_.frozen_tets = &converter.used_tets_;
    worker_.frozen_nodes = &converter.protected_nodes_;
  }

  void run(id_span pending_nodes) {
    constexpr unsigned passes = 6, first_smoothed_pass = 4;
    constexpr id_type allowance_step = 8;
    id_type allowance = 0;
    // Passes 1 to 3 allow 8, 16 and 24 Steiner nodes for each missing part. From pass 4 on, a good
    // candidate missed in the pass before brings smoothing and an unlimited allowance.
    for (unsigned pass = 1; pass <= passes; ++pass) {
      allowance += allowance_step;  // After a pass without limit this wraps round, and the effort starts low again.
      if (missed_good_candidate_ && pass >= first_smoothed_pass) {
        smooth_tets(pass == passes ? 2 : 1, pending_nodes);
        allowance = node_budget::unlimited;
      }
      merge_candidates(allowance);
      if (queue_.empty() || pass == passes || context_.check_interruption()) break;
    }
    // Collapses may have detached some of these nodes; only those left are charged to the budget.
    kernel_.keep_attached_nodes(steiner_nodes_);
  }

  bool is_formed(id_type candidate) const { return formed_.test(candidate); }
  id_span steiner_nodes() const { return steiner_nodes_; }

private:
  enum class outcome { formed, requeued, dropped };

  void smooth_tets(unsigned passes, id_span pending_nodes) {
    const temporary_stage stage(context_, 0, 0);
    optimiser_th4 opt(kernel_, stage);
    opt.outside_elements = &converter_.merged_tets_;
    opt.outside_nodes = &converter_.protected_nodes_;
    // A node merged from Steiner nodes stands in for them, and needs a size as they do.
    opt.merged_nodes = &steiner_nodes_;
    regularize_th4_passes(opt, {.passes = passes, .relocate_worst = false, .insert_nodes = false});
    star_mover mover(kernel_);
    mover.relocate_free_nodes(stage, pending_nodes, &converter_.protected_nodes_);
    mover.relocate_free_nodes(stage, steiner_nodes_, &converter_.protected_nodes_);
  }

  void merge_candidates(id_type allowance) {
    constexpr std::size_t check_interval = 1000;
    // Emptying the queue first lets it gather the candidates for the next pass, in their old
    // order.
    const id_list order = std::exchange(queue_, {});
    missed_good_candidate_ = false;
    pass_nodes_.clear();
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i % check_interval == check_interval - 1 && context_.check_interruption()) break;
      candidate_nodes_.clear();
      // Set afresh for each candidate, as the worker was built without a limit.
      worker_.spare_nodes = spare_nodes();
      const outcome result = merge_candidate(candidates_[order[i]], allowance);
      if (result == outcome::formed) formed_.set(order[i]);
      // The Steiner nodes of a requeued candidate stay until the end of the pass, while those of a
      // formed or dropped one are collapsed at once where possible.
      if (result == outcome::requeued)
        queue_.push_back(order[i]);
      else if (!candidate_nodes_.empty())
        worker_.remove_nodes_by_collapse(candidate_nodes_, {.repeat = result == outcome::dropped});
      append(pass_nodes_, candidate_nodes_);
    }
    worker_.remove_nodes_by_collapse(pass_nodes_);
    append(steiner_nodes_, pass_nodes_);
  }

  outcome merge_candidate(const element& candidate, id_type allowance) {
    constexpr double good_quality = 0.8;
    // A corner whose tetrahedra are all used cannot be a corner of a new cluster, so no recovery
    // is spent on it.
    if (!std::ranges::all_of(nodes_of(candidate), [&](node_id node) { return has_unused_tet(node); }))
      return outcome::dropped;

    const bool worth_nodes = shape_of(candidate) >= shape::W6;
    // The first try may add no node; only W6 and the shapes ordered after it get a second one that
    // may.
    skin_state state = recovery_.candidate_faces_present(candidate, 0, candidate_nodes_);
    if (state == skin_state::incomplete && worth_nodes)
      state = recovery_.candidate_faces_present(candidate, allowance, candidate_nodes_);
    if (state == skin_state::incomplete) {
      if (worth_nodes && shape_quality(kernel_.points(), candidate) > good_quality) missed_good_candidate_ = true;
      return outcome::requeued;
    }

    if (state == skin_state::impossible || !cluster_.collect_inner_tets(candidate, recovery_.skin()))
      return outcome::dropped;
    const auto tag = cluster_.accept_cluster(candidate);
    if (!tag) return outcome::dropped;
    converter_.add_element(candidate, *tag, cluster_.inner_tets());
    return outcome::formed;
  }

  bool has_unused_tet(node_id node) const {
    const auto unused = [&](element_id t) { return !converter_.used_tets_.test(t); };
    return search_ball(kernel_, node, kernel_.node_element(node), unused).has_value();
  }

  node_budget spare_nodes() const {
    // `budget_` is a copy that stays whole: from 100, with 30 nodes of earlier passes and 12 of
    // this one, 58 remain. The current candidate has no nodes yet when this is called.
    node_budget spare = budget_;
    spare.spend(count_of(steiner_nodes_) + count_of(pass_nodes_));
    return spare;
  }

  // Members are initialised in this order, and it matters: `worker_` takes `recovery_stage_`, and
  // `recovery_` takes `worker_`.
  th4_to_h8_converter& converter_;
  delaunay_mgr& kernel_;
  std::span<const element> candidates_;
  node_budget budget_;
  run_context context_;
  temporary_stage recovery_stage_;
  delaunay_th4_bdry worker_;
  skin_recovery recovery_;
  tet_cluster cluster_;

  id_list queue_;
  bit_vector formed_;
  bool missed_good_candidate_ = false;
  /// The Steiner nodes made for one candidate, in one pass, and in the passes before.
  id_list candidate_nodes_, pass_nodes_, steiner_nodes_;
};

th4_to_h8_converter::th4_to_h8_converter(delaunay_mgr& kernel, mixed_mesh& mesh, const run_context& context)
    : kernel_(kernel), mesh_(mesh), used_nodes_(kernel.hard_input.node_bits()) {
  constexpr id_type tets_per_element = 4;
  mesh_.share_nodes(kernel_);
  if (!mesh_.reserve(kernel_.node_capacity(), kernel_.element_capacity() / tets_per_element))
    context.raise_error(errors::no_memory_for_converted_element);
  // Being marked as used, the tetrahedra outside are never seeds and are erased from any fill.
  for (element_id t = 0; t < kernel_.element_count(); ++t)
    if (kernel_.tag(t) == outside_tag) mark_tet_used(t);
}

void th4_to_h8_converter::convert(std::vector<element>& candidates, const inner_nodes& nodes, node_budget& budget,
                                  const run_context& context) {
  if (context.check_interruption()) candidates.clear();
  if (candidates.empty()) return;

  // Starting from the used nodes drops the protection that earlier waves left on nodes that no
  // element took.
  protected_nodes_ = used_nodes_;
  for (const element& candidate : candidates)
    for (node_id node : nodes_of(candidate)) protected_nodes_.set(node);
  for (node_id node : nodes.pending)
    if (kernel_.locator.index().contains(node)) protected_nodes_.set(node);

  conversion passes(*this, candidates, budget, context);
  passes.run(nodes.pending);

  std::size_t formed = 0;
  // Compacts in place: with 0, 2 and 3 formed out of four, they move to 0, 1 and 2. The passes
  // read this same array, so this waits until they have run.
  for (id_type c = 0; c < candidates.size(); ++c)
    if (passes.is_formed(c)) candidates[formed++] = candidates[c];
  candidates.resize(formed);

  const id_span steiner_nodes = passes.steiner_nodes();
  budget.spend(count_of(steiner_nodes));
  // Has to come before the filling, because it sets the sizes that are to be filled to 0.
  sort_inner_nodes(nodes, steiner_nodes);
  if (context.check_interruption()) return;
  fill_missing_node_sizes(kernel_, nodes.pending);
  // Steiner nodes that ended up in an element's cluster are not among the pending nodes and are
  // filled here.
  fill_missing_node_sizes(kernel_, steiner_nodes);
}

/// The nodes that have waited, and the Steiner nodes, lose their sizes: the layers around them have changed.
void th4_to_h8_converter::sort_inner_nodes(const inner_nodes& nodes, id_span steiner_nodes) {
  kernel_.keep_attached_nodes(nodes.pending);
  std::erase_if(nodes.pending, [&](node_id node) { return used_nodes_.test(node); });
  copy_unflagged(steiner_nodes, used_nodes_, nodes.pending);
  for (node_id node : nodes.pending) kernel_.set_size(node, 0);
  // Added after the sizes are cleared, so the unused nodes of the wave keep theirs.
  copy_unflagged(nodes.of_wave, used_nodes_, nodes.pending);
  std::erase_if(nodes.of_wave, [&](node_id node) { return !used_nodes_.test(node); });
}

void th4_to_h8_converter::add_element(const element& nodes, tag_type tag, id_span cluster) {
  const element_id e = mesh_.add_element(nodes, tag, shape_quality(mesh_.points(), nodes));
  mesh_.link_element_nodes(e);
  // Recovery may have added tetrahedra since the last element was made.
  if (tet_element_.size() < kernel_.element_count()) tet_element_.resize(kernel_.element_count(), no_id);
  for (element_id t : cluster) {
    tet_element_[t] = e;
    merged_tets_.set(t);
    mark_tet_used(t);
  }
}

void th4_to_h8_converter::mark_tet_used(element_id t) {
  used_tets_.set(t);
  for (node_id node : kernel_.element(t)) {
    used_nodes_.set(node);
    protected_nodes_.set(node);
  }
}

void th4_to_h8_converter::finish_conversion(double exponent, const run_context& context) {
  optimiser_th4 opt(kernel_, context, {.use_sizes = true, .background_sizes = true});
  opt.outside_elements = &merged_tets_;
  opt.outside_nodes = &used_nodes_;
  // The elements already made are held fixed while the remaining tetrahedra are improved, for the
  // last time before they become elements themselves.
  regularize_th4_passes(opt, {.passes = 3, .exponent = exponent, .insert_nodes = false});

  for (element_id t = 0; t < kernel_.element_count(); ++t)
    if (kernel_.is_inside(t) && !merged_tets_.test(t))
      add_element(tet_record(kernel_.element(t)), kernel_.tag(t), {&t, 1});
  if (!link_elements()) context.raise_error(errors::converted_elements_not_linked);
}

/// Two elements meet wherever two of their tetrahedra do.
bool th4_to_h8_converter::link_elements() {
  for (element_id t = 0; t < kernel_.element_count(); ++t) {
    if (!merged_tets_.test(t)) continue;
    for (unsigned k = 0; k < tet_mesh::max_faces; ++k) {
      const element_id across = kernel_.neighbour(t, k);
      // Each pair is handled from its lower number. A quadrangle between two elements is reached
      // through both of its halves.
      if (across < t || !merged_tets_.test(across) || tet_element_[across] == tet_element_[t]) continue;
      if (!mesh_.adjacency().link_across(tet_element_[t], element_face(kernel_.element(t), k), tet_element_[across]))
        return false;
    }
  }
  return true;
}

}  // namespace quor::brickwork
