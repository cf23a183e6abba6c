#include "optim/edge_removal.hpp"

#include <algorithm>
#include <array>

#include "mesh/element_sets.hpp"
#include "mesh/walks.hpp"

namespace quor::brickwork {
namespace {

/// A later pattern must be better by this much.
constexpr double least_advantage = 1e-12;

/// Builds the fillings of one ring. The patterns share most of their faces, whose elements are measured only once.
template <solid Element>
class ring_filler {
public:
  ring_filler(point_span points, const edge& axis, id_span ring, double threshold)
      : points_(points), axis_(axis), ring_(ring), threshold_(threshold) {}

  /// Nothing unless every element is better than the threshold. The value is the worst quality.
  std::optional<ring_proposal<Element>> fill(const ring_pattern& pattern) {
    for (const local_list& f : pattern.faces)
      if (failed_.test(positions_of(f))) return std::nullopt;

    ring_proposal<Element> filled{ring_configuration<Element>(axis_, ring_, pattern)};
    filled.value = 1;
    for (unsigned k = 0; k < pattern.faces.size(); ++k) {
      const auto* qualities = measure(pattern.faces[k], filled.elements[2 * k], filled.elements[2 * k + 1]);
      if (qualities == nullptr) return std::nullopt;
      for (double quality : *qualities) {
        filled.qualities.push_back(quality);
        filled.value = std::min(filled.value, quality);
      }
    }
    return filled;
  }

private:
  static constexpr unsigned position_sets = std::same_as<Element, tet> ? 1U << 6 : 1U << 8;

  struct measured_face {
    local_index first;  ///< Rounding depends on where the face starts.
    std::array<double, 2> qualities;
  };

  static unsigned positions_of(const local_list& f) {
    unsigned positions = 0;
    for (local_index position : f) positions |= 1U << position;
    return positions;
  }

  const std::array<double, 2>* measure(const local_list& f, const Element& above, const Element& below) {
    const unsigned key = positions_of(f);
    measured_face& entry = faces_[key];
    if (known_.test(key) && entry.first == f[0]) return &entry.qualities;

    const double upper = shape_quality(points_, above, threshold_);
    const double lower = upper > threshold_ ? shape_quality(points_, below, threshold_) : upper;
    if (!(lower > threshold_)) {
      failed_.set(key);
      return nullptr;
    }
    known_.set(key);
    entry = {f[0], {upper, lower}};
    return &entry.qualities;
  }

  point_span points_;
  edge axis_;
  id_span ring_;
  double threshold_;
  std::bitset<position_sets> known_, failed_;
  std::array<measured_face, position_sets> faces_;  ///< Set only where `known_`.
};

/// The worst quality, blended with the worst fit of the new edges that are not hard.
template <solid Element>
double blended_value(const auto& mesh, const quality_params& params, const ring_proposal<Element>& filled,
                     auto is_hard) {
  if (!params.weighs_lengths()) return filled.value;
  double fit = 1;
  for (const edge& e : filled.new_edges)
    if (!is_hard(e)) fit = std::min(fit, params.edge_fit(mesh, e[0], e[1]));
  return params.blend(filled.value, fit);
}

/// The search through one table of patterns, unless even a perfect filling with `best_counts` would not beat `best`.
template <class Mesh, solid Element>
bool try_patterns(optimiser<Mesh>& opt, ring_filler<Element>& filler, std::span<const ring_pattern> patterns,
                  const shape_counts& best_counts, proposal<Element>& best) {
  if (patterns.empty() || !(opt.criteria.config_count_weight(best_counts) > best.value)) return false;

  ring_proposal<Element> winner;
  for (const ring_pattern& pattern : patterns) {
    auto filled = filler.fill(pattern);
    if (!filled) continue;
    filled->value = blended_value(opt.mesh, opt.params, *filled, [](const edge&) { return false; }) *
                    opt.criteria.config_value(filled->elements);
    if (filled->value > winner.value + least_advantage) winner = *filled;
  }
  if (!(winner.value > best.value)) return false;
  best.elements.assign(winner.elements.begin(), winner.elements.end());
  best.qualities.assign(winner.qualities.begin(), winner.qualities.end());
  best.value = winner.value;
  return true;
}

/// Removes edges at the corners of the enclosing box.
class corner_edge_remover {
public:
  corner_edge_remover(tet_mesh& mesh, id_span corners, id_type given_nodes)
      : mesh_(mesh), corners_(corners), given_nodes_(given_nodes) {}

