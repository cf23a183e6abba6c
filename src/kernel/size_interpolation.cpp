/*
 * Blends node sizes over a face, or finds the size where the ray from a node through a point
 * leaves its tetrahedron.
 */
#include "kernel/size_interpolation.hpp"

#include <algorithm>

#include "geometry/local_coords.hpp"
#include "kernel/point_locator.hpp"

namespace quor::brickwork {

std::optional<double> interpolate_size_on_face(std::span<const double> sizes, const face& f, double u, double v) {
  if (is_triangle(f)) return interpolate_size_on_triangle(sizes, as_triangle(f), u, v);
  // Turns t in [-1, 1] into a share: between sizes 2 and 4, t = -1 gives 2 and t = 0 gives 3.
  const auto between = [](double from, double to, double t) { return from + (to - from) * ((t + 1) / 2); };
  return usable_size(between(between(sizes[f[0]], sizes[f[1]], u), between(sizes[f[3]], sizes[f[2]], u), v));
}

std::optional<probed_size> probe_size_in_tets(point_span points, std::span<const double> sizes,
                                              std::span<const tet> corners, const vec3& p) {
  constexpr double probe_tolerance = 1e-10;
  const auto found = locate_point_brute_force(points, corners, p, probe_tolerance);
  if (!found) return std::nullopt;

  const tet& corner = corners[*found];
  const vec3 weights = tet_local_coords(points, corner, p);
  // Dividing the other weights by their sum moves p along the ray to the far face: 0.6, 0.1, 0.2,
  // 0.1 give fraction 0.4 and shares 0.25, 0.5, 0.25.
  const double fraction = 1 - weights.x;
  // At the first node itself nothing can be divided, so both shares are 0. The clamp absorbs
  // weights that the probe tolerance lets fall just below 0.
  const auto on_far_face = [&](double weight) { return fraction > 0 ? std::clamp(weight / fraction, 0.0, 1.0) : 0; };
  // The far face as (2, 1, 3): the sum takes the share of node 2 first, which decides its rounding.
  const auto size = interpolate_size_on_triangle(sizes, {corner[2], corner[1], corner[3]}, on_far_face(weights.z),
                                                 on_far_face(weights.y));
  if (!size) return std::nullopt;
  return probed_size{*size, fraction};
}

}  // namespace quor::brickwork
