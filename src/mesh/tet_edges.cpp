/*
 * Each edge goes to the tetrahedron of lowest id around it; a look at the four neighbours first
 * rules out most candidates where it can, and only the edges left are turned around.
 */
#include "mesh/tet_edges.hpp"

#include "mesh/shell_step.hpp"

namespace quor::brickwork {
namespace {

bool is_lowest_around(const tet_mesh& mesh, element_id t, const edge& e) {
  const shell_step first = first_step(mesh, e, t);
  for (shell_step step : {first, first.turned_back()}) {
    // Stops at a lower id, which owns the edge; at t itself, after a full turn; or at the border,
    // where the other direction must be tried too.
    do step = next_step(mesh, step);
    while (step.id > t && step.id != no_id);
    if (step.id != no_id) return step.id == t;
  }
  return true;
}

/// The edges that lie in no face shared with an earlier tetrahedron: no other can be owned.
static_vector<local_pair, 6> undecided_edges(const tet_mesh& mesh, element_id t) {
  local_list done_faces;
  for (local_index f = 0; f < 4; ++f)
    if (mesh.neighbour(t, f) < t) done_faces.push_back(f);

  if (done_faces.empty()) return {{2, 3}, {1, 3}, {1, 2}, {0, 3}, {0, 2}, {0, 1}};
  // Face f lies opposite node f, so an edge avoids it only by holding node f. Done face 1 leaves
  // (1, 0), (1, 3) and (1, 2); two done faces leave one edge, more leave none.
  static_vector<local_pair, 6> edges;
  if (done_faces.size() == 2) edges.push_back({done_faces[0], done_faces[1]});
  if (done_faces.size() == 1)
    for (unsigned step : {3U, 2U, 1U})
      edges.push_back({done_faces[0], static_cast<local_index>((done_faces[0] + step) % 4)});
  return edges;
}

}  // namespace

static_vector<edge, 6> owned_edges(const tet_mesh& mesh, element_id t) {
  static_vector<edge, 6> owned;
  for (const auto& [from, to] : undecided_edges(mesh, t))
    if (const edge e{mesh.element(t)[from], mesh.element(t)[to]}; is_lowest_around(mesh, t, e)) owned.push_back(e);
  return owned;
}

}  // namespace quor::brickwork
