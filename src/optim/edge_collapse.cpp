#include "optim/edge_collapse.hpp"

#include <algorithm>
#include <iterator>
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
  id_span others;  ///< The other nodes of the ball, ascending.
  double quality;  ///< The worst in the ball.
  double fit;      ///< The worst of its edges.
};

template <class Mesh>
class edge_collapser {
public:
  edge_collapser(optimiser<Mesh>& opt, const collapse_rules& rules) : opt_(opt), work_(opt.work), rules_(rules) {}

  /// `ball` and `others` receive the lists of the result.
  std::optional<loose_end> examine(node_id node, node_id far_end, id_list& ball, id_list& others) {
    if (opt_.changed_nodes.test(node) || !closed_ball(opt_.mesh, node, rules_.conformal, ball)) return std::nullopt;
    double fit = rules_.edge_fit;
    if (opt_.params.weighs_lengths()) {
      others.clear();
      neighbours_in_elements(opt_.mesh, ball, node, others);
      sort_unique(others);
      std::erase(others, far_end);
      fit = std::min(fit, opt_.params.worst_fit(opt_.mesh, node, others));
    }
    nodes_of_elements(opt_.mesh, ball, others);
    std::erase(others, node);
    return loose_end{node, ball, others, opt_.mesh.min_stored_quality(ball), fit};
  }

  std::optional<double> merge_ends(const loose_end& a, const loose_end& b, std::optional<trial_node<Mesh>>& middle) {
    work_.collapse_ids.assign(a.ball.begin(), a.ball.end());
    append(work_.collapse_ids, b.ball);
    sort_unique(work_.collapse_ids);
    work_.nodes.clear();
    std::ranges::set_union(a.others, b.others, std::back_inserter(work_.nodes));
    take_old_configuration(std::min(a.quality, b.quality), std::min(a.fit, b.fit));

    add_middle_node(opt_, {a.node, b.node}, middle);
    const auto ratio = try_collapse({a.node, b.node, middle->id()}, work_.nodes);
    if (!ratio) middle.reset();
    return ratio;
  }

  /// The nearest neighbour that gains enough wins, not the best.
  std::optional<double> try_collapses(const loose_end& end) {
    work_.collapse_ids.assign(end.ball.begin(), end.ball.end());
    take_old_configuration(end.quality, end.fit);
    rank_collapse_targets(opt_.mesh, opt_.params, end.node, end.others, work_.ranking);
    for (id_type k = 0; k < std::min(rules_.most_targets, count_of(work_.ranking)); ++k) {
      const node_id target = work_.ranking[k].second;
      if (const auto ratio = try_collapse({end.node, target, target}, end.others)) return ratio;
    }
    return std::nullopt;
  }

private:
  /// Fewer new elements than this bring no new edge.
  static constexpr unsigned fewest_with_new_edges = std::same_as<Mesh, tet_mesh> ? 3 : 2;

  void take_old_configuration(double quality, double fit) {
    old_records_ = opt_.records_of(work_.collapse_ids);
    old_value_ = opt_.params.blend(quality, fit);
    threshold_ = std::max(quality * rules_.quality_factor, negligible_quality);
    criteria_current_ = false;
  }

  bool build(const node_merge& merge) {
    if constexpr (std::same_as<Mesh, tet_mesh>)
      collapsed_tets(merge, old_records_, work_.trial.elements);
    else if (!collapsed_elements_h8(opt_.mesh, merge, rules_.conformal, work_.collapse_ids, work_.trial.elements))
      return false;
    return !work_.trial.elements.empty();
  }

  std::optional<double> try_collapse(const node_merge& merge, id_span others) {
    auto& trial = work_.trial;
    if (!(old_value_ > 0) || !build(merge)) return std::nullopt;
    if (!qualities_above(opt_.mesh.points(), trial.elements, threshold_, trial.qualities)) return std::nullopt;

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
void rank_collapse_targets(const Mesh& mesh, const quality_params& params, node_id node, id_span others,
                           std::vector<ranked_id>& ranking) {
  ranking.clear();
  for (node_id other : others) {
    const double length = params.metric_length(mesh, node, other);
    const bool measured = length > 0 && length < std::numeric_limits<double>::max();
    ranking.emplace_back(measured ? length : distance(mesh.point(node), mesh.point(other)), other);
  }
  std::ranges::sort(ranking);
}

template <class Mesh>
std::optional<double> collapse_edge(optimiser<Mesh>& opt, const edge& e, const collapse_rules& rules,
                                    std::optional<trial_node<Mesh>>& middle) {
  edge_collapser<Mesh> collapser(opt, rules);
  const auto a = collapser.examine(e[0], e[1], opt.work.around.ball_a, opt.work.nodes_a);
  const auto b = collapser.examine(e[1], e[0], opt.work.around.ball_b, opt.work.nodes_b);
  std::optional<double> ratio;
  if (a && b) ratio = collapser.merge_ends(*a, *b, middle);
  if (a && !ratio) ratio = collapser.try_collapses(*a);
  if (b && !ratio) ratio = collapser.try_collapses(*b);
  return ratio;
}

template void rank_collapse_targets(const tet_mesh&, const quality_params&, node_id, id_span, std::vector<ranked_id>&);
template void rank_collapse_targets(const mixed_mesh&, const quality_params&, node_id, id_span,
                                    std::vector<ranked_id>&);
template std::optional<double> collapse_edge(optimiser<tet_mesh>&, const edge&, const collapse_rules&,
                                             std::optional<trial_node<tet_mesh>>&);
template std::optional<double> collapse_edge(optimiser<mixed_mesh>&, const edge&, const collapse_rules&,
                                             std::optional<trial_node<mixed_mesh>>&);

}  // namespace quor::brickwork
