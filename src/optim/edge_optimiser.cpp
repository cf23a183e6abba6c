#include "optim/edge_optimiser.hpp"

#include <algorithm>

#include "core/guards.hpp"
#include "mesh/element_sets.hpp"
#include "mesh/shell_step.hpp"
#include "mesh/walks.hpp"
#include "optim/edge_collapse.hpp"
#include "optim/edge_removal.hpp"
#include "optim/edge_split.hpp"
#include "optim/pyramid_operators.hpp"

namespace quor::brickwork {
namespace {

/// An inner edge, whose shell is `work.around.shell`.
struct edge_site {
  edge ends;
  bool conforming = true;
  bool diagonal_only = false;  ///< It is no edge but the diagonal of a quadrangle between two elements.
  bool forced_split = false;
};

// ---- Finding the site in a tetrahedral mesh

/// The shell and ring of an edge that no excluded tetrahedron surrounds, as `edge_shell_ring` gives them. Any other
/// edge has no site, so its turn stops at the first excluded tetrahedron or at the border.
bool free_shell_ring(optimiser_th4& opt, const edge& e, element_id owner) {
  id_list& shell = opt.work.around.shell;
  id_list& ring = opt.work.ring;
  shell.clear();
  ring.clear();
  const auto first = find_element_with_edge(opt.mesh, e, owner);
  if (!first) return false;
  shell_step step = first_step(opt.mesh, e, *first);
  do {
    if (opt.excluded_elements.test(step.id)) return false;
    shell.push_back(step.id);
    ring.push_back(step.behind);
    step = next_step(opt.mesh, step);
  } while (step.id != *first && step.id != no_id);
  return step.id == *first;
}

// ---- Finding the site in a mixed mesh

bool has_edge(const mixed_mesh& mesh, element_id id, const edge& e) {
  return element_edge_index(mesh.element(id), e[0], e[1]).has_value();
}

/// Works from the balls of both ends, so it needs no element of the shell.
std::optional<edge_site> search_site(const mixed_mesh& mesh, const edge& e, bool conformal,
                                     edge_neighbourhood& around) {
  around.gather(mesh, e, links_for(conformal));
  if (!around.shell.empty()) {
    if (!around.closed) return std::nullopt;
    return edge_site{.ends = e, .conforming = around.conforming};
  }
  intersection_into(around.ball_a, around.ball_b, around.shell);
  std::erase_if(around.shell, [&](element_id id) { return !edge_or_diagonal_index(mesh.element(id), e[0], e[1]); });
  if (around.shell.size() != 2) return std::nullopt;
  return edge_site{.ends = e, .diagonal_only = true};
}

/// For an edge, a turn from the item's own element nearly always settles the matter, at a fraction of the cost of two
/// balls.
std::optional<edge_site> find_site(const mixed_mesh& mesh, const edge_item& item, bool conformal,
                                   edge_neighbourhood& around) {
  const element& owner = mesh.element(item.owner);
  const edge e = element_edge(owner, item.local_edge);
  const bool owner_has_edge = item.local_edge < edge_count(owner);
  id_list& shell = around.shell;
  const walk_flags flags = adjacency_edge_shell(mesh, e, shell, item.owner);
  if (!flags.closed) return owner_has_edge ? std::nullopt : search_site(mesh, e, conformal, around);
  if (conformal && owner_has_edge) return edge_site{.ends = e, .conforming = flags.conforming};

  // The shell starts where `search_site` would start it.
  const auto first =
      std::ranges::min_element(shell, {}, [&](element_id id) { return std::pair(!has_edge(mesh, id, e), id); });
  std::rotate(shell.begin(), first, shell.end());
  if (has_edge(mesh, shell.front(), e)) return edge_site{.ends = e, .conforming = flags.conforming};
  // A turn across a quadrangle and back sees neither a third element that has the same diagonal nor one that has the
  // pair as an edge: only the balls do.
  return search_site(mesh, e, conformal, around);
}

void repair_shell(optimiser_h8& opt, id_list& new_nodes) {
  const auto replaced = opt.records_of(opt.work.around.shell);
  opt.work.trial.elements.assign(replaced.begin(), replaced.end());
  const std::size_t known = new_nodes.size();
  id_list& repaired = opt.work.new_ids;
  opt.conform_elements_local(opt.work.around.shell, repaired, new_nodes);

  const id_span created = id_span(new_nodes).subspan(known);
  for (node_id node : created) opt.criteria.angles.reset_node_solid_angle(node);
  opt.criteria.angles.update_node_angles(opt.work.trial.elements, opt.records_of(repaired));
  opt.budget.spend(count_of(created));
}

// ---- The contest of the operators

template <class Mesh>
class edge_contest {
public:
  edge_contest(optimiser<Mesh>& opt, const edge_site& site, const edge_rules& rules)
      : opt_(opt),
        site_(site),
        rules_(rules),
        shell_(opt.work.around.shell),
        best_(opt.work.best),
        exponent_(opt.params.shape_exponent, rules.exponent) {}

