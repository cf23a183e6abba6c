// The ring around an edge whose shell holds tetrahedra and pyramids.
#include "core/id_lists.hpp"
#include "mesh/adjacency_walks.hpp"
#include "mesh/element_sets.hpp"

namespace quor::brickwork {
namespace {

constexpr unsigned apex = 4;
constexpr unsigned base = 4;

bool is_pyramid(const mixed_mesh& mesh, element_id e) { return shape_of(mesh.element(e)) == shape::P5; }

static_vector<element_id, 4> of_shape(const mixed_mesh& mesh, id_span shell, shape wanted) {
  static_vector<element_id, 4> ids;
  for (element_id e : shell)
    if (shape_of(mesh.element(e)) == wanted) ids.push_back(e);
  return ids;
}

bool shares_base_with(const mixed_mesh& mesh, element_id pyramid, element_id other) {
  const face_link link = mesh.adjacency().neighbours(pyramid, base);
  return !link.is_split() && link.first == other;
}

/// The triangular face of a pyramid or a tetrahedron across which `other` lies.
std::optional<unsigned> triangle_toward(const mixed_mesh& mesh, element_id e, element_id other) {
  const unsigned f = mesh.neighbour_slot(e, other);
  return f < base ? std::optional(f) : std::nullopt;
}

/// Appends the base nodes from one end of triangular face `f` the long way round, clockwise seen from the apex.
void append_base(const element& pyramid, unsigned f, id_list& ring) {
  for (unsigned step : {0U, 3U, 2U, 1U}) ring.push_back(pyramid[(f + step) % 4]);
}

/// Appends the ring nodes that an element adds to a turn around `e`, and gives the next element, if there is one.
/// A pyramid must have `e` as a diagonal of a base that may be cut; it counts as its two tetrahedra.
element_id turn_through(const mixed_mesh& mesh, element_id id, const edge& e, id_list& ring) {
  const element& record = mesh.element(id);
  const auto i = node_index(record, e[0]), j = node_index(record, e[1]);
  if (!i || !j) return no_id;
  if (!is_pyramid(mesh, id)) {
    const unsigned behind = tet_edge_positions(*i, *j)[1];
    ring.push_back(record[behind]);
    return mesh.neighbour(id, behind);
  }
  if (*i == apex || *j != (*i + 2) % 4 || mesh.hard_input.is_hard_face(element_face(record, base))) return no_id;
  const node_id behind = record[(*i + 3) % 4];
  ring.push_back(behind);
  ring.push_back(record[apex]);
  const face_link link = mesh.adjacency().neighbours(id, base);
  return link.first != no_id && has_node(mesh.element(link.first), behind) ? link.second : link.first;
}

void turn_ring(const mixed_mesh& mesh, id_span shell, const edge& e, id_list& ring) {
  element_id current = shell.front();
  for (std::size_t step = 0; step < shell.size(); ++step) {
    current = turn_through(mesh, current, e, ring);
    if (!contains(shell, current)) return ring.clear();
  }
}

/// Two pyramids on one base, and two tetrahedra on a side of it: the ring is the base and their common node.
edge ring_of_pyramid_pair(const mixed_mesh& mesh, id_span shell, const edge& e, id_list& ring) {
  const auto pyramids = of_shape(mesh, shell, shape::P5), tets = of_shape(mesh, shell, shape::T4);
  const edge apexes{mesh.element(pyramids[0])[apex], mesh.element(pyramids[1])[apex]};
  if (has_node(apexes, e[0]) || has_node(apexes, e[1])) return e;
  if (!shares_base_with(mesh, pyramids[0], pyramids[1]) || !triangle_toward(mesh, tets[0], tets[1])) return e;

  for (unsigned near : {0U, 1U}) {
    const auto pyramid_face = triangle_toward(mesh, pyramids[0], tets[near]);
    const auto tet_face = triangle_toward(mesh, tets[near], pyramids[0]);
    if (!pyramid_face || !tet_face || !triangle_toward(mesh, pyramids[1], tets[1 - near])) continue;
    ring.push_back(mesh.element(tets[near])[*tet_face]);
    append_base(mesh.element(pyramids[0]), *pyramid_face, ring);
    return apexes;
  }
  return e;
}

/// Two bases side by side, each between the same two apexes: the ring is their outline.
edge ring_of_four_pyramids(const mixed_mesh& mesh, id_span shell, const edge& e, id_list& ring) {
  const auto apex_of = [&](element_id id) { return mesh.element(id)[apex]; };
  static_vector<element_id, 4> upper, lower;
  for (element_id id : shell) (apex_of(id) == apex_of(shell[0]) ? upper : lower).push_back(id);
  if (lower.size() != 2 || apex_of(lower[0]) != apex_of(lower[1])) return e;

  if (!shares_base_with(mesh, upper[0], lower[0])) std::swap(lower[0], lower[1]);
  if (!shares_base_with(mesh, upper[0], lower[0]) || !shares_base_with(mesh, upper[1], lower[1])) return e;
  const auto first_face = triangle_toward(mesh, upper[0], upper[1]);
  const auto second_face = triangle_toward(mesh, upper[1], upper[0]);
  if (!first_face || !second_face) return e;

  append_base(mesh.element(upper[0]), *first_face, ring);
  for (unsigned step : {3U, 2U}) ring.push_back(mesh.element(upper[1])[(*second_face + step) % 4]);
  return {apex_of(upper[0]), apex_of(lower[0])};
}

}  // namespace

edge adjacency_edge_ring(const mixed_mesh& mesh, id_span shell, const edge& e, id_list& ring) {
  ring.clear();
  const shape_counts counts = count_element_kinds(mesh, shell);
  if (shell.empty() || counts.wedges > 0 || counts.hexes > 0) return e;
  if (counts == shape_counts{.tets = 2, .pyramids = 2}) return ring_of_pyramid_pair(mesh, shell, e, ring);
  if (counts == shape_counts{.pyramids = 4}) return ring_of_four_pyramids(mesh, shell, e, ring);
  if (counts.pyramids <= 1 || counts == shape_counts{.pyramids = 2}) turn_ring(mesh, shell, e, ring);
  return e;
}

}  // namespace quor::brickwork
