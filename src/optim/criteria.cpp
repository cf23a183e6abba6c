/*
 * Multiplies up to three factors into the value of a replacement: the change in the count of each
 * shape, the change in the solid angle ratios, and the change in the largest share of flagged
 * nodes in an element. update_criterion_refs measures the old elements once for several calls of
 * config_value, while replacement_gain measures and compares in one go. Both ways share the
 * scratch list nodes_. Until set_count_weights fills the tables, nothing is measured.
 */
#include "optim/criteria.hpp"

#include <algorithm>
#include <cmath>

namespace quor::brickwork {
namespace {

constexpr std::array all_shapes{shape::T4, shape::P5, shape::W6, shape::H8};

/// What four more elements of each shape cost. A tetrahedral mesh has no better shape to prefer.
template <solid Element>
constexpr std::array<double, 4> cost_of_four{std::same_as<Element, tet> ? 0.9 : 0.6, 0.7, 0.8, 0.9};

/// What an element of input nodes only costs, against one that has none.
template <solid Element>
constexpr double flagged_base = std::same_as<Element, tet> ? 0.35 : 0.5;

/// How much more the mean angle ratio weighs than the smallest.
constexpr double mean_angle_weight = 2.5;

}  // namespace

template <solid Element>
void operation_criteria<Element>::set_count_weights(double p) {
  on_ = true;
  shape_exponent_ = p;
  for (unsigned s = 0; s < count_weights_.size(); ++s) {
    count_weight_table& table = count_weights_[s];
    // The middle entry stands for no change. Where four more cost 0.9, one more costs the fourth
    // root, 0.974, and four fewer earn 1 / 0.9 = 1.11.
    const double cost_of_one = std::pow(cost_of_four<Element>[s], 1.0 / half_range);
    table[half_range] = 1;
    for (unsigned more = 1; more <= half_range; ++more) {
      table[half_range + more] = table[half_range + more - 1] * cost_of_one;
      table[half_range - more] = 1 / table[half_range + more];
    }
  }
}

template <solid Element>
void operation_criteria<Element>::update_criterion_refs(element_span replaced) {
  if (!on_) return;
  reference_ = measure(replaced);
  // Copied because config_value needs the old elements again, to take their corners out of the
  // trial sums.
  replaced_.assign(replaced.begin(), replaced.end());
}

template <solid Element>
double operation_criteria<Element>::config_value(element_span proposed) {
  return on_ ? value_against(reference_, replaced_, proposed) : 1;
}

template <solid Element>
double operation_criteria<Element>::config_count_weight(const shape_counts& counts) const {
  if (!on_) return 1;
  // The bound assumes the best proposal: both angle ratios 1 and no flagged node. An old share of
  // 0.5 in a tetrahedral mesh then contributes 0.35 to the power -0.5, or 1.69.
  return count_weight(reference_.counts, counts) * angle_factor(reference_.angle_ratios, {}) *
         std::pow(flagged_base<Element>, -reference_.flagged_fraction);
}

template <solid Element>
double operation_criteria<Element>::replacement_gain(element_span replaced, element_span proposed) {
  return on_ ? value_against(measure(replaced), replaced, proposed) : 1;
}

template <solid Element>
auto operation_criteria<Element>::measure(element_span replaced) -> reference {
  reference measured{count_element_kinds(replaced), {}, max_flagged_fraction(replaced)};
  if (weighs_angles()) {
    list_nodes(replaced);
    measured.angle_ratios = angles.min_angle_ratio(nodes_);
  }
  return measured;
}

template <solid Element>
double operation_criteria<Element>::value_against(const reference& old, element_span replaced, element_span proposed) {
  double value = count_weight(old.counts, count_element_kinds(proposed));
  if (weighs_angles()) {
    // An empty proposal has no nodes of its own, so the list measured last stays in use.
    if (!proposed.empty()) list_nodes(proposed);
    value *= angle_factor(old.angle_ratios, angles.angle_ratios(replaced, proposed, nodes_));
  }
  const double more_flagged = max_flagged_fraction(proposed) - old.flagged_fraction;
  return more_flagged == 0 ? value : value * std::pow(flagged_base<Element>, more_flagged);
}

template <solid Element>
double operation_criteria<Element>::count_weight(shape_counts old, shape_counts proposed) const {
  double weight = 1;
  for (shape s : all_shapes) {
    // The difference is taken in signed numbers, so that a loss is negative, and clamped to stay
    // inside the table. In a tetrahedral mesh, three tetrahedra replaced by two give -1, entry 3
    // and the weight 1 / 0.974 = 1.027.
    const int more = std::clamp(static_cast<int>(proposed[s]) - static_cast<int>(old[s]), -half_range, half_range);
    weight *= count_weights_[static_cast<unsigned>(s)][static_cast<unsigned>(half_range + more)];
  }
  return weight;
}

template <solid Element>
double operation_criteria<Element>::angle_factor(const angle_ratio_stats& old,
                                                 const angle_ratio_stats& proposed) const {
  // With exponent 1, a smallest ratio that rises from 0.5 to 0.6 gives 1.2, and a mean from 0.8 to
  // 0.88 gives 1.1 to the power 2.5, or 1.27: together 1.52.
  return std::pow(proposed.min / old.min, shape_exponent_) *
         std::pow(proposed.mean / old.mean, mean_angle_weight * shape_exponent_);
}

template <solid Element>
double operation_criteria<Element>::max_flagged_fraction(element_span elements) const {
  double largest = 0;
  for (const Element& e : elements) {
    unsigned flagged = 0;
    for (node_id node : nodes_of(e)) flagged += flagged_nodes_.test(node);
    if (flagged > 0) largest = std::max(largest, static_cast<double>(flagged) / node_count(e));
  }
  return largest;
}

template <solid Element>
void operation_criteria<Element>::list_nodes(element_span elements) {
  // Most nodes come up several times, so the repeats are dropped before the sort.
  nodes_.clear();
  for (const Element& e : elements)
    for (node_id node : nodes_of(e))
      if (std::ranges::find(nodes_, node) == nodes_.end()) nodes_.push_back(node);
  // Sorted nodes enter the mean in the same order, however the elements were listed.
  std::ranges::sort(nodes_);
}

template class operation_criteria<tet>;
template class operation_criteria<element>;

}  // namespace quor::brickwork
