#include "optim/edge_collapse.hpp"

#include <algorithm>
#include <limits>

#include "geometry/quality.hpp"
#include "mesh/element_sets.hpp"
#include "mesh/walks.hpp"
#include "optim/collapsed_elements.hpp"
#include "optim/edge_split.hpp"

namespace quor::brickwork {
namespace {

bool closed_ball(const tet_mesh& mesh, node_id node, bool /*conformal*/, id_list& ball) {
  return element_ball(mesh, node, ball);
}

bool closed_ball(const mixed_mesh& mesh, node_id node, bool conformal, id_list& ball) {
  const bool closed = conformal ? element_ball(mesh, node, ball) : adjacency_ball(mesh, node, ball).closed;
  std::ranges::sort(ball);
  return closed;
}

/// An end of the edge that may disappear.
struct loose_end {
  node_id node;
  id_span ball;
  id_span others;  ///< The other nodes of the ball, each once.
  double quality;  ///< The worst in the ball.
  double fit;      ///< The worst of its edges.
};

template <class Mesh>
class edge_collapser {
public:
  edge_collapser(optimiser<Mesh>& opt, const collapse_rules& rules) : opt_(opt), work_(opt.work), rules_(rules) {}

  /// `ball` and `others` receive the lists of the result.
  std::optional<loose_end> examine(node_id node, node_id far_end, id_list& ball, id_list& others) {
    if (opt_.changed_nodes.test(node)) return std::nullopt;
    const auto* known = remembered_ball(node);
    if (known != nullptr)
      ball.assign(known->elements.begin(), known->elements.end());
    else if (!closed_ball(opt_.mesh, node, rules_.conformal, ball))
      return std::nullopt;
    double fit = rules_.edge_fit;
    if (opt_.params.weighs_lengths()) {
      stamp_array& seen = start_list(others, far_end);
      for_each_listed(opt_.mesh, ball, [&](const auto& record) {
        if (const auto corner = node_index(record, node)) node_neighbours_unique(record, *corner, seen, others);
      });
      fit = std::min(fit, opt_.params.worst_fit(opt_.mesh, node, others));
    }
    if (known != nullptr) {
      others.assign(known->others.begin(), known->others.end());
    } else {
      collect_unmarked_nodes(opt_.mesh, ball, start_list(others, node), others);
      if (opt_.remembered != nullptr) opt_.remembered->remember_ball(node, opt_.mesh.node_element(node), ball, others);
    }
    return loose_end{node, ball, others, opt_.mesh.min_stored_quality(ball), fit};
  }

  std::optional<double> merge_ends(const loose_end& a, const loose_end& b, std::optional<trial_node<Mesh>>& middle) {
    work_.collapse_ids.assign(a.ball.begin(), a.ball.end());
    append(work_.collapse_ids, b.ball);
    sort_unique(work_.collapse_ids);
    // The nodes round both ends count only for the lengths of the new edges.
    if (opt_.params.weighs_lengths())
      collect_unmarked_nodes(opt_.mesh, work_.collapse_ids, start_list(work_.nodes, a.node), work_.nodes);
    else
      work_.nodes.clear();
    take_old_configuration(std::min(a.quality, b.quality), std::min(a.fit, b.fit));

    add_middle_node(opt_, {a.node, b.node}, middle);
    const node_merge merge{a.node, b.node, middle->id()};
    const auto ratio = is_fit(merge) ? gain_of(merge, work_.nodes) : std::nullopt;
    if (!ratio) middle.reset();
    return ratio;
  }

  /// The nearest neighbour that gains enough wins, not the best.
  std::optional<double> try_collapses(const loose_end& end) {
    work_.collapse_ids.assign(end.ball.begin(), end.ball.end());
    take_old_configuration(end.quality, end.fit);
    rank_collapse_targets(opt_.mesh, opt_.params, end.node, end.others, rules_.most_targets, work_.ranking);
    const id_type targets = std::min(rules_.most_targets, count_of(work_.ranking));
    bool all_unfit = true;
    for (id_type k = unfit_targets(end.node); k < targets; ++k) {
      const node_id target = work_.ranking[k].second;
      const node_merge merge{end.node, target, target};
      if (!is_fit(merge)) continue;
      all_unfit = false;
      if (const auto ratio = gain_of(merge, end.others)) return ratio;
    }
    if (all_unfit && opt_.remembered != nullptr) {
      unsigned& known = opt_.remembered->unfit_targets.insert({end.node, 0}).entry->value;
      known = std::max(known, rules_.most_targets);
    }
    return std::nullopt;
  }

  /// Whether it is known that `node` cannot go as long as the other end of its edge stays.
  bool is_stuck(node_id node, node_id far_end) const {
    return opt_.changed_nodes.test(far_end) && unfit_targets(node) >= rules_.most_targets;
  }

private:
  /// Fewer new elements than this bring no new edge.
  static constexpr unsigned fewest_with_new_edges = std::same_as<Mesh, tet_mesh> ? 3 : 2;

  /// Empties the list, and gives the stamps that keep repeats and `except` out of it.
  stamp_array& start_list(id_list& nodes, node_id except) const {
    stamp_array& seen = opt_.mesh.stamps();
    seen.new_stamp();
    seen.mark(except);
    nodes.clear();
    return seen;
  }

