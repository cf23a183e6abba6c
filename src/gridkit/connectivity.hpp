// Who touches whom in a list of elements.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "gridkit/types.hpp"

namespace quor::gridkit {

/// Every edge once, from its smaller node to its larger.
std::vector<edge> copy_edges(std::span<const element> elements);
std::vector<edge> copy_edges(std::span<const tet> tets);

/// Entry k is the simplex across the side or face opposite node k, or `no_id` when there is none. Orientation plays no
/// part. Where more than two meet, each names the next and the last names the first.
std::vector<std::array<face_id, 3>> get_neighbors(std::span<const triangle> triangles);
std::vector<std::array<element_id, 4>> get_neighbors(std::span<const tet> tets);

/// For each of `node_count` nodes, the last tetrahedron that holds it, or `no_id`.
id_list get_ancestors(std::span<const tet> tets, id_type node_count);

}  // namespace quor::gridkit
