// Chooses the element to build on a face of the front.
#pragma once

#include <memory>
#include <optional>

#include "layers/builders/layer_site.hpp"

namespace quor::brickwork {

/// The subdomain of the tetrahedra in front of a face; `freed_tag` when they are missing or differ.
tag_type inner_side_tag(const tet_mesh& tets, const face& f);

/// In (0, 1]. It grows with the share of the element's faces that the front already has, less so with the quality, and
/// favours the larger shapes.
double candidate_score(const face_registry& working_front, const element& e, double quality);

/// Serves one layer. Make it once the fronts and the layer points are ready.
class element_selector {
public:
  explicit element_selector(const layer_site& site);
  ~element_selector();

  /// Tries a hexahedron, a wedge and a pyramid on a quadrangle, or a wedge, a pyramid and a tetrahedron on a triangle,
  /// until one scores well enough, and gives the best. `id` is a face of the front that the working front still has.
  std::optional<built_element> select_element(face_id id, build_kind kind);

  /// Offers the new nodes of a committed element to the builds that follow.
  void index_new_nodes(id_span nodes);

private:
  struct workshop;
  std::unique_ptr<workshop> workshop_;
};

}  // namespace quor::brickwork
