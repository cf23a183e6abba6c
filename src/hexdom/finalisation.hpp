// From the working mesh to the caller's record.
#pragma once

#include "hexdom/delaunay_h8.hpp"

namespace quor::brickwork {

/// Sets `Qmin` from the stored qualities, and records `degenerate` or `poor` when it calls for that.
void check_lowest_quality(delaunay_h8& engine, const error& degenerate, const warning& poor);

/// Writes the mesh, its counts and its quality histogram into the record. The elements come in blocks of hexahedra,
/// wedges, pyramids and tetrahedra, each in the order of the ids; added nodes that no element uses are left out. The
/// first `unmoved_nodes` columns of `pos` stay as they are.
///
/// False when memory runs out, and the record is then unchanged. Arrays that it shares are never written into.
[[nodiscard]] bool export_mesh(const mixed_mesh& mesh, id_type input_node_count, id_type unmoved_nodes, run_data& data);

/// Counts the hard entities that the mesh holds. Those that the record lists as lost leave the mesh's registry.
void count_hard_entities(delaunay_h8& engine);

/// Fills `histo_QH` from the exported mesh, if the settings ask for it.
void compute_edge_qualities(delaunay_h8& engine);

/// Measures the blocks of the exported mesh. The hexahedra get what the others leave of `volume`, so that the four add
/// up although warped faces have no exact volume; only in an interrupted run, which leaves space unfilled, are they
/// measured too.
void measure_volumes(run_data& data);

}  // namespace quor::brickwork
