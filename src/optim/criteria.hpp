// What, besides shape quality, makes one configuration of elements better than another that fills the same region:
// fewer and nobler elements, nodes whose solid angle suits their elements, and fewer elements made of input nodes only.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/bit_vector.hpp"
#include "core/ids.hpp"
#include "geometry/shapes.hpp"
#include "optim/corner_angles.hpp"

namespace quor::brickwork {

/// Values a replacement as a ratio against what it replaces: above 1 is better. Every value is exactly 1 until
/// `set_count_weights` is called. An operator calls `update_criterion_refs` once, `config_value` for each proposal,
/// and `angles.update_node_angles` for the one that it commits.
template <solid Element>
class operation_criteria {
public:
  using element_span = std::span<const Element>;

  /// `flagged_nodes` are the hard nodes of the input; the set must outlive the criteria.
  explicit operation_criteria(const bit_vector& flagged_nodes) : flagged_nodes_(flagged_nodes) {}

  /// Switches the criteria on, with the weights of this kind of mesh and the shape exponent `p`.
  void set_count_weights(double p);

  /// Takes the configuration that the next proposals would replace.
  void update_criterion_refs(element_span replaced);

  /// The value of a proposal.
  double config_value(element_span proposed);

  /// The most that `config_value` can give a proposal with these counts.
  double config_count_weight(const shape_counts& counts) const;

  /// The value of a replacement in one call, which leaves the reference of `config_value` as it is.
  double replacement_gain(element_span replaced, element_span proposed);

  /// While it is empty, solid angles play no part.
  corner_angles<Element> angles;

private:
  /// A change in the count of one shape weighs no more beyond this many elements.
  static constexpr int half_range = 4;
  using count_weight_table = std::array<double, 2 * half_range + 1>;

  /// The measures of a configuration that is to be replaced.
  struct reference {
    shape_counts counts;
    angle_ratio_stats angle_ratios;
    double flagged_fraction = 0;
  };

  bool weighs_angles() const { return !angles.empty() && shape_exponent_ != 0; }
  reference measure(element_span replaced);
  double value_against(const reference& old, element_span replaced, element_span proposed);
  double count_weight(shape_counts old, shape_counts proposed) const;
  double angle_factor(const angle_ratio_stats& old, const angle_ratio_stats& proposed) const;
  double max_flagged_fraction(element_span elements) const;
  void list_nodes(element_span elements);

  const bit_vector& flagged_nodes_;
  bool on_ = false;
  double shape_exponent_ = 0;
  std::array<count_weight_table, 4> count_weights_{};  ///< By shape.

  reference reference_;
  std::vector<Element> replaced_;
  id_list nodes_;  ///< Of the configuration last measured: sorted, distinct.
};

}  // namespace quor::brickwork
