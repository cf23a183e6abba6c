/*
 * Clears edges out of the way of a missing edge or triangle, either by filling their shell with
 * other tetrahedra or by splitting them at a new node. Both ways begin with `take_edge`, which
 * sets `axis_`, `shell_` and `ring_`; `remove_edge` and `split_at` work on these members, and so
 * need a `take_edge` that returned true. For a split, `split_crossing_edge` also derives `hull_`
 * and `joined_`, from which `place_split_node` scores positions through `clearance`.
 */
#include "delaunay/recovery/crossing_edges.hpp"

#include <algorithm>
#include <limits>

#include "delaunay/recovery/crossings.hpp"
#include "geometry/segments.hpp"
#include "kernel/node_moves.hpp"
#include "optim/edge_removal.hpp"

namespace quor::brickwork {
namespace {

/// The random search for the place of a split node. Steps are shares of the free radius at the centre of the shell.
constexpr unsigned placement_trials = 39;
// One gain and two losses scale the step by 1.5 * 0.8 * 0.8 = 0.96, so it holds about steady at
// one success in three trials and shrinks when successes are rarer.
constexpr double first_step = 0.5, step_after_gain = 1.5, step_after_loss = 0.8;

bool crosses(point_span points, const edge& e, const edge& missing, double tolerance) {
  return intersect_edges(points, missing, e, absolute_tolerance(tolerance)).hit();
}

bool crosses(point_span points, const edge& e, const triangle& missing, double tolerance) {
  const bool degenerate = missing[0] == missing[1] || missing[1] == missing[2] || missing[2] == missing[0];
  return !degenerate && pierces(points, e, missing, tolerance);
}

/// Negative behind the triangle. It is measured from the nearest corner, for the sake of accuracy.
double signed_squared_height(point_span points, const triangle& t, const vec3& p) {
  const vec3 normal = triangle_normal(points, t);
  const double area2 = norm(normal);
  if (area2 == 0) return 0;
  node_id nearest = t[0];
  for (node_id corner : {t[1], t[2]})
    if (squared_distance(p, points[corner]) <= squared_distance(p, points[nearest])) nearest = corner;
  const double height = dot(normal, p - points[nearest]) / area2;
  // Squared with its sign kept, so that it compares with squared distances: a height of -0.5 gives
  // -0.25.
  return height * std::abs(height);
}

}  // namespace

// The members are overwritten even when this returns false. An empty `shell_` then means that the
// edge is no longer in the mesh, a filled one that it has to stay; `remove_blocking_edges` relies
// on the difference.
bool crossing_edge_remover::take_edge(const edge& e) {
  axis_ = e;
  return edge_shell_ring(mesh_, e, shell_, ring_) && mesh_.same_color(shell_) && !site_.any_frozen(shell_);
}

// ---- Removal

template <class Entity>
bool crossing_edge_remover::remove_edge(const Entity& missing, double tolerance) {
  const auto is_in_the_way = [&](const edge& e) { return crosses(mesh_.points(), e, missing, tolerance); };
  pattern_mask tried;
  // `tried` is carried from call to call, so that a pattern refused here, for a new edge in the
  // way or by the mesh itself, gives way to another.
  while (const auto found = remove_edge_th4(mesh_, axis_, ring_, tried, {.preferred = &mesh_.hard_input}))
    if (std::ranges::none_of(found->new_edges, is_in_the_way) &&
        mesh_.replace_elements(shell_, found->elements, found->qualities, new_ids_))
      return true;
  return false;
}

template <class Entity>
removal_sweep crossing_edge_remover::remove_blocking_edges(std::vector<edge>& crossing, const Entity& missing,
                                                           double tolerance) {
  removal_sweep sweep;
  const std::size_t at_first = crossing.size();
  // Passes are repeated while the list gets shorter, since one removal can make another possible.
  for (std::size_t before = 0; before != crossing.size() && !sweep.blocked;) {
    before = crossing.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < before && !sweep.blocked; ++i) {
      const edge e = crossing[i];
      sweep.blocked = mesh_.hard_input.is_hard_edge(e) || (!take_edge(e) && !shell_.empty());
      // Kept edges move to the front of the same list. If of a, b, c, d the first is removed, b
      // stays and c is hard, the list becomes b, c; d is dropped untried, and `removed` is 2.
      if (sweep.blocked || !(shell_.empty() || remove_edge(missing, tolerance))) crossing[kept++] = e;
    }
    crossing.resize(kept);
  }
  sweep.removed = static_cast<id_type>(at_first - crossing.size());
  return sweep;
}

