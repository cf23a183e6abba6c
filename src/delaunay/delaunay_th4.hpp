// The tetrahedral mesher: a Delaunay mesh of the hard nodes, in which the boundary is then restored.
#pragma once

#include <quor/brickwork/run_data.hpp>

#include "core/run_context.hpp"
#include "delaunay/layer_generator.hpp"
#include "kernel/delaunay_mgr.hpp"
#include "optim/tet_schedule.hpp"

namespace quor::brickwork {

enum class th4_mode {
  full,         ///< Meshes the domain that `connectB` bounds.
  regularize,   ///< Improves the tetrahedra of `connectM`.
  insert_only,  ///< Meshes the convex hull of the hard nodes, and adds no node.
};

/// Members named like those of `mesher::settings_type` mean the same.
struct th4_settings_type {
  th4_mode mode = th4_mode::full;
  /// Conflicts are errors, an open boundary is not closed, and the insert-only mode restores the boundary.
  bool strict = true;
  unsigned subdomain_rule = 0;
  bool refine = true;
  bool compact_nodes = false;
  bool keep_orientation = true;  ///< Otherwise every tetrahedron of the result is turned over.
  bool compute_edge_qualities = false;
  id_type nodes_limit = node_budget::unlimited;
  unsigned optim_level = 3;
  double target_metric = 0;
  double max_gradation = 0.5;
  double optim_weight = 0.6;
  tet_schedule optim_switches;  ///< Its number of passes and its exponent are not read.

  // A full run whose generator refers to the nodes by id must clear the first two of these, and needs no export.

  bool renumber_input = true;  ///< Works on the nodes in an order that keeps neighbours close.
  bool compact_output = true;  ///< Frees the added nodes that are left unused, and closes the gaps.
  bool export_mesh = true;     ///< Otherwise the record gets the figures and lists, and the mesh is only in the store.
};

/// The record of a run. `connectB` holds triangles, `connectM` tetrahedra; the codes are those of `tet_errors` and
/// `tet_warnings`. Arrays may be shared with other records: a run never writes into them.
struct tet_step_data : run_data {
  tet_step_data() { clear_data_out(); }

  /// Forgets the results of a run. The inputs stay.
  void clear_data_out();

  id_type steiner_nodes_count = 0;  ///< The nodes that boundary recovery has left in the domain.
  double boundary_shape = 0;        ///< The quality that the worst boundary triangle allows a tetrahedron.
};

class delaunay_th4 : public delaunay_mgr {
public:
  /// Does the job of `settings.mode` and leaves the mesh in the store, which it clears first. It records into `data`,
  /// and reports its progress as the whole of `outer`'s stage. Without a generator no inner node is inserted.
  void run_th4(tet_step_data& data, const run_context& outer, layer_generator* generator = nullptr);

  th4_settings_type settings;
};

/// Carries the volume, the subdomain figures, the lists of lost entities and the codes over into a public record.
/// The triangles of `result` are the faces of `data.connectB` in order, two for each quadrangle.
void copy_tet_results(const tet_step_data& result, run_data& data);

/// The whole of mode 2 of `mesher::run`, as `context`'s stage.
void run_tetrahedral_mode(bool strict, run_data& data, const run_context& context);

}  // namespace quor::brickwork
