// Changes the mesh around the entities that resist, so that the next cycle of recovery meets something new.
#pragma once

#include <vector>

#include "delaunay/recovery/crossings.hpp"
#include "delaunay/recovery/missing_entities.hpp"
#include "delaunay/recovery/node_collapser.hpp"
#include "optim/optimiser.hpp"
#include "optim/star_mover.hpp"

namespace quor::brickwork {

class stall_relief {
public:
  stall_relief(recovery_site& site, node_collapser& collapser);

  /// Improves the tetrahedra that the open entities cross. The more cycles have been slow, the wider it reaches.
  void optimise_locally(missing_entities& missing, unsigned slow_cycles, id_list& steiner_nodes);

  /// Inserts a Steiner node in the middle of each open edge or side, or of a triangle that has all its sides, and
  /// moves it to the centre of its star.
  void insert_midpoints(missing_entities& missing, id_list& steiner_nodes);

  /// Returns the number of nodes moved.
  id_type relocate_free_nodes(id_span nodes) {
    return mover_.relocate_free_nodes(site_.context, nodes, site_.frozen_nodes);
  }

private:
  void optimise_worst_tets(unsigned slow_cycles, id_list& steiner_nodes);
  id_list crossed_tets(missing_entities& missing, double relative_tolerance);
  id_type swap_edges(id_list& tets, double least_gain);

  recovery_site& site_;
  node_collapser& collapser_;
  delaunay_mgr& mesh_ = site_.mesh;
  optimiser_th4 optimiser_{mesh_, site_.context};
  crossing_finder finder_{mesh_};
  star_mover mover_{mesh_};
};

}  // namespace quor::brickwork
