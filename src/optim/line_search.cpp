#include "optim/line_search.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/guards.hpp"
#include "geometry/metric_length.hpp"
#include "geometry/quality.hpp"
#include "kernel/segment_walker.hpp"

namespace quor::brickwork {
namespace {

/// Shares of the typical edge length.
constexpr double negligible_displacement = 1e-12;
constexpr double negligible_size_drift = 0.05;

/// Keeps a shortcut clear of the rounding in the comparison that it anticipates.
constexpr double rounding_margin = 1 - 1e-9;

struct edge_measures {
  double shortest, typical;  ///< The least length and the quadratic mean.
  double size_ratio;         ///< The largest ratio of the sizes at the two ends of an edge.
};

edge_measures measure_edges(point_span points, size_span sizes, std::span<const edge> edges) {
  double least = DBL_MAX, sum = 0, size_ratio = 1;
  for (const auto& [a, b] : edges) {
    const double length2 = node_dist2(points, a, b);
    least = std::min(least, length2);
    sum += length2;
    size_ratio = std::max(size_ratio, std::max(sizes[a], sizes[b]) / std::min(sizes[a], sizes[b]));
  }
  return {std::sqrt(least), std::sqrt(sum / count_of(edges)), size_ratio};
}

/// Appends the positive tetrahedra that fill corner `k`, each with that corner first.
void append_corner_tets(const solid auto& e, unsigned k, std::vector<tet>& corners) {
  const auto ends = node_neighbours(e, k);
  if (ends.size() == 3) {
    corners.push_back({e[k], ends[0], ends[2], ends[1]});
  } else {
    corners.push_back({e[k], ends[0], ends[1], ends[2]});
    corners.push_back({e[k], ends[0], ends[2], ends[3]});
  }
}

}  // namespace

template <class Mesh>
double line_search<Mesh>::improve(const proposed_move& move, const step_rule& rule) {
  move_ = move;
  idle_ = true;
  take_reference();
  const unsigned last_step = plan_steps(rule);

  // Looking a size up is dear, so it waits until the step has won unless the value depends on it.
  const bool value_needs_sizes = move.exponent < 1;
  double best = 1;
  unsigned best_step = 0;
  for (unsigned step = 1; step <= last_step; ++step) {
    if (value_needs_sizes && !find_sizes(step)) break;
    const double value = value_after(step, best);
    if (!(value > best)) break;
    if (!value_needs_sizes && !find_sizes(step)) break;
    best = value;
    best_step = step;
    best_qualities_.swap(trial_qualities_);
    for (path& way : paths_) way.best_size = way.trial_size;
  }
  if (best_step == 0) return 1;
  // Whether the step is kept also depends on the loose nodes near the new point, which need not share an element.
  idle_ = false;
  return commit(best_step) ? best : 1;
}

template <class Mesh>
void line_search<Mesh>::take_reference() {
  old_quality_ = 1;
  worst_ = 0;
  for (unsigned i = 0; i < move_.elements.size(); ++i) {
    if (const double quality = mesh_.quality(move_.elements[i]); quality < old_quality_) {
      old_quality_ = quality;
      worst_ = i;
    }
  }
  old_conformity_ = move_.exponent < 1 ? least_conformity() : 1;
  trial_qualities_.resize(move_.elements.size());
  best_qualities_.resize(move_.elements.size());
}

/// Lays out the paths and returns the number of steps to try.
template <class Mesh>
unsigned line_search<Mesh>::plan_steps(const step_rule& rule) {
  const edge_measures edges = measure_edges(mesh_.points(), mesh_.sizes(), move_.edges);
  const double size_ratio = sizes_.use_sizes ? edges.size_ratio : 1;

  double length = 0;
  for (const node_displacement& wish : move_.nodes) {
    if (!is_finite(wish.by)) return 0;
    length = std::max(length, norm(wish.by));
  }
  if (length == 0 || length < negligible_displacement * edges.typical) return 0;
  const double shortening = length > edges.typical ? edges.typical / length : 1;
  length = std::min(length, edges.typical);

  double share = std::min(old_quality_, rule.reach * edges.shortest / length);
  if (rule.slowed_by_sizes) share /= size_ratio;
  const double parts = std::rint(1 / std::clamp(share, rule.finest, rule.coarsest));
  const unsigned steps = parts < rule.most_steps ? static_cast<unsigned>(parts) : rule.most_steps;
  sizes_vary_ = (size_ratio - 1) * length * steps / parts > negligible_size_drift * edges.typical;

  paths_.clear();
  for (const auto& [node, by] : move_.nodes) {
    const double size = mesh_.size(node);
    paths_.push_back({node, mesh_.point(node), by * shortening / parts, size, size, size});
  }
  return steps;
}

/// Sets the trial sizes. False when a node has gone beyond where its size is known.
template <class Mesh>
bool line_search<Mesh>::find_sizes(unsigned steps) {
  if (!sizes_.use_sizes) return true;
  for (path& way : paths_) {
    if (!way.moves()) continue;
    std::optional<double> size;
    if (sizes_.background) {
      idle_ = false;  // The walk through the background mesh has moved on.
      size = sizes_.background->size_at_point_chain(way.after(steps), way.background_hint);
    }
    if (!size && sizes_vary_) {
      if (steps == 1) way.probe = probe_size(way);
      if (!way.probe || steps * way.probe->fraction > 1) return false;
      size = way.start_size + (way.probe->size - way.start_size) * steps * way.probe->fraction;
    }
    way.trial_size = size.value_or(way.start_size);
  }
  return true;
}

template <class Mesh>
std::optional<probed_size> line_search<Mesh>::probe_size(const path& way) {
  corner_tets_.clear();
  for (element_id e : move_.elements)
    if (const auto k = node_index(mesh_.element(e), way.node)) append_corner_tets(mesh_.element(e), *k, corner_tets_);
  return probe_size_in_tets(mesh_.points(), mesh_.sizes(), corner_tets_, way.after(1));
}

/// The value of a step, or 0 as soon as it is clear that it is not valid or not above `to_beat`.
template <class Mesh>
double line_search<Mesh>::value_after(unsigned steps, double to_beat) {
  const double p = move_.exponent;
  const auto power = [](double x, double exponent) { return exponent == 1 ? x : std::pow(x, exponent); };

  place(steps, &path::trial_size);
  const double length_term = p < 1 ? std::pow(least_conformity() / old_conformity_, 1 - p) : 1;
  const double quality_needed = old_quality_ * power(rounding_margin * to_beat / length_term, 1 / p);
  const double quality = least_quality(std::max(negligible_quality, quality_needed));
  put_back();
  return quality > 0 ? power(quality / old_quality_, p) * length_term : 0;
}

template <class Mesh>
double line_search<Mesh>::least_conformity() const {
  return metric_length_stats(mesh_.sizes(), mesh_.points(), move_.edges, length_form::folded).min;
}

/// Computes the trial qualities and returns the least, or 0 at the first that is not above `floor`. The element that
/// was worst last time is the likeliest to fail, so it goes first.
template <class Mesh>
double line_search<Mesh>::least_quality(double floor) {
  const point_span points = mesh_.points();
  const unsigned count = count_of(move_.elements);
  double least = DBL_MAX;
  for (unsigned done = 0, i = worst_; done < count; ++done, i = i + 1 < count ? i + 1 : 0) {
    const double quality = shape_quality(points, mesh_.element(move_.elements[i]), floor);
    if (!(quality > floor)) return 0;
    trial_qualities_[i] = quality;
    if (quality < least) {
      least = quality;
      worst_ = i;
    }
  }
  return least;
}

template <class Mesh>
bool line_search<Mesh>::commit(unsigned steps) {
  place(steps, &path::best_size);
  undo_guard moved([this] { put_back(); });
  for (const path& way : paths_)
    if (!near_.no_node_in_metric_ball(way.node, mesh_.sizes(), mesh_.loose_nodes)) return false;
  moved.keep();
  mesh_.set_element_qualities(move_.elements, best_qualities_);
  return true;
}

template <class Mesh>
void line_search<Mesh>::place(unsigned steps, double path::*size) {
  for (const path& way : paths_) {
    if (!way.moves()) continue;
    mesh_.set_node_position(way.node, way.after(steps));
    mesh_.set_size(way.node, way.*size);
  }
}

template <class Mesh>
void line_search<Mesh>::put_back() {
  for (const path& way : paths_) {
    mesh_.set_node_position(way.node, way.start);
    mesh_.set_size(way.node, way.start_size);
  }
}

template class line_search<tet_mesh>;
template class line_search<mixed_mesh>;

}  // namespace quor::brickwork
