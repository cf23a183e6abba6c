// Node sizes interpolated over faces and tetrahedra. Each function gives nothing unless the size is usable.
#pragma once

#include <limits>
#include <optional>
#include <span>

#include "geometry/shapes.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

/// The size, provided that it is positive and finite.
constexpr std::optional<double> usable_size(double size) {
  if (size > 0 && size < std::numeric_limits<double>::max()) return size;
  return std::nullopt;
}

/// `u` and `v` are the weights of the first two nodes.
constexpr std::optional<double> interpolate_size_on_triangle(std::span<const double> sizes, const triangle& t, double u,
                                                             double v) {
  const double last = sizes[t[2]];
  return usable_size(last + (sizes[t[0]] - last) * u + (sizes[t[1]] - last) * v);
}

/// A triangle as above. A quadrangle is bilinear over [-1, 1]: `u` runs from node 0 to node 1, `v` to node 3.
std::optional<double> interpolate_size_on_face(std::span<const double> sizes, const face& f, double u, double v);

/// `weights` are those of the first three nodes.
constexpr std::optional<double> interpolate_size_on_tet(std::span<const double> sizes, const tet& t,
                                                        const vec3& weights) {
  const double last = sizes[t[3]];
  return usable_size(last + (sizes[t[0]] - last) * weights.x + (sizes[t[1]] - last) * weights.y +
                     (sizes[t[2]] - last) * weights.z);
}

struct probed_size {
  double size;      ///< The size where the ray leaves the tetrahedra.
  double fraction;  ///< The share of the way there that lies before the point.
};

/// Follows the ray from a node through `p`. The `corners` are positive tetrahedra with that node first, and one of
/// them must hold `p`.
std::optional<probed_size> probe_size_in_tets(point_span points, std::span<const double> sizes,
                                              std::span<const tet> corners, const vec3& p);

}  // namespace quor::brickwork
