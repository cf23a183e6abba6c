/*
 * Finds tetrahedra by their nodes, mostly in two stages: some tetrahedron that holds an edge is
 * looked up, then a turn around that edge collects up to two that pass a test. A quadrangle is
 * tried as two triangles along either diagonal. `tet_finder` remembers its last hit, so that
 * lookups with common nodes start close to their goal.
 */
#include "mesh/carrying_tets.hpp"

#include <algorithm>

#include "geometry/quality.hpp"
#include "mesh/ball_search.hpp"
#include "mesh/node_keys.hpp"
#include "mesh/shell_step.hpp"
#include "mesh/walks.hpp"

namespace quor::brickwork {
namespace {

/// A quadrangle whose quality as a tetrahedron is within this of 0 is flat.
constexpr double flat_quad_quality = 1e-12;

using tet_hits = static_vector<element_id, 2>;

/// The first two tetrahedra around the edge, from `first` on, for which `hits(tet)` is positive, each as often as that
/// says.
tet_hits search_shell(const tet_mesh& mesh, const edge& e, std::optional<element_id> first, auto hits) {
  tet_hits found;
  const auto test = [&](const shell_step& step) {
    for (unsigned count = hits(mesh.element(step.id)); count > 0 && !found.full(); --count) found.push_back(step.id);
  };
  if (first) turn_around_edge(mesh, first_step(mesh, e, *first), test, test);
  return found;
}

bool is_in_front_of(const tet& t, const triangle& f) {
  if (!has_node(t, f[0]) || !has_node(t, f[1]) || !has_node(t, f[2])) return false;
  // The four slots add up to 6, so slots 0, 1 and 3 leave 2 as the opposite one. Repeated nodes
  // can push this out of range: 3, 3, 3 wraps round to a huge number, hence the bound below.
  const unsigned opposite = 6 - slot_of(t, f[0]) - slot_of(t, f[1]) - slot_of(t, f[2]);
  return opposite < 4 && compare_triangles(element_face(t, opposite), f) == 1;
}

/// The tetrahedra in front of the halves of a quadrangle cut from its node `corner`.
tet_hits tets_of_split(const tet_mesh& mesh, const face& quad, unsigned corner, tet_finder& finder) {
  const triangle first = corner_triangle(quad, corner), second = corner_triangle(quad, corner + 2);
  const edge diagonal{first[0], first[2]};
  return search_shell(mesh, diagonal, finder.find(diagonal), [&](const tet& t) -> unsigned {
    // The tetrahedra of this shell have both ends of the diagonal, so one that holds the two
    // remaining nodes as well is the sliver. Any other has at most one half as a face.
    const bool is_sliver = has_node(t, first[1]) && has_node(t, second[1]);
    return !is_sliver && (is_in_front_of(t, first) || is_in_front_of(t, second));
  });
}

}  // namespace

std::optional<element_id> tet_finder::find_holder(const auto& nodes) {
  node_id centre = nodes[0];
  element_id start = mesh_.node_element(centre);
  // The mesh may have changed since the last search, so the id is checked before its record is
  // read. The node found here becomes the centre because the search must start from a tetrahedron
  // that holds its centre.
  if (last_ < mesh_.element_count() && mesh_.is_live(last_)) {
    const auto held = std::ranges::find_if(nodes, [&](node_id node) { return has_node(mesh_.element(last_), node); });
    if (held != nodes.end()) {
      centre = *held;
      start = last_;
    }
  }
  const auto found = search_ball(mesh_, centre, start, [&](element_id t) {
    bool holds_all = true;
    for (node_id node : nodes) holds_all &= has_node(mesh_.element(t), node);
    return holds_all;
  });
  last_ = found.value_or(last_);
  return found;
}

std::optional<element_id> tet_finder::find(const edge& e) { return e[0] == e[1] ? std::nullopt : find_holder(e); }
std::optional<element_id> tet_finder::find(const triangle& t) { return find_holder(t); }

static_vector<element_id, 2> tet_finder::beside(const triangle& t) {
  // A missing triangle is noticed sooner in the shell of one of its sides than in a whole ball.
  const edge side = face_side(t, 0);
  // Side 0 lies across from `t[0]`, so a tetrahedron around it that holds `t[0]` too has the whole
  // triangle.
  return search_shell(mesh_, side, find(side), [&](const tet& around) -> unsigned { return has_node(around, t[0]); });
}

static_vector<element_id, 2> tets_of_triangle(const tet_mesh& mesh, const triangle& t) {
  // If `t[0]` were also an end of side 0, each tetrahedron around that side would pass the test in
  // `beside`. Equal ends of the side itself are turned away by `find`.
  if (t[0] == t[1] || t[0] == t[2]) return {};
  return tet_finder(mesh).beside(t);
}

std::optional<element_id> tet_in_front_of(const tet_mesh& mesh, const triangle& t) {
  for (element_id beside : tets_of_triangle(mesh, t))
    if (is_in_front_of(mesh.element(beside), t)) return beside;
  return std::nullopt;
}

std::optional<element_id> find_tet_of_triangle(const tet_mesh& mesh, const triangle& t) {
  if (std::ranges::max(t) >= mesh.node_count()) return std::nullopt;
  return tet_finder(mesh).find(t);
}

std::optional<tet_pair> tets_of_two_triangles(const tet_mesh& mesh, const triangle& first, const triangle& second) {
  // Sides 0 and 1 are tested; if neither is shared, side 2 is taken without a test, so the
  // triangles must have a common side.
  unsigned common = 0;
  while (common < 2 && !face_edge_index(second, face_side(first, common))) ++common;
  const edge side = face_side(first, common);
  // A tetrahedron in front of both triangles scores 2 and fills both places of the pair.
  const tet_hits found = search_shell(mesh, side, find_element_with_edge(mesh, side), [&](const tet& t) {
    return unsigned{is_in_front_of(t, first)} + unsigned{is_in_front_of(t, second)};
  });
  // The same triangle given twice would also score 2 in one tetrahedron, so it is refused.
  if (!found.full() || compare_triangles(first, second) != 0) return std::nullopt;
  return tet_pair{found[0], found[1]};
}

std::optional<tet_pair> tets_of_quad(const tet_mesh& mesh, const face& quad) {
  tet_finder finder(mesh);
  tet_hits even = tets_of_split(mesh, quad, 0, finder), odd = tets_of_split(mesh, quad, 1, finder);
  if (!even.empty() && !odd.empty()) {
    // With a warp of 0.2, even hits 9 and 4 and odd hit 6, the odd one is cleared and the answer
    // is 4, 9. With only one even hit there is no answer, even if odd has two.
    const double warp = quality_t4(mesh.points(), tet{quad[0], quad[1], quad[2], quad[3]});
    if (warp > flat_quad_quality && even.full())
      odd.clear();
    else if (warp < -flat_quad_quality && odd.full())
      even.clear();
    else
      return std::nullopt;
  }
  const tet_hits& found = even.empty() ? odd : even;
  if (!found.full()) return std::nullopt;
  return tet_pair{std::min(found[0], found[1]), std::max(found[0], found[1])};
}

}  // namespace quor::brickwork
