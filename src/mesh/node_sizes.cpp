/*
 * Derives a size for each node as a weighted mean of lengths. Edges and face sides add their own
 * length with weight 1, while triangles add the distance to their best apex with a weight from
 * their quality. The sums become means once all input is in, and the boundary variants then bound
 * the variation over the finished sizes.
 */
#include "mesh/node_sizes.hpp"

#include <algorithm>
#include <numbers>

#include "geometry/halving_search.hpp"
#include "geometry/quality.hpp"
#include "gridkit/metrics.hpp"

namespace quor::brickwork {
namespace {

constexpr double apex_tolerance = 0.01;
// Ten steps of a tenth together span the whole range from the lowest to the highest height.
constexpr unsigned apex_scan_steps = 10;
constexpr double apex_scan_step = 0.1;  // of the heights scanned

/// A whole number: 1 for a well-shaped triangle, up to 1000 for a sliver.
double triangle_weight(double quality) {
  constexpr double heaviest = 1000;
  const double scaled = quality * std::numbers::sqrt2;
  const double reachable = scaled / (scaled + 1 - quality);
  // Quality 1 gives 1 and quality 0.1 gives 1 / 0.136, cut to 7. The lower bound of 1 matters when
  // rounding leaves the quotient just under 1, which would be cut to 0; the test before it avoids
  // dividing by zero.
  return reachable > 1 / heaviest ? std::max(1.0, std::trunc(1 / reachable)) : heaviest;
}

/// Gathers a weighted mean of lengths at each node.
class length_averager {
public:
  explicit length_averager(point_span points) : points_(points), sums_(points.size()), weights_(points.size()) {}

  void add(const edge& segment) {
    // A segment from a node to itself would add a zero length and pull the mean down.
    if (segment[0] == segment[1]) return;
    const double length = distance(points_[segment[0]], points_[segment[1]]);
    for (node_id node : segment) add(node, length, 1);
  }

  void add(const face& f) {
    // A side shared by two faces is added once for each, so it counts double in the mean.
    for (const edge& side : sides_of(f)) add(side);
  }

  void add(const triangle& t) {
    const double quality = quality_t3(points_, t);
    // Without any quality there is no apex search, and the triangle counts by its side lengths.
    if (quality == 0) return add(triangle_face(t));
    const vec3 apex = best_tet_apex(points_, t, apex_tolerance).point;
    for (node_id node : t) add(node, distance(points_[node], apex), triangle_weight(quality));
  }

  // Divides in place and gives the sums away, so the averager is spent afterwards. A node of
  // weight 0 keeps the sum 0, which means no size.
  std::vector<double> means() && {
    for (node_id node = 0; node < sums_.size(); ++node)
      if (weights_[node] > 0) sums_[node] /= weights_[node];
    return std::move(sums_);
  }

private:
  void add(node_id node, double length, double weight) {
    sums_[node] += weight * length;
    weights_[node] += weight;
  }

  point_span points_;
  std::vector<double> sums_, weights_;
};

// The face type picks the `add` overload: side lengths for `face`, apex distances for `triangle`.
template <class Face>
std::vector<double> bounded_mean_sizes(point_span points, std::span<const Face> faces,
                                       std::span<const edge> hard_edges) {
  length_averager averager(points);
  for (const Face& f : faces) averager.add(f);
  for (const edge& e : hard_edges) averager.add(e);
  std::vector<double> sizes = std::move(averager).means();
  gridkit::bound_metric_variations(faces, boundary_size_variation, sizes);
  gridkit::bound_metric_variations(hard_edges, boundary_size_variation, sizes);
  return sizes;
}

}  // namespace

std::vector<double> node_sizes_from_boundary(point_span points, std::span<const face> faces,
                                             std::span<const edge> hard_edges) {
  return bounded_mean_sizes(points, faces, hard_edges);
}

std::vector<double> node_sizes_from_boundary(point_span points, std::span<const triangle> triangles,
                                             std::span<const edge> hard_edges) {
  return bounded_mean_sizes(points, triangles, hard_edges);
}

// An edge listed twice counts twice, and no bound is put on the variation here.
std::vector<double> node_sizes_from_edges(point_span points, std::span<const edge> edges) {
  length_averager averager(points);
  for (const edge& e : edges) averager.add(e);
  return std::move(averager).means();
}

void overlay_positive_sizes(std::span<double> sizes, size_span source) {
  for (node_id node = 0; node < std::min(sizes.size(), source.size()); ++node)
    if (source[node] > 0) sizes[node] = source[node];
}

tet_apex best_tet_apex(point_span points, const triangle& base, double tolerance) {
  const vec3 centre = triangle_centroid(points, base), normal = normalised(triangle_normal(points, base));
  const auto quality_at = [&](double height) {
    return quality_t4_apex(points, reversed(base), centre + height * normal);
  };
  const auto [shortest_sq, longest_sq] = std::ranges::minmax(triangle_edge_sq(points, base));
  // The lower end is the height of a regular tetrahedron on the shortest side, the upper end the
  // longest side. Sides 3, 4 and 5 give about 2.45 to 5, scanned in steps of about 0.26.
  const double lowest = std::sqrt(2.0 / 3 * shortest_sq), highest = std::sqrt(longest_sq);
  const search_bracket bracket =
      bracket_maximum(quality_at, {lowest, (highest - lowest) * apex_scan_step, apex_scan_steps}, highest);
  // The tolerance applies to the quality as it is, but to the height as a share of the bracket's
  // width, so the triangle's scale does not matter.
  const search_sample best =
      halving_search(quality_at, bracket, {.value = tolerance, .interval = tolerance * (bracket.to - bracket.from)});
  return {centre + best.at * normal, best.value};
}

}  // namespace quor::brickwork
