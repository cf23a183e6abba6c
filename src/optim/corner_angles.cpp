/*
 * Keeps two sums per node, the solid angle that is there and the nominal angles of its element
 * corners, and compares them as the smaller over the larger. rebuild computes both; a replacement
 * then changes the nominal sums alone. angle_ratios works a proposal out in the trial field and
 * leaves ideal untouched, and update_node_angles writes the chosen one into ideal. An empty array
 * of records means that the sums are off.
 */
#include "optim/corner_angles.hpp"

#include <algorithm>
#include <numbers>

#include "geometry/angles.hpp"

namespace quor::brickwork {
namespace {

constexpr unsigned pyramid_apex = 4;

/// 2 asin(1/3) and 4 asin(1/3): the corners of the pyramid whose edges are all equal.
constexpr double pyramid_base_angle = 0.6796738189;
constexpr double pyramid_apex_angle = 1.3593476378;

double folded_ratio(double x, double y) { return x < y ? x / y : y / x; }

void accumulate(float& sum, double angle) { sum = static_cast<float>(sum + angle); }

}  // namespace

double nominal_corner_angle(shape kind, unsigned k) {
  constexpr double pi = std::numbers::pi;
  // Indexed by the value of the shape. Round an inner node, with 4 pi to fill, this makes room for
  // 20 tetrahedra, 12 wedges or 8 hexahedra.
  constexpr std::array<double, 4> by_shape{pi / 5, pyramid_base_angle, pi / 3, pi / 2};
  return kind == shape::P5 && k == pyramid_apex ? pyramid_apex_angle : by_shape[static_cast<unsigned>(kind)];
}

template <solid Element>
double corner_solid_angle(point_span points, const Element& e, unsigned k) {
  const auto angle_of = [&](unsigned a, unsigned b, unsigned c) {
    return solid_angle(points[e[k]], points[e[a]], points[e[b]], points[e[c]]);
  };
  // The apex has four neighbours, so its angle is the sum of two three-sided ones, on either side
  // of the base diagonal 0-2.
  if (shape_of(e) == shape::P5 && k == pyramid_apex) return angle_of(0, 3, 2) + angle_of(2, 1, 0);
  const local_list& ends = table_of(e).node_neighbours[k];
  return angle_of(ends[0], ends[1], ends[2]);
}

template <solid Element>
void corner_angles<Element>::rebuild(point_span points, element_span elements, std::span<const tag_type> tags) {
  // The available angle starts at 0, not at the default whole sphere, because the corners are
  // summed into it below. Without elements the array stays empty, and the sums stay off.
  records_.assign(elements.empty() ? 0 : points.size(), {.actual = 0});
  for (std::size_t i = 0; i < std::min(elements.size(), tags.size()); ++i) {
    if (!is_valid_tag(tags[i])) continue;
    const Element& e = elements[i];
    for (unsigned k = 0; k < node_count(e); ++k) {
      const double nominal = nominal_corner_angle(shape_of(e), k);
      accumulate(records_[e[k]].actual, corner_solid_angle(points, e, k));
      accumulate(records_[e[k]].ideal, std::same_as<Element, tet> ? static_cast<float>(nominal) : nominal);
    }
  }
}

template <solid Element>
void corner_angles<Element>::reset_node_solid_angle(node_id node) {
  if (!empty()) record(node) = {};
}

template <solid Element>
void corner_angles<Element>::clear_node_angles(node_id node) {
  // This must not go through record(), which would grow an empty array and so switch the sums on.
  if (node < records_.size()) records_[node] = {.actual = 0};
}

template <solid Element>
void corner_angles<Element>::update_node_angles(element_span removed, element_span added) {
  if (empty()) return;
  add_nominal_angles(&corner_angle_record::ideal, -1, removed);
  add_nominal_angles(&corner_angle_record::ideal, +1, added);
}

template <solid Element>
angle_ratio_stats corner_angles<Element>::min_angle_ratio(id_span nodes) const {
  return ratios(&corner_angle_record::ideal, nodes);
}

template <solid Element>
angle_ratio_stats corner_angles<Element>::angle_ratios(element_span removed, element_span added, id_span nodes) {
  if (empty()) return {};
  // The elements may also touch the trial sums of nodes outside the list, which is harmless
  // because ratios reads the listed nodes alone.
  for (node_id node : nodes) {
    corner_angle_record& sums = record(node);
    sums.trial = sums.ideal;
  }
  add_nominal_angles(&corner_angle_record::trial, +1, added);
  add_nominal_angles(&corner_angle_record::trial, -1, removed);
  return ratios(&corner_angle_record::trial, nodes);
}

template <solid Element>
auto corner_angles<Element>::record(node_id node) -> corner_angle_record& {
  // New records get the default, a whole sphere and no elements. Growth may move the array, so a
  // reference from an earlier call must not be kept across this one.
  if (node >= records_.size()) [[unlikely]]
    records_.resize(std::size_t{node} + 1);
  return records_[node];
}

template <solid Element>
void corner_angles<Element>::add_nominal_angles(field sum, double sign, element_span elements) {
  for (const Element& e : elements) {
    const shape kind = shape_of(e);
    for (unsigned k = 0, n = table_of(kind).node_count; k < n; ++k)
      accumulate(record(e[k]).*sum, sign * nominal_corner_angle(kind, k));
  }
}

/// A node that has no record yet counts as suited.
template <solid Element>
angle_ratio_stats corner_angles<Element>::ratios(field sum, id_span nodes) const {
  if (nodes.empty()) return {};
  double least = 1, total = 0;
  for (node_id node : nodes) {
    // With 16 tetrahedra round an inner node the nominal sum is 3.2 pi against 4 pi, which gives
    // 0.8; 25 of them make 5 pi, and again 0.8.
    const double ratio = node < records_.size() ? folded_ratio(records_[node].actual, records_[node].*sum) : 1;
    least = std::min(least, ratio);
    total += ratio;
  }
  return {least, total / count_of(nodes)};
}

template double corner_solid_angle(point_span, const tet&, unsigned);
template double corner_solid_angle(point_span, const element&, unsigned);
template class corner_angles<tet>;
template class corner_angles<element>;

}  // namespace quor::brickwork
