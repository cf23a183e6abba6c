#include "delaunay/boundary_closer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <queue>

#include "core/id_lists.hpp"
#include "gridkit/connectivity.hpp"
#include "mesh/carrying_tets.hpp"
#include "mesh/walks.hpp"
#include "optim/edge_passes.hpp"

namespace quor::brickwork {
namespace {

/// How much of the cost of a surface is due to its folds; the rest is due to its area alone.
constexpr double fold_weight = 0.8;

void unique_undirected_edges(std::vector<edge>& edges) {
  for (edge& e : edges)
    if (e[0] > e[1]) e = reversed(e);
  sort_unique(edges);
}

void append_balls(const tet_mesh& mesh, id_span nodes, unique_index_set& tets) {
  id_list ball;
  for (node_id node : nodes) {
    element_ball(mesh, node, ball);
    for (element_id t : ball) tets.insert(t);
  }
}

/// The failed attempts at recovery leave poor tetrahedra, which would end up on the new surface.
void improve_around_missing_faces(delaunay_mgr& mesh, std::span<const triangle> missing, const run_context& context) {
  constexpr edge_rules removal{.largest_ring = 5, .quality_factor = 1.05, .required_ratio = 1.05};
  constexpr double gain_worth_another_pass = 2;

  unique_index_set nodes, around;
  for (const triangle& t : missing)
    for (node_id node : t) nodes.insert(node);

  const temporary_stage stage(context, 0, 0);
  optimiser_th4 opt(mesh, stage);
  id_list tets, new_nodes;
  do {
    around.clear();
    append_balls(mesh, nodes, around);
    tets.assign(around.begin(), around.end());
  } while (optimise_element_edges(opt, tets, removal, new_nodes).best_ratio > gain_worth_another_pass);
}

/// The *open surface* lies between the tetrahedra that are still inside and the removed ones, where no hard face is.
class boundary_closer {
public:
  /// Every hard face must be a face of the mesh, and no tetrahedron be freed.
  explicit boundary_closer(delaunay_mgr& mesh) : mesh_(mesh), hard_(mesh.hard_input) {
    for (element_id t = 0; t < mesh.element_count(); ++t) inside_.set(t);
    find_open_boundary();
    find_conflict_nodes();
  }

  void display_counts(const run_context& context) const {
    context.display_printf(2, "   Open edges                  : %d\n", open_edges_.size());
    context.display_printf(2, "   Open nodes                  : %d\n", open_nodes_.count());
    context.display_printf(2, "   Patho nodes                 : %d\n", patho_nodes_.count());
  }

  /// Returns the open surface that is left.
  std::vector<triangle> peel() {
    flood_from_box();
    while (peel_edge_shells() > 0) {
    }
    for (bool changed = true; changed;) {
      const id_type at_edges = peel_costly_edges();
      changed = at_edges + peel_face_sides() > 0;
    }
    return open_surface_faces();
  }

private:
  // ---- Where the boundary is at fault

  void find_open_boundary() {
    const std::vector<triangle> faces(hard_.faces().begin(), hard_.faces().end());
    const auto neighbours = gridkit::get_neighbors(faces);
    for (face_id f = 0; f < faces.size(); ++f) {
      face_counts_.insert({faces[f], 2});
      for (unsigned k = 0; k < 3; ++k)
        if (neighbours[f][k] == no_id) open_edges_.insert(face_side(faces[f], k));
    }
    for (const edge& e : open_edges_)
      for (node_id node : e) open_nodes_.set(node);
  }

  void find_conflict_nodes() {
    patho_nodes_ = mesh_.hard_work.node_bits();
    for (const edge& e : mesh_.hard_work.edges())
      for (node_id node : e) patho_nodes_.set(node);
    for (const triangle& t : mesh_.hard_work.faces())
      for (node_id node : t) patho_nodes_.set(node);
  }

  static bool all_in(const bit_vector& set, id_span nodes) {
    return std::ranges::all_of(nodes, [&](node_id node) { return set.test(node); });
  }

