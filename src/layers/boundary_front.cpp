/*
 * Matches the caller's walls with the hard triangles of the tetrahedra and turns each match into
 * front faces that look into the domain. Whole walls go first and strike their triangles off a
 * list; what is left on it is then matched triangle by triangle. Only after that are the hard
 * entities of the tetrahedra cut down, because the matching still reads them.
 */
#include "layers/boundary_front.hpp"

#include <algorithm>
#include <vector>

#include "mesh/carrying_tets.hpp"
#include "mesh/walks.hpp"

namespace quor::brickwork {
namespace {

/// A triangle, or the two halves of a quadrangle.
using wall_triangles = static_vector<triangle, 2>;

class wall_matcher {
public:
  wall_matcher(const tet_mesh& tets, hard_entities<face>& walls)
      : tets_(tets), walls_(walls), uncovered_(tets.hard_input.faces()) {}

  void match(const face& wall, const wall_triangles& triangles) {
    const hard_entities<triangle>& hard = tets_.hard_input;
    // A quadrangle that lost either half is dropped here, and its surviving half stays in
    // uncovered_ for the second pass.
    if (!std::ranges::all_of(triangles, [&](const triangle& t) { return hard.is_hard_face(t); })) return;

    wall_triangles backs;
    for (const triangle& t : triangles) backs.push_back(reversed(t));
    const bool at_front = faces_domain(triangles), at_back = faces_domain(backs);
    if (!at_front && !at_back) return;

    // With the domain on both sides the front gets the wall twice, but the reverse becomes a hard
    // face of its own only if the opposites of all its triangles are recorded too.
    const bool two_sided =
        std::ranges::all_of(triangles, [&](const triangle& t) { return hard.opposite_faces().contains(t); });
    if (at_front) {
      front_.add_face(wall);
      walls_.add_hard_face(wall, track_opposites::yes);
    }
    if (at_back) {
      front_.add_face(reversed(wall));
      if (!at_front || two_sided) walls_.add_hard_face(reversed(wall), track_opposites::yes);
    }
    for (const triangle& t : triangles) uncovered_.erase(t);
  }

  /// Those that close a gap in the boundary, and the halves of quadrangles that did not survive whole.
  void match_uncovered_triangles() {
    // Copied out first, since match erases from uncovered_ while this runs. Sorting keeps the
    // order of the front independent of the order in the set.
    std::vector<face> left;
    for (const triangle& t : uncovered_) left.push_back(triangle_face(t));
    std::ranges::sort(left, face_less);
    for (const face& f : left) match(f, {as_triangle(f)});
  }

  // Empties front_, so it comes after both matching passes.
  face_registry take_front() { return std::move(front_); }

private:
  bool faces_domain(const wall_triangles& triangles) const {
    if (triangles.size() == 1) {
      const auto inner = tet_in_front_of(tets_, triangles[0]);
      return inner && tets_.is_inside(*inner);
    }
    // Both halves need a tetrahedron in front, and the two must share a color, so a quadrangle
    // never spans two regions.
    const auto inner = tets_of_two_triangles(tets_, triangles[0], triangles[1]);
    return inner && tets_.is_inside(inner->front()) && tets_.same_color(*inner);
  }

  const tet_mesh& tets_;
  hard_entities<face>& walls_;
  triangle_set uncovered_;
  face_registry front_;
};

void keep_only_hard_triangles(hard_entities<triangle>& hard) {
  // The copy must come before the clearing, which empties the set it is taken from.
  const std::vector<triangle> triangles(hard.faces().begin(), hard.faces().end());
  hard.clear_hard_edges();
  hard.clear_hard_faces();
  hard.add_hard_faces(triangles);
}

}  // namespace

face_registry match_boundary_faces(tet_mesh& tets, const input_boundary& boundary, mixed_mesh& mesh) {
  mesh.hard_input.clear();
  wall_matcher matcher(tets, mesh.hard_input);
  std::size_t next = 0;
  for (const face& wall : boundary.faces) {
    // A triangle uses up one entry and a quadrangle two: for a triangle, a quadrangle and a
    // triangle, the entries are 0, then 1 and 2, then 3.
    wall_triangles triangles{boundary.split_triangles[next++]};
    if (!is_triangle(wall)) triangles.push_back(boundary.split_triangles[next++]);
    matcher.match(wall, triangles);
  }
  matcher.match_uncovered_triangles();

  for (node_id node : tets.hard_input.node_bits().flagged_ids()) mesh.hard_input.add_hard_node(node);
  keep_only_hard_triangles(tets.hard_input);
  for (const edge& e : boundary.edges) {
    // An edge whose ends coincide, or that no tetrahedron has, becomes hard in neither mesh.
    if (e[0] == e[1] || !tets.is_attached(e[0]) || !find_element_with_edge(tets, e)) continue;
    tets.hard_input.add_hard_edge(e, track_opposites::yes);
    mesh.hard_input.add_hard_edge(e, track_opposites::yes);
  }
  return matcher.take_front();
}

}  // namespace quor::brickwork
