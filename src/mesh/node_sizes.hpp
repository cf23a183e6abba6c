// The first sizes of the nodes, taken from the input meshes. A node that nothing touches gets 0, which means no size.
#pragma once

#include <span>
#include <vector>

#include "geometry/metric_length.hpp"

namespace quor::brickwork {

/// The ratio to which the derived sizes are capped within each boundary face, and after that along each hard edge.
inline constexpr double boundary_size_variation = 4.0;

/// For a mixed mesh: the mean length of the face sides and hard edges at each node.
std::vector<double> node_sizes_from_boundary(point_span points, std::span<const face> faces,
                                             std::span<const edge> hard_edges);

/// For a tetrahedral mesh: a triangle gives each of its nodes the distance to its `best_tet_apex`, with a weight that
/// rises as its shape gets poorer.
std::vector<double> node_sizes_from_boundary(point_span points, std::span<const triangle> triangles,
                                             std::span<const edge> hard_edges);

/// The mean length of the edges at each node; `gridkit::copy_edges` lists those of a mesh.
std::vector<double> node_sizes_from_edges(point_span points, std::span<const edge> edges);

/// Copies the positive sizes of `source`, as far as both lists go.
void overlay_positive_sizes(std::span<double> sizes, size_span source);

struct tet_apex {
  vec3 point;
  double quality;
};

/// The point above the centroid, on the side of the normal, that makes the best tetrahedron with the triangle.
/// `tolerance` is relative.
tet_apex best_tet_apex(point_span points, const triangle& base, double tolerance);

}  // namespace quor::brickwork
