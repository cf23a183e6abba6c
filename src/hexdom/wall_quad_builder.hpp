// Proposes, for one side of a wall quadrangle that two triangles cover, elements that have it as a face.
#pragma once

#include <optional>
#include <vector>

#include "core/open_hash_table.hpp"
#include "hexdom/wall_faces.hpp"
#include "mesh/mixed_mesh.hpp"
#include "optim/analytic_centre.hpp"

namespace quor::brickwork {

struct wall_side {
  face quad;      ///< Counter-clockwise seen from this side.
  edge diagonal;  ///< The common side of the two triangles.
  id_list shell;  ///< The elements at the diagonal, on this side.
};

/// Two elements may merge into one. Otherwise the shell becomes a star around a new node: a pyramid on the wall, and a
/// tetrahedron or a pyramid on each other face.
class wall_quad_builder {
public:
  /// In a `conformal` mesh the shell may take in neighbours to make room for a better star.
  wall_quad_builder(mixed_mesh& mesh, const wall_quad_limits& limits, bool conformal)
      : mesh_(mesh), limits_(limits), may_grow_(conformal) {}

  /// Appends the elements that are to replace `side.shell`, which may have grown, though not into `excluded`. The mesh
  /// is not changed, except that a star's node is made in `centre`.
  bool enforce_wall_quad(wall_side& side, id_span excluded, std::vector<element>& elements,
                         std::optional<trial_node<mixed_mesh>>& centre);

private:
  struct cavity_face {
    face nodes;
    element_id beyond;
  };

  std::optional<element> merge_into_pyramid(const wall_side& side) const;
  std::optional<element> merge_into_wedge(const wall_side& side) const;
  bool is_good_enough(const element& merged, bool leans_on_hard_nodes) const;

  bool collect_cavity(const wall_side& side);
  bool swallows_hard_entity(id_span shell) const;
  std::optional<vec3> place_star_centre(wall_side& side, id_span excluded);
  bool grow_across(const cavity_face& worst, wall_side& side, id_span excluded);
  vec3 centre_of_cavity();

  mixed_mesh& mesh_;
  wall_quad_limits limits_;
  bool may_grow_;

  std::vector<cavity_face> cavity_;  ///< The outer faces of the shell, with the wall quadrangle last.
  open_hash_table faces_;            ///< The faces of the shell, by element * 6 + local face.
  std::vector<triangle> triangles_;
  static constexpr double centring_tolerance = 1e-4;
  analytic_centre centring_{centring_tolerance};
};

}  // namespace quor::brickwork
