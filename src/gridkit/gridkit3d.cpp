/*
 * Sums element volumes, and interpolates node sizes within a tetrahedral mesh. For the latter, a
 * search structure is built once for all targets. Each target starts from a tetrahedron at the
 * nearest mesh node, walks across faces towards its point, and falls back on a scan of all
 * tetrahedra if the walk fails.
 */
#include "gridkit/gridkit3d.hpp"

#include <algorithm>
#include <optional>

#include "geometry/primitives.hpp"
#include "gridkit/connectivity.hpp"
#include "gridkit/indices.hpp"
#include "gridkit/node_detector.hpp"

namespace quor::gridkit3d {
namespace {

// Slack for rounding: a point on a shared face may get a tiny negative weight in both tetrahedra,
// and would otherwise lie in neither.
constexpr double weight_tolerance = 1e-10;

using tet_weights = std::array<double, 4>;

/// Barycentric weights; none in a flat tetrahedron.
std::optional<tet_weights> weights_in(point_span points, const tet& t, const vec3& p) {
  const auto [a, b, c, d] = corners_of<4>(points, t);
  // Each weight is the volume with one corner replaced by `p`, over the whole. The signs cancel,
  // so orientation does not matter. Weight k is 0 on the face opposite corner k and negative
  // beyond it, which is what steers the walk.
  const double whole = tet_volume6(a, b, c, d);
  // Rejects zero, subnormal, infinite and NaN volumes before they are divided by.
  if (!std::isnormal(whole)) return std::nullopt;
  return tet_weights{tet_volume6(p, b, c, d) / whole, tet_volume6(a, p, c, d) / whole, tet_volume6(a, b, p, d) / whole,
                     tet_volume6(a, b, c, p) / whole};
}

bool is_inside(const tet_weights& weights) { return std::ranges::min(weights) >= -weight_tolerance; }

// Keeps views of the caller's arrays, which must outlive it.
class size_interpolator {
public:
  size_interpolator(const std::vector<vec3>& points, std::span<const tet> tets, std::span<const double> sizes)
      : points_(points),
        tets_(tets),
        sizes_(sizes),
        neighbours_(gridkit::get_neighbors(tets)),
        ancestors_(gridkit::get_ancestors(tets, count_of(points))),
        mesh_nodes_(points, gridkit::unique_indices(tets)) {
    for (const tet& t : tets)
      for (node_id node : t) box_.include(points[node]);
    // The slack grows with the mesh: a box diagonal of 100 gives a margin of 1e-8.
    const double margin = weight_tolerance * distance(box_.low, box_.high);
    box_ = {box_.low - vec3{margin, margin, margin}, box_.high + vec3{margin, margin, margin}};
  }

  std::optional<double> size_at(node_id target) const {
    const vec3& point = points_[target];
    const std::optional<node_id> start = mesh_nodes_.find_closest(target);
    // The box test spares a point well outside the mesh the scan of all tetrahedra.
    if (!start || !is_in_box(point, box_.low, box_.high)) return std::nullopt;
    if (const auto size = walk(ancestors_[*start], point)) return size;
    // A walk may leave a mesh that is not convex, or go round in a circle.
    for (const tet& t : tets_)
      if (const auto weights = weights_in(points_, t, point); weights && is_inside(*weights)) return blend(t, *weights);
    return std::nullopt;
  }

private:
  /// Leaves each tetrahedron by the inner face that the point lies farthest beyond.
  std::optional<double> walk(element_id at, const vec3& point) const {
    // The step limit ends a walk that goes in circles. With no inner face to leave by, `next`
    // stays `no_id` and ends it too.
    for (std::size_t step = 0; step < tets_.size() && at != no_id; ++step) {
      const auto weights = weights_in(points_, tets_[at], point);
      if (!weights) break;
      if (is_inside(*weights)) return blend(tets_[at], *weights);
      element_id next = no_id;
      // With weights 0.7, -0.2, 0.9 and -0.4 the walk leaves by face 3, or by face 1 if face 3 has
      // no neighbour.
      double lowest = -weight_tolerance;
      for (unsigned k = 0; k < 4; ++k)
        if (neighbours_[at][k] != no_id && (*weights)[k] < lowest) {
          lowest = (*weights)[k];
          next = neighbours_[at][k];
        }
      at = next;
    }
    return std::nullopt;
  }

  /// A mean with no negative weight, so that it stays between the sizes of the corners.
  double blend(const tet& t, const tet_weights& weights) const {
    double sum = 0, total = 0;
    for (unsigned k = 0; k < 4; ++k) {
      // Weights within the tolerance may be slightly negative. They are cut to 0, and dividing by
      // the new total makes the rest a true mean again.
      const double weight = std::max(weights[k], 0.0);
      sum += weight * sizes_[t[k]];
      total += weight;
    }
    return sum / total;
  }

  point_span points_;
  std::span<const tet> tets_;
  std::span<const double> sizes_;
  std::vector<std::array<element_id, 4>> neighbours_;
  id_list ancestors_;
  gridkit::node_detector mesh_nodes_;
  bounding_box box_;
};

}  // namespace

double volume(point_span points, std::span<const element> elements) {
  double sum = 0;
  // Each term is six times a volume, so one division at the end serves for all.
  for (const element& e : elements) sum += element_volume6(points, e);
  return sum / 6;
}

void interpolate_metrics(const std::vector<vec3>& points, std::span<const tet> tets, id_span targets,
                         std::span<double> sizes) {
  if (tets.empty()) return;
  // The interpolator reads the array that the loop writes, so a target that is also a corner of a
  // tetrahedron affects the targets after it.
  const size_interpolator interpolator(points, tets, sizes);
  for (node_id target : targets)
    if (const auto size = interpolator.size_at(target)) sizes[target] = *size;
}

}  // namespace quor::gridkit3d