  // ---- Removing tetrahedra, such that each hard face keeps one

  triangle face_of(element_id t, unsigned k) const { return element_face(mesh_.element(t), k); }

  bool can_remove_tet(element_id t) const {
    for (unsigned k = 0; k < tet_mesh::max_faces; ++k)
      if (const auto* count = face_counts_.find(face_of(t, k)); count && count->value <= 1) return false;
    return true;
  }

  bool can_remove_tets(id_span tets) const {
    for (element_id t : tets)
      for (unsigned k = 0; k < tet_mesh::max_faces; ++k)
        if (const auto* count = face_counts_.find(face_of(t, k)))
          if (count->value <= 1 || contains(tets, mesh_.neighbour(t, k))) return false;
    return true;
  }

  /// They must be inside. Returns their number.
  id_type remove_tets(id_span tets) {
    for (element_id t : tets) {
      inside_.reset(t);
      for (const triangle& f : faces_of(mesh_.element(t)))
        if (auto* count = face_counts_.find(f)) --count->value;
    }
    return count_of(tets);
  }

  id_type remove_if_cheaper(id_span tets) {
    return can_remove_tets(tets) && removal_cost(tets) < 0 ? remove_tets(tets) : 0;
  }

  // ---- The open surface

  std::vector<triangle> open_surface_faces() const {
    std::vector<triangle> faces;
    inside_.for_each_clear(mesh_.element_count(), [&](element_id t) {
      for (unsigned k = 0; k < tet_mesh::max_faces; ++k)
        if (inside_.test(mesh_.neighbour(t, k)) && !hard_.is_hard_face(face_of(t, k))) faces.push_back(face_of(t, k));
    });
    return faces;
  }

  std::vector<edge> open_surface_edges() const {
    std::vector<edge> edges;
    for (const triangle& f : open_surface_faces())
      for (const edge& side : sides_of(f))
        if (!hard_.is_hard_edge(side)) edges.push_back(side);
    unique_undirected_edges(edges);
    return edges;
  }

  void inside_tets_around(const edge& e, id_list& tets) { split_shell_by_bitset(mesh_, e, inside_, tets, removed_); }

  /// The area of the open surface at an edge, weighted by how sharply it folds there, once `leaving` are removed too.
  double surface_cost_at(const edge& e, id_span leaving) {
    inside_tets_around(e, staying_);
    for (element_id t : staying_)
      if (contains(leaving, t)) removed_.push_back(t);
    std::erase_if(staying_, [&](element_id t) { return contains(leaving, t); });

    double area2 = 0;
    normals_.clear();
    for (element_id t : staying_)
      for (unsigned k = 0; k < tet_mesh::max_faces; ++k) {
        if (!contains(removed_, mesh_.neighbour(t, k))) continue;
        normals_.push_back(normalised(triangle_normal(mesh_.points(), face_of(t, k))));
        if (!hard_.is_hard_face(face_of(t, k))) area2 += triangle_area2(mesh_.points(), face_of(t, k));
      }
    const double fold =
        normals_.size() == 2 ? std::acos(std::clamp(dot(normals_[0], normals_[1]), -1.0, 1.0)) / std::numbers::pi : 1;
    return (fold_weight * fold + (1 - fold_weight)) * area2;
  }

  /// What removing the tetrahedra adds to the cost of the surface. A gain within rounding errors is harmless, as
  /// removed tetrahedra never return.
  double removal_cost(id_span tets) {
    edges_.clear();
    for (element_id t : tets)
      for (unsigned k = 0; k < tet_mesh::max_faces; ++k)
        if (!contains(tets, mesh_.neighbour(t, k))) append(edges_, sides_of(face_of(t, k)));
    unique_undirected_edges(edges_);

    double cost = 0;
    for (const edge& e : edges_) {
      const double before = surface_cost_at(e, {});
      cost += surface_cost_at(e, tets) - before;
    }
    return cost;
  }

  // ---- The ways of peeling; those that return a number tell how many tetrahedra they removed

