#pragma once

#include <optional>
#include <span>

#include "core/ids.hpp"
#include "core/mersenne_twister.hpp"
#include "geometry/node_octree.hpp"
#include "geometry/shapes.hpp"
#include "geometry/vec3.hpp"
#include "mesh/tet_mesh.hpp"
#include "mesh/walks.hpp"

namespace quor::brickwork {

/// A point lies in a tetrahedron when none of its barycentric coordinates is below minus this.
inline constexpr double location_tolerance = 1e-12;

/// Whether `p` lies in `t`, give or take `tolerance` in barycentric coordinates. A flat or inverted one holds nothing.
bool tet_holds_point(point_span points, const tet& t, const vec3& p, double tolerance = location_tolerance);

/// The first of a few tetrahedra that holds `p`.
std::optional<element_id> locate_point_brute_force(point_span points, std::span<const tet> tets, const vec3& p,
                                                   double tolerance);

struct locate_options {
  element_id start = no_id;  ///< Where the walk starts; by default at an indexed node near the point.
  bool retry = false;        ///< After a walk that left the mesh, walk again from all round the nearest node.
};

/// Finds the tetrahedron that holds a point, by walking towards it from a node nearby.
class point_locator {
public:
  explicit point_locator(const tet_mesh& mesh);

  const tet_mesh& mesh() const { return mesh_; }

  /// The nodes that walks may start from. Those that belong to no tetrahedron are passed over.
  node_octree& index() { return index_; }
  const node_octree& index() const { return index_; }

  /// Indexes these nodes and no others. Nodes outside the box, now or later, are left out.
  void reset(const vec3& low, const vec3& high, id_span nodes);

  /// Gives nothing when the walk has no start, leaves the mesh, meets a flat tetrahedron or goes round in circles.
  /// `random` picks the face tried first at each step.
  std::optional<element_id> locate_point(const vec3& p, mersenne_twister& random, locate_options options = {});

  /// The same, but a walk that ends outside the domain counts as having left the mesh.
  std::optional<element_id> locate_point_tagged(const vec3& p, mersenne_twister& random, locate_options options = {});

private:
  std::optional<element_id> locate(const vec3& p, mersenne_twister& random, locate_options options, bool tagged);

  const tet_mesh& mesh_;
  node_octree index_;
  id_list ball_;
  private_walk ball_walk_;
};

}  // namespace quor::brickwork