// The template is defined in this source file, so each entity type that callers use has to be
// instantiated here.
template removal_sweep crossing_edge_remover::remove_blocking_edges(std::vector<edge>&, const edge&, double);
template removal_sweep crossing_edge_remover::remove_blocking_edges(std::vector<edge>&, const triangle&, double);

// ---- Splits

std::optional<node_id> crossing_edge_remover::split_at(const vec3& position) {
  trial_node<tet_mesh> node(mesh_, position, 0);
  new_tets_.clear();
  for (std::size_t i = 0; i < ring_.size(); ++i) {
    const node_id r = ring_[i], next = ring_[(i + 1) % ring_.size()];
    // Each ring edge gives one tetrahedron per end of the axis, so a closed ring of 5 nodes gives
    // 10. The ring nodes are swapped for the second end to keep the orientation the same.
    new_tets_.push_back({node.id(), axis_[0], r, next});
    new_tets_.push_back({node.id(), axis_[1], next, r});
  }
  if (!qualities_above(mesh_.points(), new_tets_, negligible_quality, qualities_) ||
      !mesh_.replace_elements(shell_, new_tets_, qualities_, new_ids_))
    return std::nullopt;
  node.keep();
  return node.id();
}

std::optional<node_id> crossing_edge_remover::split_crossing_edge(const edge& e, const edge& missing,
                                                                  double tolerance) {
  if (has_node(missing, e[0]) || has_node(missing, e[1]) || !take_edge(e)) return std::nullopt;
  hull_.clear();
  for (element_id t : shell_)
    for (node_id end : e) hull_.push_back(element_face(mesh_.element(t), *node_index(mesh_.element(t), end)));
  joined_ = ring_;
  append(joined_, e);
  // A new edge to an end of the missing one touches it there, and its distance of zero would rule
  // out every position.
  std::erase_if(joined_, [&](node_id n) { return has_node(missing, n); });

  const auto position = place_split_node(missing, tolerance);
  return position ? split_at(*position) : std::nullopt;
}

/// The least squared distance from the new edges to the missing one, and from the new node to the hull of the shell.
/// It is exact only from `to_beat` upwards.
double crossing_edge_remover::clearance(const vec3& position, const edge& missing, double to_beat) const {
  const vec3 &a = mesh_.point(missing[0]), &b = mesh_.point(missing[1]);
  double least = std::numeric_limits<double>::max();
  for (node_id other : joined_) {
    least = std::min(least, closest_points_segments(a, b, mesh_.point(other), position).dist2);
    if (least < to_beat) return least;
  }
  for (const triangle& t : hull_) {
    // Negative outside the hull, so such a position cannot beat a best value that starts at 0.
    least = std::min(least, signed_squared_height(mesh_.points(), t, position));
    if (least < to_beat) return least;
  }
  return least;
}

std::optional<vec3> crossing_edge_remover::place_split_node(const edge& missing, double tolerance) {
  const vec3 middle = midpoint(mesh_.point(axis_[0]), mesh_.point(axis_[1]));
  const centred_point centre = centre_.optimise_node_position(mesh_.points(), hull_, middle);
  // Written as a negation so that a NaN is refused as well.
  if (!(centre.smallest >= tolerance * tolerance)) return std::nullopt;

  const double radius = std::sqrt(centre.smallest);
  vec3 best_position = centre.position, trial = centre.position;
  double best = 0, step = first_step;
  for (unsigned k = 0; k < placement_trials; ++k) {
    // The first trial is the centre itself. If it gains, the step grows from 0.5 to 0.75 of the
    // radius; if not, it shrinks to 0.4.
    if (const double value = clearance(trial, missing, best); value > best) {
      best = value;
      best_position = trial;
      step *= step_after_gain;
    } else {
      step *= step_after_loss;
    }
    trial = best_position + (step * radius) * jitter_point({}, -1, 1, site_.random);
  }
  if (!(best > tolerance * tolerance)) return std::nullopt;
  return best_position;
}

}  // namespace quor::brickwork
