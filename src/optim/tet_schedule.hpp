#pragma once

#include "optim/optimiser.hpp"
#include "optim/schedule.hpp"

namespace quor::brickwork {

struct tet_schedule {
  unsigned passes = 1;
  double exponent = 1;         ///< Weighs shape (1) against the fit of the edges to the sizes (0).
  bool relocate_worst = true;  ///< Moves the free nodes of the worst tetrahedra.
  bool insert_nodes = true;    ///< Within `optimiser::budget`, which is forfeited without this.
  bool collapse_edges = true;
  bool remove_edges = true;
  bool repair = false;  ///< Splits the inner edges and tetrahedra whose nodes are all hard.
  unsigned first_pass = 1;
};

/// The constants of pass `pass` (from 1) over `tets` tetrahedra inside the domain.
pass_plan tet_pass_plan(unsigned pass, id_type tets, double exponent, const edit_switches& edits);

/// Improves a tetrahedral mesh in place and keeps its stored qualities up to date. An interruption ends it early.
void regularize_th4_passes(optimiser_th4& opt, const tet_schedule& schedule);

}  // namespace quor::brickwork
