/*
 * Runs the edge optimiser over a list of edges and reports the number of changes and the best
 * gain. The element passes share one path: the elements yield edge items in `opt.work.items`,
 * `optimise_edges` works through these in order, and the element list is then pruned. Each change
 * can outdate items still waiting, so an item is checked just before its turn.
 */
#include "optim/edge_passes.hpp"

#include <algorithm>

#include "core/guards.hpp"
#include "mesh/element_sets.hpp"

namespace quor::brickwork {
namespace {

// A collapse needs a positive length below `collapse_below`, so zero rules it out. Splits are
// judged by the budget alone, whatever `split_above` says.
bool allows_nothing(const edge_rules& rules, const node_budget& budget) {
  return rules.collapse_below <= 0 && rules.largest_ring == 0 && budget.exhausted();
}

template <class Optimiser>
pass_result optimise_chosen_edges(Optimiser& opt, id_list& elements, edge_choice choice, const edge_rules& rules,
                                  id_list& new_nodes) {
  if (allows_nothing(rules, opt.budget)) return {};
  collect_element_edges(opt, elements, choice, opt.work.items);
  const pass_result result = optimise_edges(opt, opt.work.items, rules, new_nodes);
  drop_marked(opt.mesh, elements);
  return result;
}

}  // namespace

template <class Optimiser>
pass_result optimise_edges(Optimiser& opt, std::vector<edge_item>& items, const edge_rules& rules, id_list& new_nodes) {
  opt.mesh.begin_round();
  pass_result result;
  if (allows_nothing(rules, opt.budget) || opt.context.check_interruption()) return result;

  // In a mixed mesh, a collapse also depends on the elements beyond the ball.
  node_memory nodes;
  // Declared after `nodes`, so the guard ends before the memory it points to.
  const scoped_value remembered(opt.remembered, std::same_as<Optimiser, optimiser_th4> ? &nodes : nullptr);

  // An item names its edge by a local index in its owner, which means nothing once that element
  // has been replaced.
  const auto is_stale = [&](const edge_item& item) { return opt.mesh.is_recent(item.owner); };
  for (const edge_item& item : items) {
    if (is_stale(item)) continue;
    if (const auto ratio = optimise_edge(opt, item, rules, new_nodes)) {
      // Ratios of 0.8 and 1.3 give two changes and a best ratio of 1.3; 0.8 alone leaves it at 1.
      result.best_ratio = std::max(result.best_ratio, *ratio);
      ++result.changes;
    }
  }
  // Checked again because a later change may have replaced the owner of an item already tried.
  std::erase_if(items, is_stale);
  return result;
}

template <class Optimiser>
pass_result optimise_element_edges(Optimiser& opt, id_list& elements, const edge_rules& rules, id_list& new_nodes) {
  return optimise_chosen_edges(opt, elements, edge_choice::worst_fit_first, rules, new_nodes);
}

template <class Optimiser>
pass_result optimise_worst_elements(Optimiser& opt, const element_selection& which, const edge_rules& rules,
                                    id_list& selected, id_list& new_nodes) {
  // Cleared before the early return, so the caller never keeps an old selection.
  selected.clear();
  if (allows_nothing(rules, opt.budget) || opt.context.check_interruption()) return {};
  select_worst_elements(opt, which, selected);
  return optimise_element_edges(opt, selected, rules, new_nodes);
}

pass_result split_longest_edges(optimiser_h8& opt, id_list& elements, bool conformal, id_list& new_nodes) {
  if (elements.empty()) return {};
  // Removal and collapse stay off by default, and any positive length exceeds 0.
  const edge_rules any_split{.split_above = 0, .conformal = conformal, .repair = true};
  return optimise_chosen_edges(opt, elements, edge_choice::longest_only, any_split, new_nodes);
}

template pass_result optimise_edges(optimiser_th4&, std::vector<edge_item>&, const edge_rules&, id_list&);
template pass_result optimise_edges(optimiser_h8&, std::vector<edge_item>&, const edge_rules&, id_list&);
template pass_result optimise_element_edges(optimiser_th4&, id_list&, const edge_rules&, id_list&);
template pass_result optimise_element_edges(optimiser_h8&, id_list&, const edge_rules&, id_list&);
template pass_result optimise_worst_elements(optimiser_th4&, const element_selection&, const edge_rules&, id_list&,
                                             id_list&);
template pass_result optimise_worst_elements(optimiser_h8&, const element_selection&, const edge_rules&, id_list&,
                                             id_list&);

}  // namespace quor::brickwork
