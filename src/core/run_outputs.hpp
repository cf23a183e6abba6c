// The members of a record that a run only writes.
#pragma once

#include <quor/brickwork/run_data.hpp>

#include "core/histogram_bounds.hpp"

namespace quor::brickwork {

void for_each_output(run_data& data, auto action) {
  action(data.missing_faces);
  action(data.discarded_edges);
  action(data.discarded_nodes);
  action(data.conflicting_faces);
  action(data.neighbors);
  action(data.element_of_node);
  action(data.shape_qualities);
}

inline void clear_outputs(run_data& data) {
  static_cast<run_status&>(data) = {};
  static_cast<run_figures&>(data) = {};
  for_each_output(data, [](auto& array) { array.clear(); });
  data.histo_QH.clear_hits();
  // Last, because this alone can fail: it allocates when the caller has replaced the histograms.
  data.histo_QS.reinit(shape_quality_bounds);
  data.histo_QH.reinit(edge_length_bounds);
}

}  // namespace quor::brickwork
