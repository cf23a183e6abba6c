// The steps that fill the domain inside the walls.
#include <new>
#include <utility>

#include "core/stopwatch.hpp"
#include "delaunay/delaunay_th4.hpp"
#include "gridkit/conversions.hpp"
#include "gridkit/gridkit2d.hpp"
#include "hexdom/conformity.hpp"
#include "hexdom/delaunay_h8.hpp"
#include "hexdom/finalisation.hpp"
#include "hexdom/regularisation.hpp"
#include "hexdom/wall_faces.hpp"
#include "layers/h8_layer_generator.hpp"
#include "mesh/node_sizes.hpp"

namespace quor::brickwork {
namespace {

// The tetrahedra are only a stage on the way to the mixed mesh: their run does no optimisation,
// renumbering, compaction or export, and finalise() later numbers and exports the mixed mesh
// instead.
th4_settings_type tet_settings(const mesher::settings_type& settings) {
  th4_settings_type tet;
  tet.strict = settings.strictness > 0;
  tet.subdomain_rule = settings.subdomain_rule;
  tet.refine = settings.refine;
  tet.compact_nodes = settings.compact_nodes;
  tet.nodes_limit = settings.nodes_limit;
  tet.optim_level = 0;
  tet.renumber_input = tet.compact_output = tet.export_mesh = false;
  return tet;
}

class domain_mesher {
public:
  explicit domain_mesher(delaunay_h8& engine)
      : engine_(engine), settings_(engine.settings), data_(engine.data), context_(engine.context), mesh_(engine.mesh) {}

  // Errors are recorded rather than returned, so the steps test for themselves whether they may
  // run, while every stage is still completed and finalise() still fills the record. An exception,
  // such as the std::bad_alloc from tet_input(), leaves before that.
  void run() {
    stopwatch watch;
    initialise();
    data_.init_time = watch.lap();
    context_.complete_stage(loading_stage);

    if (!context_.check_interruption()) form_layers();
    if (has_mesh_to_work_on()) make_semi_conformal();
    // With a higher optim_level this step is left out, and state_ takes the wish for conformity
    // and wall quads into regularize_h8() instead.
    if (settings_.optim_level == 0 && has_mesh_to_work_on()) conform_and_enforce_walls();
    context_.complete_stage(meshing_stage);
    data_.mesh_time = watch.lap();

    if (settings_.optim_level > 0 && has_mesh_to_work_on()) {
      context_.display(0, "Regularize mesh.\n");
      regularize_h8(engine_, state_);
    }
    if (settings_.conformal && !state_.conformal) context_.raise_error(errors::left_non_conformal);
    context_.complete_stage(regularisation_stage);
    data_.optim_time = watch.lap();

    finalise();
  }

private:
  // A volume that is NaN fails the comparison too, and so counts as no mesh.
  bool has_mesh_to_work_on() const { return data_.volume > 0 && !context_.check_interruption(); }

  void initialise() {
    context_.display(0, "Initialization.\n");
    engine_.load_input_nodes();
    engine_.load_hard_entities(track_opposites::yes);
    // A run that has stopped still hands back the caller's sizes.
    std::vector<double> sizes;
    try {
      // If this throws or is skipped, `sizes` stays empty and set_node_sizes() below gets no
      // derived sizes.
      if (!context_.check_interruption()) sizes = node_sizes_from_boundary(mesh_.points(), engine_.walls, hard_edges_);
    } catch (const std::bad_alloc&) {
      context_.raise_error(errors::no_memory_for_sizes);
    }
    engine_.set_node_sizes(sizes);
    // The tetrahedral mesher knows only triangles.
    try {
      triangles_ = gridkit2d::split_Q4_into_T3(gridkit::to_points(data_.pos), engine_.walls);
    } catch (const std::bad_alloc&) {
      context_.raise_error(errors::no_memory_for_quad_split);
    }
  }

