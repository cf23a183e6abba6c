#pragma once

#include <limits>
#include <optional>

#include "core/ids.hpp"
#include "core/mersenne_twister.hpp"
#include "geometry/metric_length.hpp"
#include "kernel/point_locator.hpp"

namespace quor::brickwork {

class segment_walker;

struct walker_options {
  bool no_walk = false;                ///< Measure a segment by the sizes at its ends alone.
  segment_walker* fallback = nullptr;  ///< Asked for the sizes that this walker's mesh does not have.
};

/// Reads the size field of a tetrahedral mesh, which is linear in each tetrahedron of the domain.
///
/// A `hint` is a tetrahedron of that mesh near the point, or `no_id`. It is replaced by the one that holds the point,
/// or by `no_id`.
class segment_walker {
public:
  static constexpr double no_limit = std::numeric_limits<double>::max();

  explicit segment_walker(point_locator& locator, walker_options options = {}) : locator_(locator), options_(options) {}

  bool no_walk() const { return options_.no_walk; }

  /// Starts the random choices of the walks afresh.
  void reseed() { locate_random_ = walk_random_ = mersenne_twister(); }

  /// Whether the node belongs to a tetrahedron of the walker's mesh.
  bool knows_node(node_id node) const;

  /// A tetrahedron that holds `position`, where `node` now lies, or `no_id`. Any node id may be given.
  element_id tet_at_node(node_id node, const vec3& position);

  /// The size at `p`, if the domain of this walker's mesh holds it.
  std::optional<double> size_at_point(const vec3& p, element_id& hint);
  std::optional<double> size_at_point(const vec3& p) {
    element_id hint = no_id;
    return size_at_point(p, hint);
  }

  /// `size_at_point` of this walker, or else of its fallbacks.
  std::optional<double> size_at_point_chain(const vec3& p, element_id& hint);
  std::optional<double> size_at_point_chain(const vec3& p) {
    element_id hint = no_id;
    return size_at_point_chain(p, hint);
  }

  /// The metric length of a segment, summed over the tetrahedra that it crosses, or over even samples where it cannot
  /// be walked. The walked sum stops at the face where it reaches `limit`, and goes straight on to `q` only when it
  /// lands on `limit` exactly; the sampled sum stops once it passes `limit`. Nothing when an end has no size.
  std::optional<double> segment_metric_length(const vec3& p, const vec3& q, double limit = no_limit);

  /// The same between two points whose sizes are known. `from_tet` holds `from`, or is `no_id` and is then looked up.
  /// Nothing when the segment cannot be walked and a sample has no size.
  std::optional<double> walked_length(const sized_point& from, element_id& from_tet, const sized_point& to);

private:
  std::optional<double> walk_segment(const sized_point& from, element_id start, const sized_point& to, double limit);
  std::optional<double> sample_segment(const sized_point& from, element_id hint, const sized_point& to, double limit);

  point_locator& locator_;
  walker_options options_;
  mersenne_twister locate_random_;
  mersenne_twister walk_random_;
};

}  // namespace quor::brickwork
