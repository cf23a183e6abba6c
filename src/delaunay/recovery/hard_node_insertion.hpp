// Inserts the hard nodes that the first triangulation refused. Where two compete, the earlier in the input wins.
#pragma once

#include <cstdint>

#include "delaunay/recovery/missing_entities.hpp"
#include "delaunay/recovery/node_collapser.hpp"

namespace quor::brickwork {

/// For each node id, the position of the first entity that uses it, counting faces, then edges, then nodes. `no_id`
/// for a node that is not hard.
id_list hard_node_owners(const boundary_entities& input, id_type node_count);

struct node_exchange {
  id_type changes = 0;
  /// The owners of the nodes that came in, less those of the hard nodes that went: negative for a change to the better.
  std::int64_t balance = 0;
};

/// Takes out the nearest node with a later owner beside each missing node, and inserts all that are then missing in
/// the order of their owners. `nodes` is replaced by those that fail. These, with the hard node nearest to each, become
/// the conflicting nodes of `hard_work`.
node_exchange insert_hard_nodes(delaunay_mgr& mesh, node_collapser& collapser, id_list& nodes, id_span owners);

}  // namespace quor::brickwork
