// The hex-dominant mesher: what one run works on, and the steps that its modes share.
#pragma once

#include <vector>

#include <quor/brickwork/mesher.hpp>

#include "core/run_context.hpp"
#include "kernel/segment_walker.hpp"
#include "mesh/mixed_mesh.hpp"

namespace quor::brickwork {

/// Does the job of `settings.mode` on a record that has passed its checks and holds no results. What a handler throws
/// passes through, and so may `std::bad_alloc`; the record then still holds its input.
void run_h8(const mesher::settings_type& settings, run_data& data);

/// The stages of a run's progress.
enum h8_stage : unsigned { loading_stage, meshing_stage, regularisation_stage };

struct delaunay_h8 {
  delaunay_h8(const mesher::settings_type& run_settings, run_data& record, const run_context& run);

  const mesher::settings_type& settings;
  run_data& data;
  run_context context;
  const id_type input_node_count;  ///< These nodes keep their ids, whether or not an element uses them.
  std::vector<face> walls;         ///< The columns of `data.connectB`.

  mixed_mesh mesh;
  /// Reads the caller's background mesh; null without one.
  segment_walker* background = nullptr;
  /// The hard entities of the tetrahedra from which the mesh was formed; null for a given mesh.
  const hard_entities<triangle>* tet_hard_input = nullptr;

  /// Gives the mesh the caller's nodes, without sizes.
  void load_input_nodes();
  /// Registers the hard entities, counts them and checks the nodes against their limit.
  void load_hard_entities(track_opposites track);
  void count_hard_input();
  /// Each node takes the caller's size where there is one, else the derived one.
  void set_node_sizes(std::span<const double> derived);
  /// The nodes that the background mesh holds take its size; the others keep theirs.
  void sizes_from_background(id_span nodes);
};

/// Fills the domain that the walls bound.
void run_h8_steps(delaunay_h8& engine);

/// Regularises the mesh in `connectM`.
void run_h8_regularize_steps(delaunay_h8& engine);

}  // namespace quor::brickwork
