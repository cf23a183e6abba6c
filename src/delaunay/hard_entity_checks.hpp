// Which hard entities of the input did not end up in the domain, and what the caller is told of it.
#pragma once

#include "delaunay/th4_run.hpp"

namespace quor::brickwork {

struct hard_entity_rules {
  bool conflicts_are_errors = true;
};

/// Fills the record's four lists of lost entities, ascending, and records the gravest finding. The tetrahedra must be
/// tagged, their volume known, and each node linked to one inside the domain if it has one.
void check_hard_entities(th4_run& run, const hard_entity_rules& rules);

/// Takes the lost entities out of `hard_input` for good, and counts those that are left. The mesh must be purged.
void count_hard_entities_th4(th4_run& run);

}  // namespace quor::brickwork
