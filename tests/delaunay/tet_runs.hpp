// Small inputs for the tetrahedral mesher, and a run on them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "delaunay/delaunay_th4.hpp"
#include "gridkit/conversions.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {

enum class facing { outward, inward, both_ways };

struct tet_job {
  std::vector<vec3> points;
  std::vector<triangle> triangles;
  std::vector<edge> edges;
  id_list isolated_nodes;

  node_id add_point(const vec3& p) {
    points.push_back(p);
    return count_of(points) - 1;
  }

  /// The surface of a cube, in n x n x 2 triangles a side. Its inner grid points are added too, and left unused.
  tet_job& add_cube(const vec3& low, double side, facing way = facing::outward, unsigned n = 1) {
    const plain_mesh block = make_block(shape::T4, n);
    const node_id first = count_of(points);
    for (const vec3& p : block.points) add_point(low + p * (side / n));
    for (const face& f : outer_faces_of(block.elements)) {
      const triangle t{first + f[0], first + f[1], first + f[2]};
      if (way != facing::outward) triangles.push_back(t);
      if (way != facing::inward) triangles.push_back(reversed(t));
    }
    return *this;
  }

  tet_step_data record() const {
    tet_step_data data;
    EXPECT_TRUE(gridkit::assign(data.pos, points) && gridkit::assign(data.connectB, triangles) &&
                gridkit::assign(data.connectE, edges) && data.isolated_nodes.copy(isolated_nodes));
    return data;
  }
};

inline tet_job cube_job(double side, unsigned n = 1) { return tet_job().add_cube({}, side, facing::outward, n); }

/// The top is turned by `twist` of a side. With 3 sides and a twist, it has no tetrahedra without a new node.
inline tet_job prism(node_id sides, double twist, double height) {
  tet_job made;
  for (double top : {0.0, 1.0}) {
    for (node_id k = 0; k < sides; ++k) {
      const double angle = 2 * std::numbers::pi * (k + twist * top) / sides;
      made.add_point({std::cos(angle), std::sin(angle), top * height});
    }
  }
  for (node_id k = 0; k < sides; ++k) {
    const node_id next = (k + 1) % sides;
    made.triangles.insert(made.triangles.end(), {{k, next, sides + next}, {k, sides + next, sides + k}});
    if (k > 0 && next > 0)
      made.triangles.insert(made.triangles.end(), {{0, next, k}, {sides, sides + k, sides + next}});
  }
  return made;
}

inline tet_step_data meshed(tet_step_data data, const th4_settings_type& settings = {},
                            layer_generator* generator = nullptr, const run_hooks& hooks = {}) {
  delaunay_th4 mesher;
  mesher.settings = settings;
  mesher.run_th4(data, root_context(hooks), generator);
  return data;
}

/// The record holds a valid mesh of this volume, and says so.
inline testing::AssertionResult holds_mesh(const run_data& data, double volume) {
  if (data.error_raised()) return testing::AssertionFailure() << data.error_code << ' ' << data.error_msg;
  if (std::abs(data.volume - volume) > 1e-9) return testing::AssertionFailure() << "reports volume " << data.volume;
  return is_valid_mesh(gridkit::to_points(data.pos), gridkit::to_records<element>(data.connectM), {.volume = volume});
}

}  // namespace quor::brickwork
