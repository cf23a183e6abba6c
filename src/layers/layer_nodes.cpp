/*
 * Improves the new nodes of a proposed layer in two steps that can be repeated in turn. Smoothing
 * puts the candidates into the mesh for a while, moves their new nodes and takes the candidates
 * out again. Merging lists close pairs, accepts them from the shortest on, rebuilds the candidates
 * whose tops have changed and removes the nodes that none of them holds. Candidates and footings
 * run in parallel throughout, so an entry must be dropped from both.
 */
#include "layers/layer_nodes.hpp"

#include <algorithm>
#include <tuple>

#include "core/guards.hpp"
#include "geometry/near_nodes.hpp"
#include "layers/rebuild_candidate.hpp"
#include "mesh/element_sets.hpp"
#include "mesh/qualities.hpp"
#include "optim/cavity.hpp"

namespace quor::brickwork {
namespace {

/// The new nodes in the order in which the elements hold them, the worst element first.
id_list nodes_worst_first(const mixed_mesh& mesh, id_list elements, id_span new_nodes) {
  // The id breaks ties between equal qualities, since this sort is not stable.
  std::ranges::sort(elements, {}, [&](element_id e) { return std::pair(mesh.quality(e), e); });
  mesh.stamps().new_stamp();
  mesh.stamps().mark_ids(new_nodes);
  id_list nodes;
  collect_marked_nodes(mesh, elements, mesh.stamps(), nodes);
  return nodes;
}

// The node `from` disappears and `into` takes its place.
struct merge {
  double distance;
  node_id from, into;