  void flood_from_box() {
    unique_index_set near_faults;
    append_balls(mesh_, open_nodes_.flagged_ids(), near_faults);
    append_balls(mesh_, patho_nodes_.flagged_ids(), near_faults);

    std::queue<element_id> queue;
    for (node_id corner : mesh_.box_corners) queue.push(mesh_.node_element(corner));
    for (bit_vector visited; !queue.empty(); queue.pop()) {
      const element_id t = queue.front();
      if (t == no_id || !visited.insert(t)) continue;
      if (hard_.all_hard(mesh_.element(t)) && (near_faults.contains(t) || !can_remove_tet(t))) continue;
      for (unsigned k = 0; k < tet_mesh::max_faces; ++k) {
        const triangle f = face_of(t, k);
        if (!hard_.is_hard_face(f) && !all_in(open_nodes_, f) && !all_in(patho_nodes_, f))
          queue.push(mesh_.neighbour(t, k));
      }
      remove_tets({&t, 1});
    }
  }

  /// Removes the edges that neither span a hole nor touch a conflict.
  id_type peel_edge_shells() {
    id_type count = 0;
    for (const edge& e : open_surface_edges()) {
      if (patho_nodes_.any_of(e) || all_in(open_nodes_, e)) continue;
      inside_tets_around(e, candidates_);
      if (can_remove_tets(candidates_)) count += remove_tets(candidates_);
    }
    return count;
  }

  id_type peel_costly_edges() {
    id_type count = 0;
    for (const edge& e : open_surface_edges()) {
      inside_tets_around(e, candidates_);
      count += remove_if_cheaper(candidates_);
    }
    return count;
  }

  /// Tries two sides of a face at a time.
  id_type peel_face_sides() {
    id_type count = 0;
    for (const triangle& f : open_surface_faces()) {
      id_type removed = 0;
      for (unsigned spared = 0; spared < 3 && removed == 0; ++spared) {
        candidates_.clear();
        for (unsigned k = 0; k < 3; ++k) {
          if (k == spared || hard_.is_hard_edge(face_side(f, k))) continue;
          inside_tets_around(face_side(f, k), staying_);
          append(candidates_, staying_);
        }
        sort_unique(candidates_);
        removed = remove_if_cheaper(candidates_);
      }
      count += removed;
    }
    return count;
  }

  const delaunay_mgr& mesh_;
  const hard_entities<triangle>& hard_;
  bit_vector inside_;
  triangle_map<int> face_counts_;  ///< How many tetrahedra of each hard face are still inside.
  edge_set open_edges_;            ///< The sides of just one hard face.
  bit_vector open_nodes_;          ///< Their ends.
  bit_vector patho_nodes_;         ///< The nodes of the entities in conflict.

  id_list candidates_, staying_, removed_;
  std::vector<edge> edges_;
  std::vector<vec3> normals_;
};

std::vector<triangle> missing_faces(const tet_mesh& mesh, std::span<const triangle> boundary) {
  std::vector<triangle> missing;
  for (const triangle& t : boundary)
    if (!find_tet_of_triangle(mesh, t)) missing.push_back(t);
  return missing;
}

}  // namespace

void close_boundary(delaunay_mgr& mesh, std::span<const triangle> boundary, const run_context& context) {
  if (context.check_interruption()) return;
  improve_around_missing_faces(mesh, missing_faces(mesh, boundary), context);
  mesh.compact_elements();
  for (const triangle& t : missing_faces(mesh, boundary)) mesh.hard_input.erase_hard_face(t);

  boundary_closer closer(mesh);
  context.display(2, "Closing boundary mesh...\n");
  closer.display_counts(context);
  context.display_printf(2, "   Faces removed from boundary : %d\n",
                         count_of(boundary) - mesh.hard_input.faces().size());
  const id_type added = mesh.hard_input.add_hard_faces(closer.peel());
  context.display_printf(2, "   Faces added to boundary     : %d\n", added);
}

}  // namespace quor::brickwork
