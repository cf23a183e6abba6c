/*
 * Drives the layers wave by wave. Each call converts the candidates of the call before, moves the
 * front across them and has a new layer proposed, whose nodes go back to the caller. The state
 * between calls lives in one object, made on the first call and dropped once a layer comes out
 * empty and the conversion has been finished.
 */
#include "layers/h8_layer_generator.hpp"

#include "layers/front.hpp"
#include "layers/generate_layer.hpp"
#include "layers/size_grading.hpp"
#include "layers/th4_to_h8_converter.hpp"

namespace quor::brickwork {

/// What lasts from the first wave to the last.
class h8_layer_generator::waves {
public:
  waves(h8_layer_generator& generator, delaunay_mgr& kernel, const run_context& context)
      : generator_(generator),
        kernel_(kernel),
        front_{match_boundary_faces(kernel, generator.boundary_, generator.mesh_), {}},
        converter_(kernel, generator.mesh_, context) {
    // The builders look for top nodes in the index, and these would make poor ones.
    for (node_id node : generator.node_list) kernel.locator.index().remove(node);
    for (node_id node : kernel.box_corners) kernel.locator.index().remove(node);
  }

  /// False when it has no candidate to propose.
  bool advance(id_list& nodes, const run_context& context) {
    // Empty on the first call, when there is nothing to convert yet. Later, the list of nodes
    // comes in with those of the last wave.
    if (!candidates_.empty()) {
      kernel_.keep_attached_nodes(nodes);
      converter_.convert(candidates_, {nodes, generator_.node_list}, generator_.budget, context);
      // The front crosses the candidates as the conversion has left them in the list, so this must
      // follow it.
      front_.move_across(candidates_);
      grade_sizes_near(nodes);
    }
    const bool constrained = !generator_.boundary_.edges.empty() || generator_.boundary_.has_isolated_nodes;
    layer next = generate_layer(
        {kernel_, generator_.mesh_, generator_.settings_, generator_.budget, random_, context, constrained}, front_);
    candidates_ = std::move(next.candidates);
    nodes = std::move(next.new_nodes);
    // Taken after the layer is made, so that the next call can tell the tetrahedra of the coming
    // insertion from older ones when it grades the sizes.
    insertion_round_ = kernel_.begin_round();
    return !candidates_.empty();
  }

  void finish(const run_context& context) { converter_.finish_conversion(generator_.settings_.optim_weight, context); }

private:
  void grade_sizes_near(id_span wave_nodes) {
    // A target size of zero or of the largest double counts as none, as does a gradation limit of
    // the largest double. Grading is then skipped.
    constexpr double unbounded = std::numeric_limits<double>::max();
    const size_target target{generator_.settings_.target_metric, generator_.settings_.max_gradation};
    const bool has_target = target.size > 0 && target.size < unbounded && target.gradation_limit < unbounded;
    if (has_target && !front_.active.empty() && !wave_nodes.empty())
      grade_sizes_near_elements(kernel_, insertion_round_, wave_nodes, generator_.node_list, target);
  }

  h8_layer_generator& generator_;
  delaunay_mgr& kernel_;
  layer_front front_;
  th4_to_h8_converter converter_;
  // Proposed by the last call and not yet converted.
  std::vector<element> candidates_;
  mark_type insertion_round_ = 0;  ///< The tetrahedra made since the last wave have at least this mark.
  // Kept from wave to wave, so that each layer continues the sequence instead of repeating it.
  mersenne_twister random_;
};

h8_layer_generator::h8_layer_generator(mixed_mesh& mesh, const layer_settings& settings, const input_boundary& boundary)
    : mesh_(mesh), settings_(settings), boundary_(boundary) {}

// Defined here because the unique pointer needs the complete type of the waves to delete them.
h8_layer_generator::~h8_layer_generator() = default;

bool h8_layer_generator::refine_wave(delaunay_mgr& kernel, id_list& nodes, const run_context& context) {
  if (!waves_) waves_ = std::make_unique<waves>(*this, kernel, context);
  if (waves_->advance(nodes, context)) return true;
  waves_->finish(context);
  waves_.reset();
  return false;
}

// No wave is advanced, so no layer is proposed before the conversion is finished.
void h8_layer_generator::convert_unrefined(delaunay_mgr& kernel, const run_context& context) {
  waves(*this, kernel, context).finish(context);
}

}  // namespace quor::brickwork