  std::optional<double> run(id_list& new_nodes) {
    if (opt_.excluded_elements.any_of(shell_) || !measure()) return std::nullopt;
    try_removal();
    try_split();
    const double ratio = best_.elements.empty() ? rules_.required_ratio : best_.value / value_;

    if (const auto collapse_ratio = try_collapse(ratio)) return commit_collapse() ? collapse_ratio : std::nullopt;
    if (!(ratio > rules_.required_ratio) || !opt_.commit(shell_, best_.elements, best_.qualities)) return std::nullopt;
    if (split_node_) {
      split_node_->keep();
      opt_.budget.spend();
      new_nodes.push_back(split_node_->id());
    }
    return ratio;
  }

private:
  static constexpr double side_per_diagonal = 0.7071067811865476;
  static constexpr double most_collapse_targets = 6;

  /// Values the shell as it is. False when it is beyond help, or its edge has no size.
  bool measure() {
    const double quality = opt_.mesh.min_stored_quality(shell_);
    if (opt_.params.weighs_lengths()) {
      length_ = opt_.params.metric_length(opt_.mesh, site_.ends[0], site_.ends[1]);
      if (!(length_ > 0 && length_ < edge_rules::endless)) return false;
      if (site_.diagonal_only) length_ *= side_per_diagonal;
    }
    if (quality < negligible_quality) return false;
    value_ = opt_.params.blend(quality, folded_length(length_));
    threshold_ = std::max(rules_.quality_factor * quality, negligible_quality);
    best_.elements.clear();
    best_.value = std::max(rules_.required_ratio * value_, negligible_quality);
    return true;
  }

  /// Most edges meet no operator, so the criteria are told of the shell only when one does.
  void refer_criteria_to_shell() {
    if (!std::exchange(criteria_current_, true)) opt_.criteria.update_criterion_refs(opt_.records_of(shell_));
  }

  void try_removal() {
    if (rules_.largest_ring == 0 || !site_.conforming) return;
    id_list& ring = opt_.work.ring;
    edge axis = site_.ends;
    if constexpr (std::same_as<Mesh, mixed_mesh>) {
      const shape_counts counts = count_element_kinds(opt_.mesh, shell_);
      if (counts.wedges + counts.hexes != 0) return;
      axis = adjacency_edge_ring(opt_.mesh, shell_, site_.ends, ring);
      if (ring.empty() && rules_.largest_ring >= 3 && counts == shape_counts{.tets = 1, .pyramids = 2}) {
        refer_criteria_to_shell();
        swap_pyramid_tets(opt_, site_.ends, shell_, threshold_, best_);
      }
    }
    if (ring.empty() || ring.size() > rules_.largest_ring) return;
    refer_criteria_to_shell();
    remove_edge_best(opt_, axis, ring, threshold_, best_);
  }

