// The input of the tetrahedral mesher in the library's own types, and its renumbering.
#pragma once

#include <vector>

#include <quor/brickwork/run_data.hpp>

#include "geometry/shapes.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

/// Triangles and edges keep the order of the record's columns.
struct tet_input {
  explicit tet_input(const run_data& data);

  id_type node_count;
  std::vector<triangle> triangles;
  std::vector<edge> edges;
  id_list isolated_nodes, soft_nodes;
  std::vector<tet> background;
  std::vector<double> sizes;  ///< May stop short of the last nodes.
};

/// Renumbers the input: first the nodes that no hard entity uses, then the boundary nodes in an order that keeps
/// neighbours close, then the other hard nodes. Returns the old id of each node.
id_list renumber_input_nodes(tet_input& input);

/// Takes the outputs of a renumbered run back to the old ids. The mesh, if there is one, must be freshly exported.
void restore_input_numbering(run_data& data, id_span old_ids, bool has_mesh);

}  // namespace quor::brickwork
