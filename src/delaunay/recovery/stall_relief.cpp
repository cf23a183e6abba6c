/*
 * Reworks the mesh around faces and edges that are still missing, so that later attempts meet
 * different tetrahedra. One way is to improve the tetrahedra in their path by swaps, collapses and
 * relocation, over a region that widens with the number of slow cycles. The other is to insert
 * nodes in the middle of what is missing. Both work on the open entries only, and inserted nodes
 * join `steiner_nodes`, which the work on the worst tetrahedra later tries to collapse.
 */
#include "delaunay/recovery/stall_relief.hpp"

#include <algorithm>

#include "delaunay/recovery/face_recovery.hpp"
#include "mesh/carrying_tets.hpp"
#include "mesh/element_sets.hpp"
#include "optim/edge_passes.hpp"

namespace quor::brickwork {
namespace {

constexpr unsigned largest_ring = 5;

/// Passes go on while they change at least one tetrahedron in so many.
constexpr std::size_t paying_pass = 10;

constexpr unsigned most_local_passes = 8;
constexpr double local_gain = 1.1;

/// Every fifth slow cycle also works on the worst tetrahedra of the whole mesh, at most one in 32.
constexpr unsigned global_period = 5;
constexpr id_type tets_per_selected = 32;
constexpr double quality_bound_per_cycle = 0.01, global_gain = 1.5;

/// Drops the repeats and adds so many rings of neighbours.
void grow_by_rings(const tet_mesh& mesh, id_list& tets, unsigned rings) {
  stamp_array& listed = mesh.stamps();
  listed.new_stamp();
  listed.unique_by_stamp(tets);
  // `next` runs on from ring to ring, and `end` is fixed before a ring grows the list. From 3
  // tetrahedra with 5 new neighbours, the first ring visits entries 0 to 2 and the second 3 to 7.
  for (std::size_t next = 0; rings > 0; --rings)
    for (const std::size_t end = tets.size(); next < end; ++next)
      for (element_id beside : mesh.neighbours(tets[next]))
        if (beside != no_id) listed.append_unique(tets, beside);
}

id_list free_nodes_of(const recovery_site& site, id_span tets) {
  id_list nodes;
  // The same stamps have just marked element ids in `grow_by_rings`; without a new stamp these
  // would pass for marked nodes.
  site.mesh.stamps().new_stamp();
  collect_unmarked_nodes(site.mesh, tets, site.mesh.stamps(), nodes);
  // This also drops the box corners, which the `is_held` test in `remove_node` does not cover.
  std::erase_if(nodes, [&](node_id n) { return site.is_protected(n); });
  return nodes;
}

}  // namespace

stall_relief::stall_relief(recovery_site& site, node_collapser& collapser) : site_(site), collapser_(collapser) {
  // Read once, so the site's `frozen_tets` must be set before this object is built.
  if (site.frozen_tets != nullptr) optimiser_.excluded_elements = *site.frozen_tets;
}

void stall_relief::optimise_locally(missing_entities& missing, unsigned slow_cycles, id_list& steiner_nodes) {
  if (slow_cycles % global_period == global_period - 1) optimise_worst_tets(slow_cycles, steiner_nodes);

  // The tolerance grows with the square of the count: in slow cycle 3 it is 9e-12 of the length.
  id_list tets = crossed_tets(missing, crossing_tolerance * slow_cycles * slow_cycles);
  // One ring in slow cycles 1 and 2, two in 3 and 4.
  grow_by_rings(mesh_, tets, (slow_cycles + 1) / 2);
  // Worst first; equal qualities are ordered by id, which keeps the order reproducible.
  std::ranges::sort(tets, {}, [this](element_id t) { return ranked_id(mesh_.quality(t), t); });
  id_list nodes = free_nodes_of(site_, tets);

  for (unsigned pass = 0; pass < most_local_passes; ++pass) {
    const id_type swapped = swap_edges(tets, local_gain);
    const id_type collapsed = collapser_.remove_nodes_by_collapse(nodes);
    relocate_free_nodes(nodes);
    // Collapses have replaced tetrahedra since the swaps, so their ids must go before the next
    // pass.
    std::erase_if(tets, [this](element_id t) { return !mesh_.is_live(t); });
    // With 200 tetrahedra left, 19 changes end the passes and 20 allow another.
    if (paying_pass * (swapped + collapsed) < tets.size()) break;
  }
}

void stall_relief::optimise_worst_tets(unsigned slow_cycles, id_list& steiner_nodes) {
  // Collapses are tried in list order, so shuffling gives other nodes the first chance.
  site_.random.shuffle(steiner_nodes);
  id_list worst;
  // One pass in slow cycle 4, up to two in 9 and three in 14.
  for (unsigned j = 0; j < slow_cycles; j += global_period) {
    collapser_.remove_nodes_by_collapse(steiner_nodes, {.repeat = true});
    // In slow cycle 9 the bound is 0.09; a mesh of 3200 live tetrahedra yields at most 100.
    const element_selection which{.max_quality = slow_cycles * quality_bound_per_cycle,
                                  .limit = mesh_.live_element_count() / tets_per_selected};
    select_worst_elements<tet_mesh>(optimiser_, which, worst);
    const id_type swapped = swap_edges(worst, global_gain);
    relocate_free_nodes(steiner_nodes);
    if (paying_pass * swapped < worst.size()) break;
  }
}

/// Keeps in the list the tetrahedra that are unchanged, and returns the number of edges removed.
id_type stall_relief::swap_edges(id_list& tets, double least_gain) {
  const edge_rules removal_only{
      .largest_ring = largest_ring, .quality_factor = least_gain, .required_ratio = least_gain};
  id_list no_new_nodes;
  return optimise_element_edges(optimiser_, tets, removal_only, no_new_nodes).changes;
}

/// With repeats.
id_list stall_relief::crossed_tets(missing_entities& missing, double relative_tolerance) {
  id_list tets, shell;
  edge_set seen;
  std::vector<tet_face> faces;
  std::vector<edge> piercing;
  const auto add_along = [&](const edge& e) {
    // The node test comes first because the length and the trace need both ends in the mesh.
    // `seen` spares a second trace of a side that two triangles share.
    if (!site_.has_nodes(e) || !seen.insert(e).inserted) return;
    finder_.segment_crossed_faces(e, site_.length(e) * relative_tolerance, at_hard_faces::stop, faces);
    for (const tet_face& f : faces) tets.push_back(f.owner);
  };

  for (const triangle& t : missing.open_faces()) {
    // A triangle that is not framed is approached through its sides, a framed one through the
    // edges that pierce it. The list may be out of date, so a triangle found in the mesh adds
    // nothing.
    if (!is_framed(site_, t)) {
      for (const edge& side : sides_of(t)) add_along(side);
    } else if (!find_tet_of_triangle(mesh_, t)) {
      finder_.find_face_crossings(t, site_.shortest_side(t) * relative_tolerance, piercing);
      for (const edge& e : piercing) {
        edge_shell(mesh_, e, shell);
        append(tets, shell);
      }
    }
  }
  for (const edge& e : missing.open_edges()) add_along(e);
  return tets;
}

void stall_relief::insert_midpoints(missing_entities& missing, id_list& steiner_nodes) {
  std::vector<vec3> points;
  const auto add_middle = [&](const edge& e) {
    if (!site_.has_edge(e)) points.push_back(midpoint(mesh_.point(e[0]), mesh_.point(e[1])));
  };
  for (const triangle& t : missing.open_faces()) {
    const std::size_t before = points.size();
    for (const edge& side : sides_of(t)) add_middle(side);
    // No side was missing, so the triangle itself needs the point. With two sides missing it gets
    // their two midpoints and no centroid.
    if (points.size() == before) points.push_back(triangle_centroid(mesh_.points(), t));
  }
  for (const edge& e : missing.open_edges()) add_middle(e);

  id_list inserted;
  for (const vec3& point : points) {
    trial_node<tet_mesh> node(mesh_, point, 0);
    // A refused point is skipped: its node is neither kept nor listed.
    if (!mesh_.insert_node(node.id())) continue;
    node.keep();
    inserted.push_back(node.id());
  }
  relocate_free_nodes(inserted);
  append(steiner_nodes, inserted);
}

}  // namespace quor::brickwork
