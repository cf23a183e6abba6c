// What the operations of boundary recovery share: the mesh, what must not change in it, and how an attempt can end.
#pragma once

#include <cstdint>
#include <vector>

#include "core/bit_vector.hpp"
#include "core/id_lists.hpp"
#include "core/mersenne_twister.hpp"
#include "core/run_context.hpp"
#include "kernel/delaunay_mgr.hpp"
#include "mesh/walks.hpp"
#include "optim/node_budget.hpp"

namespace quor::brickwork {

/// Entities meet when they are closer than this share of the length of the missing one.
inline constexpr double crossing_tolerance = 1e-12;

enum class recovery_result : std::uint8_t {
  present,    ///< The entity is in the mesh.
  postponed,  ///< It may be made later, or with more Steiner nodes.
  unclear,    ///< Rounding has hidden what lies in the way of an edge.
  blocked,    ///< It has a node that is not in the mesh, or meets something that must not change.
};

/// The hard entities in the way of a missing one.
struct blockers {
  id_list nodes;
  std::vector<edge> edges;
  std::vector<triangle> faces;

  void clear() {
    nodes.clear();
    edges.clear();
    faces.clear();
  }
};

struct recovery_site {
  recovery_site(delaunay_mgr& kernel, const run_context& run) : mesh(kernel), context(run) {}

  delaunay_mgr& mesh;
  run_context context;
  mersenne_twister random;
  /// Never changed or removed. Null for none.
  const bit_vector* frozen_tets = nullptr;
  /// Never moved or removed, like the hard ones. They must include the nodes of `frozen_tets`. Null for none.
  const bit_vector* frozen_nodes = nullptr;
  /// Pays for the Steiner nodes of all edges and triangles together. A node that is collapsed again is not refunded.
  node_budget spare_nodes{node_budget::unlimited};

  node_budget affordable(node_budget allowance) const {
    return node_budget(std::min(allowance.left(), spare_nodes.left()));
  }

  bool has_failed() const { return context.status().error_raised(); }

  bool is_frozen(element_id t) const { return frozen_tets != nullptr && frozen_tets->test(t); }
  bool any_frozen(id_span tets) const { return frozen_tets != nullptr && frozen_tets->any_of(tets); }
  bool is_held(node_id n) const {
    return mesh.hard_input.is_hard_node(n) || (frozen_nodes != nullptr && frozen_nodes->test(n));
  }
  bool is_protected(node_id n) const { return is_held(n) || contains(mesh.box_corners, n); }

  bool has_nodes(id_span nodes) const {
    return std::ranges::all_of(nodes, [this](node_id n) { return mesh.is_attached(n); });
  }
  bool has_edge(const edge& e) const { return has_nodes(e) && (e[0] == e[1] || find_element_with_edge(mesh, e)); }

  double length(const edge& e) const { return distance(mesh.point(e[0]), mesh.point(e[1])); }
  double shortest_side(const triangle& t) const {
    return std::sqrt(shortest_triangle_edge(mesh.points(), t).squared_length);
  }

  // ---- Conflicts go to the store's `hard_work`

  void record_conflict(const edge& e) { mesh.hard_work.add_hard_edge_unmarked(e, track_opposites::yes); }
  void record_conflict(const triangle& t) { mesh.hard_work.add_hard_face_unmarked(t, track_opposites::yes); }
  void record_conflicts(const blockers& found) {
    for (node_id n : found.nodes) mesh.hard_work.add_hard_node(n);
    for (const edge& e : found.edges) record_conflict(e);
    for (const triangle& t : found.faces) record_conflict(t);
  }
};

}  // namespace quor::brickwork
