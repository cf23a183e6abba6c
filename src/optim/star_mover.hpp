#pragma once

#include <vector>

#include "core/bit_vector.hpp"
#include "core/run_context.hpp"
#include "mesh/tet_mesh.hpp"
#include "optim/analytic_centre.hpp"

namespace quor::brickwork {

/// Moves nodes of a tetrahedral mesh well inside their stars, without regard to sizes.
class star_mover {
public:
  explicit star_mover(tet_mesh& mesh) : mesh_(mesh) {}

  /// The point farthest from the planes of the faces opposite the node in its ball. The mesh is not changed.
  centred_point star_centre(node_id node);

  /// Moves the node of the last `star_centre` to `position`, and stores the new qualities, provided that all its
  /// tetrahedra are then valid and better than `quality_factor` times the worst of them now.
  bool move_if_better(const vec3& position, double quality_factor);

  /// Moves each listed node to the centre of its star where that raises the worst quality there. Nodes that are hard,
  /// `frozen` or in no tetrahedron stay. Returns the number moved.
  id_type relocate_free_nodes(const run_context& context, id_span nodes, const bit_vector* frozen = nullptr);

private:
  /// The search for a centre stops at a step shorter than this share of the first direction found inside.
  static constexpr double centre_tolerance = 0.01;

  tet_mesh& mesh_;
  analytic_centre centre_{centre_tolerance};
  node_id node_ = no_id;
  id_list ball_;
  std::vector<tet> tets_;
  std::vector<triangle> far_faces_;
  std::vector<double> qualities_;
};

}  // namespace quor::brickwork