  void take_old_configuration(double quality, double fit) {
    old_records_ = opt_.records_of(work_.collapse_ids);
    old_value_ = opt_.params.blend(quality, fit);
    threshold_ = std::max(quality * rules_.quality_factor, negligible_quality);
    criteria_current_ = false;
  }

  const node_memory::ball* remembered_ball(node_id node) const {
    return opt_.remembered != nullptr ? opt_.remembered->find_ball(node, opt_.mesh.node_element(node)) : nullptr;
  }

  unsigned unfit_targets(node_id node) const {
    const auto* known = opt_.remembered != nullptr ? opt_.remembered->unfit_targets.find(node) : nullptr;
    return known != nullptr ? known->value : 0;
  }

  /// Makes the trial elements, and tells whether there are some and all are good enough.
  bool is_fit(const node_merge& merge) {
    auto& trial = work_.trial;
    if constexpr (std::same_as<Mesh, tet_mesh>) {
      return collapsed_tets_above(opt_.mesh.points(), merge, old_records_, threshold_, trial.elements,
                                  trial.qualities) &&
             !trial.elements.empty();
    } else {
      return collapsed_elements_h8(opt_.mesh, merge, rules_.conformal, work_.collapse_ids, trial.elements) &&
             !trial.elements.empty() &&
             qualities_above(opt_.mesh.points(), trial.elements, threshold_, trial.qualities);
    }
  }

  /// The ratio of the value of the trial elements to the old one, if it is high enough.
  std::optional<double> gain_of(const node_merge& merge, id_span others) {
    auto& trial = work_.trial;
    // Against a worthless ball every valid collapse gains; a negative value would turn the comparison round.
    if (!(old_value_ >= 0)) return std::nullopt;

    // Few collapses are valid, so the reference waits for one that is.
    if (!std::exchange(criteria_current_, true)) opt_.criteria.update_criterion_refs(old_records_);
    trial.value = opt_.criteria.config_value(trial.elements) *
                  opt_.params.blend(std::ranges::min(trial.qualities), collapse_size_factor(merge, others));
    if (!(trial.value > std::max(rules_.required_ratio * old_value_, negligible_quality))) return std::nullopt;
    return trial.value / old_value_;
  }

  double collapse_size_factor(const node_merge& merge, id_span others) const {
    double fit = 1;
    if (!opt_.params.weighs_lengths() || work_.trial.elements.size() < fewest_with_new_edges) return fit;
    for (node_id other : others)
      if (other != merge.from && other != merge.to)
        fit = std::min(fit, opt_.params.edge_fit(opt_.mesh, merge.survivor, other));
    return fit;
  }

  optimiser<Mesh>& opt_;
  typename optimiser<Mesh>::scratch& work_;
  const collapse_rules& rules_;

  typename optimiser<Mesh>::element_span old_records_;
  double old_value_ = 0, threshold_ = 0;
  bool criteria_current_ = false;
};

}  // namespace

template <class Mesh>
void rank_collapse_targets(const Mesh& mesh, const quality_params& params, node_id node, id_span others, id_type most,
                           std::vector<ranked_id>& ranking) {
  ranking.clear();
  for (node_id other : others) {
    const double length = params.metric_length(mesh, node, other);
    const bool measured = length > 0 && length < std::numeric_limits<double>::max();
    ranking.emplace_back(measured ? length : distance(mesh.point(node), mesh.point(other)), other);
  }
  // A large ball has thousands of neighbours, of which a few are tried.
  const auto kept = ranking.begin() + std::min<std::ptrdiff_t>(most, std::ssize(ranking));
  std::ranges::partial_sort(ranking, kept);
  ranking.erase(kept, ranking.end());
}

template <class Mesh>
std::optional<double> collapse_edge(optimiser<Mesh>& opt, const edge& e, const collapse_rules& rules,
                                    std::optional<trial_node<Mesh>>& middle) {
  edge_collapser<Mesh> collapser(opt, rules);
  if (collapser.is_stuck(e[0], e[1]) || collapser.is_stuck(e[1], e[0])) return std::nullopt;
  const auto a = collapser.examine(e[0], e[1], opt.work.around.ball_a, opt.work.nodes_a);
  const auto b = collapser.examine(e[1], e[0], opt.work.around.ball_b, opt.work.nodes_b);
  std::optional<double> ratio;
  if (a && b) ratio = collapser.merge_ends(*a, *b, middle);
  if (a && !ratio) ratio = collapser.try_collapses(*a);
  if (b && !ratio) ratio = collapser.try_collapses(*b);
  return ratio;
}

template void rank_collapse_targets(const tet_mesh&, const quality_params&, node_id, id_span, id_type,
                                    std::vector<ranked_id>&);
template void rank_collapse_targets(const mixed_mesh&, const quality_params&, node_id, id_span, id_type,
                                    std::vector<ranked_id>&);
template std::optional<double> collapse_edge(optimiser<tet_mesh>&, const edge&, const collapse_rules&,
                                             std::optional<trial_node<tet_mesh>>&);
template std::optional<double> collapse_edge(optimiser<mixed_mesh>&, const edge&, const collapse_rules&,
                                             std::optional<trial_node<mixed_mesh>>&);

}  // namespace quor::brickwork
