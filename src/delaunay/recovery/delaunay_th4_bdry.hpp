// Makes given nodes, edges and triangles part of a tetrahedral mesh, without splitting any of them.
#pragma once

#include <vector>

#include "delaunay/recovery/edge_recovery.hpp"
#include "delaunay/recovery/face_recovery.hpp"
#include "delaunay/recovery/missing_entities.hpp"
#include "delaunay/recovery/node_collapser.hpp"
#include "delaunay/recovery/recovery_site.hpp"

namespace quor::brickwork {

class stall_relief;

/// The hard entities that are in the mesh stay there. Apart from `recover_boundary`, an operation costs only as much as
/// it changes, and reuses the storage of the ones before it.
///
/// An `allowance` is the number of Steiner nodes that one edge or triangle may cost. The ones that stay are appended to
/// `steiner_nodes`; a later operation may free them again.
class delaunay_th4_bdry : private recovery_site {
public:
  /// It is an error for `recover_boundary` to have made `node_limit` Steiner nodes while a hard edge is missing.
  delaunay_th4_bdry(delaunay_mgr& kernel, id_type node_limit, const run_context& run)
      : recovery_site(kernel, run), node_limit_(node_limit) {}
  delaunay_th4_bdry(const delaunay_th4_bdry&) = delete;
  delaunay_th4_bdry& operator=(const delaunay_th4_bdry&) = delete;

  /// Restores the entities, which must be in the store's `hard_input`. Those that stay missing, and those in their way,
  /// replace the content of `hard_work`. The store is compacted, unless nothing was missing; the nodes of the input
  /// keep their ids. Returns the Steiner nodes.
  id_list recover_boundary(const boundary_entities& input);

  recovery_result try_make_edge(const edge& e, id_type allowance, id_list& steiner_nodes) {
    return edges_.try_make_edge(e, node_budget(allowance), steiner_nodes);
  }

  /// Works on the triangles from position `set_aside` on. Those that are present leave the list, and those that never
  /// can be join the ones before `set_aside`, which grows. Returns the number present.
  id_type recover_faces(std::vector<triangle>& faces, id_type& set_aside, id_type allowance, id_list& steiner_nodes) {
    return faces_.recover_faces(faces, set_aside, node_budget(allowance), steiner_nodes);
  }

  /// Keeps in the list the nodes that stay in the mesh, and returns how many left it.
  id_type remove_nodes_by_collapse(id_list& nodes, const collapse_options& options = {}) {
    return collapser_.remove_nodes_by_collapse(nodes, options);
  }

  /// Collapses and moves the listed nodes, round after round while a round collapses more than one in 20 of them and
  /// moves as many. Leaves in the list, ascending, the ones that stay in the mesh.
  void remove_spare_steiner_nodes(id_list& steiner_nodes);

  using recovery_site::frozen_nodes;
  using recovery_site::frozen_tets;
  using recovery_site::spare_nodes;

private:
  class cycles;

  void remove_spare_steiner_nodes(id_list& steiner_nodes, stall_relief& relief);

  id_type node_limit_;
  node_collapser collapser_{*this};
  edge_recovery edges_{*this, collapser_};
  face_recovery faces_{*this, collapser_, edges_};
};

}  // namespace quor::brickwork
