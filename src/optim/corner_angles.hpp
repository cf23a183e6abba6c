// Does a node have the right number and kinds of elements round it? Each element corner is meant to fill a nominal
// solid angle; the sum of these at a node is compared with the solid angle that is really there.
#pragma once

#include <numbers>
#include <span>
#include <vector>

#include "core/ids.hpp"
#include "geometry/shapes.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

/// The solid angle that corner `k` of an element is meant to fill.
double nominal_corner_angle(shape kind, unsigned k);

/// The solid angle at corner `k`: positive in a valid element.
template <solid Element>
double corner_solid_angle(point_span points, const Element& e, unsigned k);

/// Over a list of nodes, the ratio of the smaller to the larger of the two sums: 1 where they agree.
struct angle_ratio_stats {
  double min = 1, mean = 1;
};

/// The two sums at every node. Until it is built, and once it is cleared, it is off and ignores every update.
template <solid Element>
class corner_angles {
public:
  using element_span = std::span<const Element>;

  bool empty() const { return records_.empty(); }
  void clear() { records_.clear(); }

  /// Sums the corners of the elements that have a valid tag.
  void rebuild(point_span points, element_span elements, std::span<const tag_type> tags);

  /// For a node just created inside the domain: the whole sphere, and no element yet.
  void reset_node_solid_angle(node_id node);

  /// For a node just freed.
  void clear_node_angles(node_id node);

  /// Commits a replacement to the nominal sums.
  void update_node_angles(element_span removed, element_span added);

  /// The ratios as they are.
  angle_ratio_stats min_angle_ratio(id_span nodes) const;

  /// The ratios as they would be after a replacement.
  angle_ratio_stats angle_ratios(element_span removed, element_span added, id_span nodes);

private:
  /// The default describes a node created since the sums were built.
  struct corner_angle_record {
    static constexpr float whole_sphere = static_cast<float>(4 * std::numbers::pi);

    float actual = whole_sphere;  ///< The solid angle available.
    float ideal = 0;              ///< The sum of the nominal angles.
    float trial = 0;              ///< `ideal` under the replacement being weighed.
  };
  using field = float corner_angle_record::*;

  corner_angle_record& record(node_id node);
  void add_nominal_angles(field sum, double sign, element_span elements);
  angle_ratio_stats ratios(field sum, id_span nodes) const;

  std::vector<corner_angle_record> records_;
};

}  // namespace quor::brickwork