  void try_split() {
    if (site_.forced_split) {
      opt_.params.shape_exponent = 1;
      best_.value = threshold_ = negligible_quality;
    } else if (opt_.budget.exhausted() || !(length_ > rules_.split_above) || site_.diagonal_only || !site_.conforming) {
      return;
    }
    refer_criteria_to_shell();
    split_edge(opt_, site_.ends, shell_, threshold_, best_, split_node_);
  }

  /// The worse the shell, the more targets are tried.
  std::optional<double> try_collapse(double ratio_to_beat) {
    if (site_.forced_split || !(length_ < rules_.collapse_below)) return std::nullopt;
    const collapse_rules rules{
        .edge_fit = folded_length(length_),
        .quality_factor = rules_.quality_factor,
        .most_targets = static_cast<unsigned>(std::clamp(1 / value_, 1.0, most_collapse_targets)),
        .required_ratio = ratio_to_beat,
        .conformal = rules_.conformal,
    };
    return collapse_edge(opt_, site_.ends, rules, merged_node_);
  }

  /// The node that the collapse leaves costs one, whether it is new or the neighbour that an end went onto, and each
  /// end that goes gives one back. An exhausted budget stays so.
  bool commit_collapse() {
    const bool committed = opt_.commit(opt_.work.collapse_ids, opt_.work.trial.elements, opt_.work.trial.qualities);
    // A new node that no element took is freed with its guard.
    const bool survivor_stays = committed || !merged_node_;
    id_type freed_ends = 0;
    for (node_id end : site_.ends) {
      if (opt_.mesh.is_attached(end)) continue;
      opt_.criteria.angles.clear_node_angles(end);
      ++freed_ends;
    }
    const id_type spent = survivor_stays ? 1 : 0;
    if (freed_ends > spent)
      opt_.budget.refund(freed_ends - spent);
    else
      opt_.budget.spend(spent - freed_ends);
    if (committed && merged_node_) {
      merged_node_->keep();
      if (opt_.merged_nodes != nullptr) opt_.merged_nodes->push_back(merged_node_->id());
    }
    return committed;
  }

  optimiser<Mesh>& opt_;
  const edge_site& site_;
  const edge_rules& rules_;
  id_span shell_;
  proposal<typename Mesh::element_type>& best_;  ///< Without elements, its value is the one to beat.
  scoped_value<double> exponent_;

  double length_ = 1;
  double value_ = 0;      ///< Of the shell as it is.
  double threshold_ = 0;  ///< Every new element must be better.
  bool criteria_current_ = false;
  std::optional<trial_node<Mesh>> split_node_, merged_node_;
};

}  // namespace

std::optional<double> optimise_edge(optimiser_th4& opt, const edge_item& item, const edge_rules& rules,
                                    id_list& new_nodes) {
  const edge e = element_edge(opt.mesh.element(item.owner), item.local_edge);
  if (!free_shell_ring(opt, e, item.owner)) return std::nullopt;
  const edge_site site{.ends = e,
                       .forced_split = rules.repair && !opt.budget.exhausted() && opt.mesh.hard_input.all_hard(e)};
  return edge_contest<tet_mesh>(opt, site, rules).run(new_nodes);
}

std::optional<double> optimise_edge(optimiser_h8& opt, const edge_item& item, const edge_rules& rules,
                                    id_list& new_nodes) {
  auto site = find_site(opt.mesh, item, rules.conformal, opt.work.around);
  if (site && !site->conforming && rules.repair && opt.conform_elements_local && !opt.context.check_interruption()) {
    repair_shell(opt, new_nodes);
    site = search_site(opt.mesh, site->ends, rules.conformal, opt.work.around);
  }
  if (!site || !opt.mesh.same_color(opt.work.around.shell)) return std::nullopt;
  return edge_contest<mixed_mesh>(opt, *site, rules).run(new_nodes);
}

}  // namespace quor::brickwork
