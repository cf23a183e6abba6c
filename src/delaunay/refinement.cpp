/*
 * Predicts how many tetrahedra a refined mesh will hold, reserves room for them, and then fills
 * the mesh in waves. The prediction gives a count to each tetrahedron inside the domain from its
 * volume and sizes, lowers counts that would make it much denser than a neighbour, and sums the
 * rest. The reservation turns that sum into numbers of nodes and tetrahedra. Refinement alternates
 * between asking the generator for nodes and inserting them. Its progress is scaled by the free
 * node capacity, so the room has to be reserved first.
 */
#include "delaunay/refinement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <queue>
#include <tuple>

#include "kernel/size_interpolation.hpp"

namespace quor::brickwork {
namespace {

constexpr double largest_density_jump = 1.5;
/// An estimate is lowered only by more than rounding errors, so that the same pair is not taken up again and again.
constexpr double beyond_rounding = 1.000000000001;

/// How many regular tetrahedra with this edge length fit into a volume (given sixfold); 0 without a length.
double regular_tets_in(double volume6, double length) {
  // A regular tetrahedron of edge a has the volume a³ / (6√2), so a³ / √2 sixfold. For a length of
  // 2 that is about 5.66, and a `volume6` of 56.6 holds 10 of them.
  const double regular_volume6 = length * length * length / std::numbers::sqrt2;
  return regular_volume6 > 0 ? volume6 / regular_volume6 : 0;
}

bool is_graded(const size_goal& goal) { return usable_size(goal.target) && usable_size(goal.gradation); }

/// The more steps of gradation lie between the local size and the target, the more the local size counts.
double estimate_for_tet(double volume6, double local_size, const size_goal& goal) {
  const double local = regular_tets_in(volume6, local_size);
  if (!is_graded(goal)) return std::max(1.0, local);
  const double at_target = std::max(1.0, regular_tets_in(volume6, goal.target));
  if (!(local > 0)) return at_target;
  const double steps_per_log = 1 / std::log(1 + goal.gradation);
  const double steps = steps_per_log * std::abs(std::log(at_target / local));
  // Moves from the target count towards the local one. With a gradation of 0.5, `at_target` 1 and
  // `local` 8, `steps` is ln 8 / ln 1.5 = 5.13, the weight is 5.13 / 13.13 = 0.39, and the
  // estimate is 1 + 0.39 * 7 = 3.7.
  const double estimate = at_target + steps / (local + steps) * (local - at_target);
  // An infinite local count makes the weight infinity over infinity, which is NaN; the target
  // count is used then.
  return std::isnan(estimate) ? at_target : std::max(1.0, estimate);
}

/// Lowers the estimates of tetrahedra that would be much denser than a neighbour, greatest jump first.
void limit_density_jumps(const tet_mesh& mesh, std::span<const double> volumes, std::span<double> estimates) {
  // Entries stay in the queue when an estimate changes, so the ratio of one that comes up may be
  // out of date. The loop therefore works out the limit afresh from the current estimates.
  std::priority_queue<std::tuple<float, element_id, element_id>> jumps;
  const auto note_jumps_down_to = [&](element_id sparse, element_id except) {
    for (element_id dense : mesh.neighbours(sparse)) {
      if (dense == no_id || dense == except || estimates[dense] == 0) continue;
      const double ratio = volumes[sparse] * estimates[dense] / (estimates[sparse] * volumes[dense]);
      if (ratio > largest_density_jump)
        jumps.emplace(static_cast<float>(std::min<double>(ratio, std::numeric_limits<float>::max())), dense, sparse);
    }
  };

  for (element_id t = 0; t < mesh.element_count(); ++t)
    if (estimates[t] != 0) note_jumps_down_to(t, no_id);
  while (!jumps.empty()) {
    const auto [ratio, dense, sparse] = jumps.top();
    jumps.pop();
    // If the sparse one holds 2 in a volume of 1, a neighbour of volume 2 may hold 1.5 * 2 * 2 / 1
    // = 6, and an estimate of 12 is halved. The result can fall below 1: a small tetrahedron
    // beside a large one then counts as a fraction.
    const double allowed = largest_density_jump * estimates[sparse] * volumes[dense] / volumes[sparse];
    if (!(allowed > 0 && allowed * beyond_rounding <= estimates[dense])) continue;
    estimates[dense] = allowed;
    // The lowered tetrahedron may now be too sparse for its other neighbours, so the limit spreads
    // outwards from it. The one that caused the change is the less dense of the two and needs no
    // look.
    note_jumps_down_to(dense, sparse);
  }
}

// NaN fails the comparison too, and gives the same upper bound as a count that is too large.
id_type clamped_count(double count) { return count < no_id - 1 ? static_cast<id_type>(count) : no_id - 1; }

bool reserve_for_estimate(delaunay_mgr& kernel, double estimate, id_type nodes_limit, id_type idle_nodes) {
  constexpr double margin = 1.2, nodes_per_tet = 0.2, tets_per_node = 5;
  double tets = std::rint(margin * estimate);
  double nodes = std::rint(nodes_per_tet * tets + 0.5 * kernel.hard_input.hard_node_count());
  // Written as a negation so that NaN is also cut to the limit, like an infinite estimate. Without
  // a cut, an estimate of 1000 with 100 hard nodes gives 1200 tetrahedra and 240 + 50 = 290 nodes.
  if (!(nodes <= nodes_limit)) {
    nodes = nodes_limit;
    tets = tets_per_node * nodes_limit;
  }
  // Tetrahedra outside the domain take up places in the store as well, but the estimate leaves
  // them out.
  const auto outside_tets = static_cast<double>(std::ranges::count(kernel.tags(), outside_tag));
  const id_type all_tets = clamped_count(tets + outside_tets);
  // Reaching the bound of `clamped_count` means that the ids would run out, so nothing is
  // reserved.
  const bool ids_suffice = all_tets < no_id - 1;
  return ids_suffice && kernel.reserve(clamped_count(nodes + idle_nodes), all_tets);
}

}  // namespace

double estimate_refined_elements(const tet_mesh& mesh, const size_goal& goal) {
  std::vector<double> volumes(mesh.element_count()), estimates(mesh.element_count());
  for (element_id t = 0; t < mesh.element_count(); ++t) {
    // Skipped tetrahedra keep an estimate of 0, by which `limit_density_jumps` knows to pass over
    // them.
    if (!mesh.is_inside(t)) continue;
    const auto [a, b, c, d] = mesh.element(t);
    volumes[t] = tet_volume6(mesh.points(), mesh.element(t));
    estimates[t] = estimate_for_tet(volumes[t], (mesh.size(a) + mesh.size(b) + mesh.size(c) + mesh.size(d)) / 4, goal);
  }
  limit_density_jumps(mesh, volumes, estimates);
  return std::rint(std::accumulate(estimates.begin(), estimates.end(), 0.0));
}

bool reserve_for_refine(delaunay_mgr& kernel, const size_goal& goal, id_type nodes_limit, id_type idle_nodes) {
  const auto reserve_for = [&](const size_goal& assumed) {
    return reserve_for_estimate(kernel, estimate_refined_elements(kernel, assumed), nodes_limit, idle_nodes);
  };
  // The second attempt drops the target and goes by the local sizes alone. Without a graded goal
  // the first attempt has already done that, so there is nothing else to try.
  return reserve_for(goal) || (is_graded(goal) && reserve_for({.target = 0}));
}

void refine_mesh(delaunay_mgr& kernel, layer_generator& generator, const run_context& context) {
  const id_type expected_nodes = kernel.node_capacity() - kernel.node_count();
  constexpr double wave_share = 0.33, insertion_share = 0.67;
  const run_context waves = context.stage_context_steps(wave_share, expected_nodes);
  const run_context insertion = context.stage_context_steps(insertion_share, expected_nodes);

  id_list nodes, rejected;
  for (bool more = true; more;) {
    // When this returns false, the nodes of that last wave are still inserted before the loop
    // ends. An interruption, too, takes effect only between waves.
    more = generator.refine_wave(kernel, nodes, waves);
    waves.advance(count_of(nodes));
    rejected.clear();
    kernel.insert_nodes_shuffled(nodes, rejected, insertion);
    more = more && !context.check_interruption();
  }
  waves.complete();
  insertion.complete();
}

}  // namespace quor::brickwork
