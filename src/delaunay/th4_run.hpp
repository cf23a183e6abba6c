// One run of the tetrahedral mesher: its three modes, and the steps that they share.
#pragma once

#include "delaunay/delaunay_th4.hpp"
#include "delaunay/tet_input.hpp"
#include "kernel/initial_triangulation.hpp"

namespace quor::brickwork {

struct th4_run {
  delaunay_mgr& mesh;
  th4_settings_type settings;  ///< Made consistent with each other and with the input.
  tet_step_data& data;
  run_context context;
  tet_input input{data};
};

/// The stages of a run's progress.
enum th4_stage : unsigned { loading_stage, front_stage, recovery_stage, refinement_stage, regularisation_stage };

// ---- The modes

void run_th4_steps(th4_run& run, layer_generator* generator);
void run_th4_regularize(th4_run& run);
void run_th4_insert_only(th4_run& run);

// ---- Steps that begin a run

/// Puts the input nodes into the store without sizes: those of `order`, or all in their own order if it is empty.
void load_input_nodes(th4_run& run, id_span order = {});

/// Registers the hard entities. More hard nodes than the limit are an error.
void load_input_th4(th4_run& run, track_opposites track);
void count_hard_input(th4_run& run);

/// Loads the background mesh, if one is given. One that is not valid is an error.
void check_background_th4(th4_run& run);

/// The nodes of the domain that lie in the background mesh and are not among its nodes take their size from it.
void sizes_from_background_th4(th4_run& run);

/// Meshes a cube around the hard nodes.
void build_front_mesh(th4_run& run, const enclosure& cube);

/// Makes the hard entities part of the mesh, as far as that is possible. Returns the nodes that it had to add.
id_list restore_boundary(th4_run& run, node_budget budget);

// ---- Steps that end a run

void regularize_th4(th4_run& run);

/// The least stored quality inside the domain; 0 when the domain is empty.
double lowest_quality(const tet_mesh& mesh);

/// Sets `Qmin`, and records the error or the warning if it is too low.
void judge_quality(th4_run& run, const error& degenerate, const warning& poor);

/// Fills `histo_QH` if it is asked for. The mesh must be purged.
void compute_edge_qualities_th4(th4_run& run);

/// Turns every tetrahedron inside out.
void flip_tets(tet_mesh& mesh);

/// Writes the figures of the purged mesh into the record, and the mesh itself if the settings ask for it.
/// Returns whether the record now holds the mesh.
bool export_data_out_th4(th4_run& run, const error& out_of_memory);

}  // namespace quor::brickwork