  friend bool operator<(const merge& a, const merge& b) {
    return std::tie(a.distance, a.from, a.into) < std::tie(b.distance, b.from, b.into);
  }
};

// Relies on the order of the shape values, in which the shapes with nodes to protect start at W6.
// Base nodes are set too.
bit_vector prism_nodes(std::span<const element> candidates) {
  bit_vector nodes;
  for (const element& e : candidates)
    if (shape_of(e) >= shape::W6)
      for (node_id node : nodes_of(e)) nodes.set(node);
  return nodes;
}

/// For each node that is not locked, the nearest one within the radius. The shortest come first.
std::vector<merge> find_merges(const delaunay_mgr& kernel, const mixed_mesh& mesh, const node_kd_tree& tree,
                               id_span nodes, const bit_vector& locked, const merge_options& options) {
  std::vector<merge> merges;
  near_nodes search;
  for (node_id node : nodes) {
    if (locked.test(node)) continue;
    near_node nearest{options.radius, no_id};
    search.ball = {nearest.distance, 2 * nearest.distance};
    if (const auto near = search.nodes_in_metric_ball(node, kernel.sizes(), tree); !near.empty()) nearest = near[0];
    // The second search reaches only as far as the neighbour already found. With a new node at
    // 0.4, an inserted one must lie within 0.4 to replace it; with none, the full radius applies.
    if (options.onto_inserted_nodes) {
      search.ball = {nearest.distance, 2 * nearest.distance};
      const auto near =
          search.nodes_in_metric_ball(node, kernel.sizes(), kernel.locator.index(), kernel.node_elements());
      // If the nearest inserted node belongs to a formed element, the result of the first search
      // stands.
      if (!near.empty() && !mesh.is_attached(near[0].node)) nearest = near[0];
    }
    if (nearest.node != no_id) merges.push_back({nearest.distance, node, nearest.node});
  }
  // Two nodes that are each other's nearest give two entries. At equal distances, 7 into 9 comes
  // before 9 into 7; once it is accepted, 9 is locked and the second entry is skipped.
  std::sort(merges.begin(), merges.end());
  return merges;
}

/// Gives the node that takes the place of each one merged away. A node that takes another's place stays.
index_map<node_id> choose_merges(const tet_mesh& tets, std::span<const merge> merges, bit_vector& locked,
                                 double radius) {
  index_map<node_id> survivors;
  for (auto [distance, from, into] : merges) {
    if (locked.test(from)) continue;
    // The target may itself have been merged away. If 5 went into 8, a merge of 3 into 5 becomes
    // one of 3 into 8, and is dropped if that distance exceeds the radius. One lookup is enough,
    // because 8 was locked when it took the place of 5 and so cannot move on.
    if (const auto* moved = survivors.find(into)) {
      into = moved->value;
      distance = metric_edge_length(tets.sizes(), tets.points(), from, into);
    }
    if (!(distance <= radius)) continue;
    survivors.insert({from, into});
    locked.set(into);
  }
  return survivors;
}

void rebuild_candidates(point_span points, const index_map<node_id>& survivors, const candidate_checks& checks,
                        layer& proposed) {
  // Compacts both lists in place and in order. The write position never passes the read position,
  // so no entry is overwritten before it is read.
  std::size_t kept = 0;
  for (std::size_t c = 0; c < proposed.candidates.size(); ++c) {
    layer::footing footing = proposed.footings[c];
    for (node_id& top : footing.tops)
      if (const auto* moved = survivors.find(top)) top = moved->value;
    // A candidate with unchanged tops is kept without another check. The base needs no
    // replacement, because only new nodes are merged away and the base is a face of the front.
    const std::optional<element> candidate = footing.tops == proposed.footings[c].tops
                                                 ? proposed.candidates[c]
                                                 : rebuild_candidate(points, footing.base, footing.tops, checks);
    if (!candidate) continue;
    proposed.candidates[kept] = *candidate;
    proposed.footings[kept++] = footing;
  }
  proposed.candidates.resize(kept);
  proposed.footings.resize(kept);
}

void free_unused_nodes(delaunay_mgr& kernel, layer& proposed) {
  stamp_array& held = kernel.stamps();
  held.new_stamp();
  for (const element& e : proposed.candidates) held.mark_ids(nodes_of(e));
  // Only new nodes are tested against the marks, so a node of the front is never removed here.
  for (node_id node : proposed.new_nodes)
    if (!held.is_marked(node)) kernel.remove_node(node);
  std::erase_if(proposed.new_nodes, [&](node_id node) { return !held.is_marked(node); });
}

}  // namespace

void optimise_layer_nodes(delaunay_mgr& kernel, mixed_mesh& mesh, const layer& proposed, double exponent,
                          const run_context& context) {
  constexpr unsigned most_passes = 10;
  constexpr double least_gain = 1.005;
  if (context.check_interruption() || proposed.new_nodes.empty()) return;

  const element_id first = mesh.element_count();
  // Without freed elements, the count is also the first id of the candidates, and truncating to it
  // takes out exactly these.
  assert(first == mesh.live_element_count());
  // Set up before the elements are added, so that every way out of the function removes them.
  const undo_guard temporary([&] { mesh.truncate_elements(first); });
  id_list elements;
  mesh.add_elements(proposed.candidates, 0, elements);
  min_quality(mesh, elements);
  const id_list nodes = nodes_worst_first(mesh, std::move(elements), proposed.new_nodes);

  cavity<mixed_mesh> smoother(mesh, {.use_sizes = true, .background = &kernel.walker()});
  smoother.collect_node_balls(nodes, first);
  // The relocation runs before the pass count is tested, so there are at most ten passes. One that
  // gains no more than half a percent is the last.
  for (unsigned pass = 1; smoother.relocate_unsettled_nodes(nodes, exponent) > least_gain && pass < most_passes; ++pass)
    if (context.check_interruption()) break;
}

id_type place_layer_nodes(delaunay_mgr& kernel, const mixed_mesh& mesh, const candidate_checks& checks,
                          const merge_options& options, mersenne_twister& random, layer& proposed) {
  node_kd_tree tree(kernel.points());
  // A k-d tree filled in a spatially ordered sequence can become lopsided, hence the shuffle.
  // Sorting afterwards makes the search for merges run by id.
  random.shuffle(proposed.new_nodes);
  tree.insert(proposed.new_nodes);
  std::ranges::sort(proposed.new_nodes);

  // Locked nodes are not merged away but can still take the place of others. The set grows as
  // merges are accepted.
  bit_vector locked = options.keep_prisms ? prism_nodes(proposed.candidates) : bit_vector{};
  const std::vector<merge> merges = find_merges(kernel, mesh, tree, proposed.new_nodes, locked, options);
  if (merges.empty()) return 0;
  const index_map<node_id> survivors = choose_merges(kernel, merges, locked, options.radius);
  rebuild_candidates(kernel.points(), survivors, checks, proposed);
  free_unused_nodes(kernel, proposed);
  return survivors.size();
}

}  // namespace quor::brickwork
