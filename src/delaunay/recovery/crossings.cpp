/*
 * Lists what a missing edge or triangle meets by walking through the mesh from neighbour to
 * neighbour, so that only its surroundings are tested. The segment searches start from the
 * tetrahedra around `segment[0]` and spread through crossed faces on `face_stack_`, with the
 * mesh's stamps marking where they have been. `find_face_crossings` spreads from edge to edge
 * instead, with `edge_stack_` and `seen_edges_`. `pierces` decides in all of them whether the walk
 * goes on.
 */
#include "delaunay/recovery/crossings.hpp"

#include "geometry/predicates.hpp"
#include "mesh/walks.hpp"

namespace quor::brickwork {
namespace {

template <class T>
T pop(std::vector<T>& stack) {
  const T top = stack.back();
  stack.pop_back();
  return top;
}

}  // namespace

bool pierces(point_span points, const edge& e, const triangle& t, double tolerance) {
  const bool holds_start = has_node(t, e[0]), holds_end = has_node(t, e[1]);
  if (holds_start && holds_end) return false;
  const triangle_hit met = segment_triangle_hit(points, t, points[e[0]], points[e[1]], absolute_tolerance(tolerance));
  // An edge that shares one node with the triangle counts only if it lies in its plane and runs
  // within it; otherwise the shared node is all they have in common.
  return met.hit && met.within && (met.coplanar || !(holds_start || holds_end));
}

bool crossing_finder::is_crossed(const tet_face& f, const edge& segment, double tolerance) const {
  return pierces(mesh_.points(), segment, nodes_of_face(mesh_, f), tolerance);
}

// Needs a tetrahedron behind `f`. Its other three faces are pushed; the entry face is left out, so
// that the walk does not turn back.
void crossing_finder::push_faces_behind(const tet_face& f) {
  const tet_face entry = twin_of(mesh_, f);
  for (unsigned slot = 0; slot < 4; ++slot)
    if (slot != entry.slot) face_stack_.push_back({entry.owner, slot});
}

void crossing_finder::segment_crossed_faces(const edge& segment, double tolerance, at_hard_faces rule,
                                            std::vector<tet_face>& faces) {
  faces.clear();
  face_stack_.clear();
  element_ball(mesh_, segment[0], tets_);
  stamp_array& reached = mesh_.stamps();
  reached.new_stamp();
  for (element_id t : tets_) {
    if (has_node(mesh_.element(t), segment[1])) return;
    const tet_face far = face_opposite(t, segment[0]);
    if (!is_crossed(far, segment, tolerance)) continue;
    face_stack_.push_back(far);
    // The starting tetrahedra count as reached, so the walk does not spread into them again.
    reached.mark(t);
  }

  while (!face_stack_.empty()) {
    const tet_face f = pop(face_stack_);
    if (rule == at_hard_faces::stop && mesh_.hard_input.is_hard_face(nodes_of_face(mesh_, f))) continue;
    const element_id behind = tet_behind(mesh_, f);
    if (behind == no_id || !is_crossed(f, segment, tolerance)) continue;
    faces.push_back(f);
    // A face is listed even if the tetrahedron behind it was reached before, but that tetrahedron
    // passes on its faces only the first time.
    if (reached.visit(behind)) push_faces_behind(f);
  }
}

void crossing_finder::edges_crossing_segment(const edge& segment, double tolerance, std::vector<edge>& edges) {
  edges.clear();
  seen_edges_.clear();
  segment_crossed_faces(segment, tolerance, at_hard_faces::go_on, faces_);
  for (const tet_face& f : faces_)
    for (const edge& side : sides_of(nodes_of_face(mesh_, f)))
      if (seen_edges_.insert(side).inserted &&
          intersect_edges(mesh_.points(), segment, side, absolute_tolerance(tolerance)).hit())
        edges.push_back(side);
}

void crossing_finder::segment_pipe(const edge& segment, double tolerance, std::vector<tet_face>& pipe) {
  pipe.clear();
  element_ball(mesh_, segment[0], tets_);
  const auto first = std::ranges::find_if(
      tets_, [&](element_id t) { return is_crossed(face_opposite(t, segment[0]), segment, tolerance); });
  if (first == tets_.end()) return;

  face_stack_.assign(1, face_opposite(*first, segment[0]));
  stamp_array& left = mesh_.stamps();
  left.new_stamp();
  while (!face_stack_.empty()) {
    const tet_face f = pop(face_stack_);
    // A tetrahedron is marked once its exit is found, so it adds at most one face to the pipe.
    if (left.is_marked(f.owner) || !is_crossed(f, segment, tolerance)) continue;
    left.mark(f.owner);
    if (tet_behind(mesh_, f) == no_id) continue;
    pipe.push_back(f);
    push_faces_behind(f);
  }
}

void crossing_finder::find_face_crossings(const triangle& t, double tolerance, std::vector<edge>& edges) {
  edges.clear();
  seen_edges_.clear();
  edge_stack_.clear();
  // The search starts from the ring edges around the three sides, which lie opposite them in their
  // shells.
  for (const edge& side : sides_of(t)) {
    edge_shell_ring(mesh_, side, tets_, ring_);
    for (std::size_t i = 0; i < ring_.size(); ++i) edge_stack_.push_back({ring_[i], ring_[(i + 1) % ring_.size()]});
  }

  while (!edge_stack_.empty()) {
    const edge e = pop(edge_stack_);
    // Edges that do not pierce are remembered too. None is tested twice, which also brings the
    // walk to an end.
    if (!seen_edges_.insert(e).inserted || !pierces(mesh_.points(), e, t, tolerance)) continue;
    edges.push_back(e);
    if (!edge_shell_ring(mesh_, e, tets_, ring_)) continue;
    node_id previous = ring_.back();
    for (node_id r : ring_) {
      // Adds the other edges of the shell: a ring of 4 nodes gives 4 edges to each end and 4
      // around. `previous` starts at the last node to close the ring.
      edge_stack_.insert(edge_stack_.end(), {{e[0], r}, {r, e[1]}, {previous, r}});
      previous = r;
    }
  }
}

}  // namespace quor::brickwork
