#include "layers/generate_layer.hpp"

#include <algorithm>

#include "core/id_lists.hpp"
#include "core/indexed_heap.hpp"
#include "layers/builders/element_selector.hpp"
#include "layers/layer_nodes.hpp"
#include "layers/layer_points.hpp"

namespace quor::brickwork {
namespace {

/// Builds the candidates of one layer, always on the face whose trial element scores best.
class layer_builder {
public:
  layer_builder(const layer_workspace& work, const layer_front& front)
      : work_(work),
        front_(front.active),
        working_front_(front.active),
        points_(make_layer_nodes(work.kernel, front_, work.settings.optim_weight)),
        age_step_(total_ageing / front_.size()) {
    working_front_.add_faces(front.stalled);
  }

  layer build() {
    constexpr unsigned check_interval = 1000;
    // Neither the shape nor the fit of the edges to the sizes may lose its say in the choice of the tops.
    constexpr double least_layer_weight = 0.4, most_layer_weight = 0.8;
    const double layer_weight = std::clamp(work_.settings.optim_weight, least_layer_weight, most_layer_weight);
    element_selector selector(
        {work_.kernel, work_.mesh, front_, working_front_, points_, layer_weight, work_.settings.layer_nodes});
    for (face_id f = 0; f < front_.size(); ++f)
      if (const double score = trial_score(selector, f); score > 0) queue_.push(score, f);

    while (!queue_.empty()) {
      if (layer_.candidates.size() % check_interval == check_interval - 1 && work_.context.check_interruption()) break;
      const face_id f = queue_.pop().id;
      const auto built = build_element_on_face(selector, f, build_kind::commit);
      if (built && !keep(selector, f, *built)) break;
    }
    return std::move(layer_);
  }

private:
  /// Over a whole layer, scores that are computed again lose this much against those that have waited.
  static constexpr double total_ageing = 0.05;

  std::optional<built_element> build_element_on_face(element_selector& selector, face_id f, build_kind kind) const {
    const face& base = front_[f];
    if (!working_front_.find_face(base)) return std::nullopt;
    if (!is_triangle(base) &&
        (working_front_.has_edge({base[0], base[2]}) || working_front_.has_edge({base[1], base[3]})))
      return std::nullopt;
    return selector.select_element(f, kind);
  }

  double trial_score(element_selector& selector, face_id f) const {
    const auto trial = build_element_on_face(selector, f, build_kind::trial);
    if (!trial) return 0;
    for (node_id node : trial->new_nodes) work_.kernel.free_node(node);
    return trial->score;
  }

  /// Adds the element to the layer if the budget allows. Tells whether it allows another.
  bool keep(element_selector& selector, face_id f, const built_element& built) {
    const id_type allowed = work_.budget.left();
    work_.budget.spend(built.new_nodes.size());
    if (built.new_nodes.size() > allowed) {
      work_.kernel.remove_nodes(built.new_nodes);
      return false;
    }
    selector.index_new_nodes(built.new_nodes);
    toggle_front_faces(built.nodes, working_front_);
    score_faces_around(selector, built.nodes);
    layer_.candidates.push_back(built.nodes);
    layer_.footings.push_back({front_[f], built.tops});
    append(layer_.new_nodes, built.new_nodes);
    return layer_.new_nodes.size() < allowed;
  }

  /// A face whose trial now fails keeps its place in the queue.
  void score_faces_around(element_selector& selector, const element& built) {
    around_.clear();
    for (const edge& e : edges_of(built)) working_front_.faces_of_edge(e, around_);
    sort_unique(around_);
    age_ += age_step_;
    for (face_id working : around_) {
      const auto f = front_.find_face(working_front_[working]);
      if (!f || !queue_.contains(*f)) continue;
      if (const double score = trial_score(selector, *f); score > 0) queue_.update(score - age_, *f);
    }
  }

  const layer_workspace& work_;
  const face_registry& front_;
  face_registry working_front_;
  layer_points points_;
  indexed_heap queue_;
  double age_ = 0, age_step_;
  id_list around_;
  layer layer_;
};

}  // namespace

layer generate_layer(const layer_workspace& work, const layer_front& front) {
  if (work.budget.exhausted() || front.active.empty() || work.context.check_interruption()) return {};
  layer proposed = layer_builder(work, front).build();

  // The candidates that merging rebuilds answer to the hard edges alone: the working front has gone with its builder.
  const face_registry no_front;
  const candidate_checks checks(no_front, work.mesh.hard_input);
  const merge_options merging{.keep_prisms = work.settings.layer_nodes,
                              .onto_inserted_nodes = work.has_inner_constraints};
  const double exponent = work.settings.layer_nodes ? 1 : work.settings.optim_weight;
  constexpr unsigned most_rounds = 2;  // Of smoothing and merging. One that merges nothing is the last.
  for (unsigned pass = 0; pass < most_rounds; ++pass) {
    optimise_layer_nodes(work.kernel, work.mesh, proposed, exponent, work.context);
    if (work.context.check_interruption()) break;
    if (place_layer_nodes(work.kernel, work.mesh, checks, merging, work.random, proposed) == 0) break;
  }
  return proposed;
}

}  // namespace quor::brickwork