  /// The mixed mesh grows out of the tetrahedra, on their nodes.
  void form_layers() {
    context_.display(0, "Refine mesh.\n");
    const std::vector<triangle>& triangles = triangles_;
    tet_step_data step = tet_input(triangles);
    {
      // The inner block ends the generator's life before the results are copied. It gets both the
      // walls, with their quadrangles, and the triangles cut from them, which are the boundary
      // that the tetrahedral mesher works on.
      h8_layer_generator generator(mesh_,
                                   {.target_metric = settings_.target_metric,
                                    .max_gradation = settings_.max_gradation,
                                    .optim_weight = settings_.optim_weight,
                                    .layer_nodes = settings_.layer_nodes},
                                   {engine_.walls, triangles, hard_edges_, !data_.isolated_nodes.empty()});
      tets_.settings = tet_settings(settings_);
      tets_.run_th4(step, context_.stage_context(meshing_stage).without_display(), &generator);
    }
    copy_tet_results(step, data_);

    // This pointer and the background walker below lead into `tets_`, so they hold only as long as
    // this domain_mesher lives. run_h8_steps() destroys it as soon as run() returns.
    engine_.tet_hard_input = &tets_.hard_input;
    // The background's walker falls back on the tetrahedra; nothing else needs them any more.
    if (data_.background_mesh.empty())
      tets_.clear_elements();
    else
      engine_.background = &tets_.walker();
  }

  tet_step_data tet_input(std::span<const triangle> triangles) const {
    tet_step_data step;
    step.pos = data_.pos;
    step.connectE = data_.connectE;
    step.isolated_nodes = data_.isolated_nodes;
    step.soft_nodes = data_.soft_nodes;
    step.background_mesh = data_.background_mesh;
    // The sizes come from `mesh_`, so initialise() must have set them first. The triangles stand
    // in for the caller's walls, and a failed copy throws out of run(), past finalise().
    if (!gridkit::assign(step.connectB, triangles) || !step.metrics.copy(mesh_.sizes())) throw std::bad_alloc();
    return step;
  }

  void make_semi_conformal() {
    context_.display(3, "  Semi-conformation.\n");
    id_list new_nodes;
    if (!make_conformal(mesh_, conformity::semi, context_, new_nodes)) context_.raise_error(errors::not_semi_conformal);
    engine_.sizes_from_background(new_nodes);
  }

  void conform_and_enforce_walls() {
    id_list new_nodes;
    if (settings_.conformal) {
      context_.display(0, "Conformation.\n");
      state_.conformal = make_conformal(mesh_, conformity::full, context_, new_nodes);
      if (!state_.conformal) context_.raise_error(errors::conformation_failed);
    }
    context_.display(0, "Wall quad enforcement.\n");
    const wall_quad_limits no_loss{
        .quality_ratio = 1, .good_quality = settings_.quad_tolerance, .least_quality = settings_.quad_tolerance};
    // An earlier yes is kept, since finalise() passes the flag on to check_wall_quads().
    state_.wall_quads_tried |=
        enforce_wall_faces(mesh_, engine_.walls, state_.conformal, no_loss, context_, new_nodes).listed;
    engine_.sizes_from_background(new_nodes);
  }

  void finalise() {
    if (!data_.error_raised()) context_.display(0, "Finalize mesh.\n");
    // Whether or not the walls were enforced, and while an error has not yet cleared the elements, so that the caller
    // learns which walls are missing.
    check_wall_quads(mesh_, engine_.walls, settings_.strictness, state_.wall_quads_tried, data_);
    // This reads the stored qualities and may raise an error itself, so it has to come before the
    // test that clears the elements.
    check_lowest_quality(engine_, errors::degenerate_element, warnings::poor_quality);
    if (data_.error_raised()) {
      // The export then writes no elements but still keeps the caller's nodes. `Qmin` returns to 0
      // because the elements it was measured on are gone.
      mesh_.clear_elements();
      data_.Qmin = 0;
    }
    // The first count keeps all input nodes in the output, the second leaves their coordinates as
    // given. The three calls below read the exported arrays, so they must follow.
    if (!export_mesh(mesh_, engine_.input_node_count, engine_.input_node_count, data_))
      context_.raise_error(errors::no_memory_for_export);
    count_hard_entities(engine_);
    compute_edge_qualities(engine_);
    measure_volumes(data_);
  }

  delaunay_h8& engine_;
  const mesher::settings_type& settings_;
  run_data& data_;
  const run_context& context_;
  mixed_mesh& mesh_;

  // Members are initialised in the order of their declaration, so `data_` must stay above this
  // line, and `settings_` above `state_`.
  const std::vector<edge> hard_edges_ = gridkit::to_records<edge>(data_.connectE);
  std::vector<triangle> triangles_;
  delaunay_th4 tets_;
  conformity_state state_{.conform_wanted = settings_.conformal, .wall_quads_wanted = settings_.conformal};
};

}  // namespace

// Without walls there is nothing to fill: no stage is completed and the record is left as it was.
void run_h8_steps(delaunay_h8& engine) {
  if (!engine.walls.empty()) domain_mesher(engine).run();
}

}  // namespace quor::brickwork
