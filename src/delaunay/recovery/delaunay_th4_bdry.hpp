// Makes given edges and triangles part of a tetrahedral mesh.
#pragma once

#include <vector>

#include "core/bit_vector.hpp"
#include "core/run_context.hpp"
#include "kernel/delaunay_mgr.hpp"

namespace quor::brickwork {

struct collapse_options {
  bool free_nodes = true;  ///< A collapsed node is also taken out of the locator and freed.
  bool repeat = false;     ///< Goes on in rounds, and accepts any valid result.
};

/// An `allowance` is the number of Steiner nodes that one edge or triangle may cost. The ones that stay are appended to
/// `steiner_nodes`.
class delaunay_th4_bdry {
public:
  delaunay_th4_bdry(delaunay_mgr& kernel, id_type node_limit, const run_context& context);

  /// Positive when the edge is in the mesh, and below -8 when it never can be.
  int try_make_edge(const edge& e, id_type allowance, id_list& steiner_nodes);

  /// Works on the triangles from position `set_aside` on. Those that are present leave the list, and those that never
  /// can be join the ones before `set_aside`, which grows. Returns the number present.
  id_type recover_faces(std::vector<triangle>& faces, id_type& set_aside, id_type allowance, id_list& steiner_nodes);

  /// Keeps in the list the nodes that stay in the mesh, and returns how many left it.
  id_type remove_nodes_by_collapse(id_list& nodes, const collapse_options& options = {});

  const bit_vector* frozen_tets = nullptr;   ///< Never changed or removed.
  const bit_vector* frozen_nodes = nullptr;  ///< Never moved or removed, like the hard ones.
};

}  // namespace quor::brickwork
