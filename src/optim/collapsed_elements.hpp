// What becomes of the elements around two nodes when they merge. Topology only: the new elements may be inverted.
#pragma once

#include <span>
#include <vector>

#include "mesh/mixed_mesh.hpp"

namespace quor::brickwork {

/// `from` and `to` both become `survivor`, which is `to` itself or a node that no element holds yet.
struct node_merge {
  node_id from, to, survivor;
};

/// Replaces `collapsed` by what is left of the tetrahedra, in their order, and `qualities` by their shape qualities,
/// while each is above `threshold`. False at the first that is not, which then ends both lists.
bool collapsed_tets_above(point_span points, const node_merge& merge, std::span<const tet> tets, double threshold,
                          std::vector<tet>& collapsed, std::vector<double>& qualities);

/// The same for elements of a mixed mesh, among which are all those around `merge.from`. False, with `collapsed`
/// empty, when the faces on either side of a vanishing element would not fit, which with `conformal` includes a
/// quadrangle against two triangles; and, unless `conformal`, when a new quadrangle would have a hard edge at
/// `merge.to` for its diagonal.
bool collapsed_elements_h8(const mixed_mesh& mesh, const node_merge& merge, bool conformal, id_span ids,
                           std::vector<element>& collapsed);

}  // namespace quor::brickwork
