// Moves a point as far as it can get from a set of planes at once, by descent on the logarithmic barrier of its
// distances to them.
#pragma once

#include <span>
#include <vector>

#include "geometry/shapes.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

struct centred_point {
  vec3 position;
  /// The least squared distance to a plane, negative on its wrong side, as it was before the last step.
  double smallest = 0;

  bool inside() const { return smallest > 0; }
};

/// Keeps its buffers from call to call.
class analytic_centre {
public:
  /// The descent stops at a step that is shorter than `tolerance` times the first direction found inside.
  explicit analytic_centre(double tolerance) : tolerance_(tolerance) {}

  /// The normals of the triangles point into the region. Inside it, the nearest plane never comes nearer; a point
  /// outside is first pushed across the plane that it violates most. With no region to speak of, it stays and is not
  /// inside.
  centred_point optimise_node_position(point_span points, std::span<const triangle> triangles, const vec3& start);

private:
  /// Positions are relative to the centre of the triangles.
  struct plane {
    vec3 normal;  ///< Not normalised.
    double offset = 0, norm2 = 0, inverse_norm2 = 0;

    double operator()(const vec3& x) const { return offset + dot(normal, x); }
  };
  struct descent {
    vec3 direction;
    double smallest = 0;
  };

  vec3 set_face_planes(point_span points, std::span<const triangle> triangles);
  descent descent_at(const vec3& x) const;
  double max_step_along_direction(const vec3& x, const descent& way) const;
  double best_step(const vec3& x, const descent& way) const;
  double barrier(const vec3& x) const;

  double tolerance_;
  double spread_ = 0;  ///< The mean squared distance of the triangles from their centre.
  std::vector<plane> planes_;
};

}  // namespace quor::brickwork