  /// Tries the longest edges first, and tells whether one went.
  bool remove_edges_at(node_id corner) {
    element_ball(mesh_, corner, tets_);
    nodes_of_elements(mesh_, tets_, nodes_);
    ranking_.clear();
    for (node_id other : nodes_)
      if (!contains(corners_, other)) ranking_.emplace_back(-node_dist2(mesh_.points(), corner, other), other);
    std::ranges::sort(ranking_);

    bool changed = false;
    for (const ranked_id& entry : ranking_) changed |= remove({corner, entry.second});
    return changed;
  }

private:
  static constexpr double shorter = 0.999999999999;

  bool remove(const edge& axis) {
    // Finding an edge in the huge ball of a corner is dear, and most edges stay. That shows from their other end too.
    const auto holder = find_element_with_edge(mesh_, reversed(axis));
    if (!holder || !propose(axis, *holder)) return false;
    const auto found = propose(axis, mesh_.node_element(axis[0]));
    return found && mesh_.replace_elements(tets_, found->elements, found->qualities, new_ids_);
  }

  /// Leaves the shell in `tets_`. The start decides between fillings of equal value.
  std::optional<ring_proposal<tet>> propose(const edge& axis, element_id start) {
    if (!edge_shell_ring(mesh_, axis, tets_, nodes_, start)) return std::nullopt;
    const double too_long = shorter * node_dist2(mesh_.points(), axis[0], axis[1]);
    const auto is_no_progress = [&](const edge& e) {
      return std::max(e[0], e[1]) >= given_nodes_ && node_dist2(mesh_.points(), e[0], e[1]) >= too_long;
    };
    pattern_mask skipped;
    while (const auto found = remove_edge_th4(mesh_, axis, nodes_, skipped))
      if (std::ranges::none_of(found->new_edges, is_no_progress)) return found;
    return std::nullopt;
  }

  tet_mesh& mesh_;
  id_span corners_;
  id_type given_nodes_;
  id_list tets_, nodes_, new_ids_;
  std::vector<ranked_id> ranking_;
};

}  // namespace

std::optional<ring_proposal<tet>> remove_edge_th4(const tet_mesh& mesh, const edge& axis, id_span ring,
                                                  pattern_mask& skipped, const removal_rules& rules) {
  const auto is_hard = [&](const edge& e) { return rules.preferred != nullptr && rules.preferred->is_hard_edge(e); };
  const auto is_hard_chord = [&](const local_pair& chord) { return is_hard({ring[chord[0]], ring[chord[1]]}); };

  const auto patterns = ring_triangulations(ring.size());
  ring_filler<tet> filler(mesh.points(), axis, ring, rules.quality_threshold);
  std::optional<ring_proposal<tet>> best;
  std::ptrdiff_t most_hard = 0;
  for (unsigned k = 0; k < patterns.size(); ++k) {
    if (skipped.test(k)) continue;
    const auto hard = std::ranges::count_if(patterns[k].inner_edges, is_hard_chord);
    if (hard < most_hard) continue;
    auto filled = filler.fill(patterns[k]);
    if (!filled) {
      skipped.set(k);
      continue;
    }
    filled->pattern = k;
    filled->value = blended_value(mesh, rules.params, *filled, is_hard);
    const double to_beat = best && hard == most_hard ? best->value : 0;
    if (filled->value > to_beat + least_advantage) {
      best = filled;
      most_hard = hard;
    }
  }
  if (best) skipped.set(best->pattern);
  return best;
}

template <class Mesh>
bool remove_edge_best(optimiser<Mesh>& opt, const edge& axis, id_span ring, double quality_threshold,
                      proposal<typename Mesh::element_type>& best) {
  const id_type n = count_of(ring);
  ring_filler<typename Mesh::element_type> filler(opt.mesh.points(), axis, ring, quality_threshold);
  bool found = false;
  if constexpr (std::same_as<Mesh, mixed_mesh>) {
    // Each face of a pattern gives two elements. The patterns with most quadrangles have (n - 2) / 2 of them, and a
    // triangle when n is odd.
    const shape_counts most_pyramids{.tets = 2 * (n % 2), .pyramids = 2 * ((n - 2) / 2)};
    found = try_patterns(opt, filler, ring_quad_patterns(n), most_pyramids, best);
  }
  return try_patterns(opt, filler, ring_triangulations(n), {.tets = 2 * n - 4}, best) || found;
}

template bool remove_edge_best(optimiser<tet_mesh>&, const edge&, id_span, double, proposal<tet>&);
template bool remove_edge_best(optimiser<mixed_mesh>&, const edge&, id_span, double, proposal<element>&);

void remove_edges_pass_th4(tet_mesh& mesh, id_span box_corners, id_type given_nodes) {
  corner_edge_remover remover(mesh, box_corners, given_nodes);
  for (bool changed = true; changed;) {
    changed = false;
    for (node_id corner : box_corners) changed |= remover.remove_edges_at(corner);
  }
}

}  // namespace quor::brickwork
