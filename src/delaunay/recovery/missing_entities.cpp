/*
 * Compares the wanted faces, edges and nodes with the mesh, and turns what is lacking into
 * conflicts in `hard_work`. The listing comes first and only reads the mesh, its shared stamps
 * aside. The recording takes that list and widens it through the hard entities of the input.
 */
#include "delaunay/recovery/missing_entities.hpp"

#include <algorithm>

#include "mesh/carrying_tets.hpp"
#include "mesh/element_sets.hpp"

namespace quor::brickwork {
namespace {

void extend_conflicts(recovery_site& site) {
  const auto &input = site.mesh.hard_input, &conflicts = site.mesh.hard_work;
  if (conflicts.hard_node_count() > 0)
    for (const edge& e : input.edges())
      if (conflicts.count_hard_nodes(e) > 0) site.record_conflict(e);

  // Has to follow the edge pass, whose results it reads: if node 7 conflicts, hard edge 7-9 is
  // recorded above, and through it hard face 7-9-12 here.
  if (conflicts.edges().empty()) return;
  for (const triangle& t : input.faces())
    if (std::ranges::any_of(sides_of(t), [&](const edge& side) { return conflicts.edges().contains(side); }))
      site.record_conflict(t);
}

}  // namespace

missing_entities list_missing_entities(const recovery_site& site, const boundary_entities& input) {
  missing_entities missing;
  for (const triangle& t : input.faces)
    if (!find_tet_of_triangle(site.mesh, t)) missing.faces.push_back(t);
  for (const edge& e : input.edges)
    if (!site.has_edge(e)) missing.edges.push_back(e);

  append(missing.nodes, input.nodes);
  append_element_nodes(missing.faces, missing.nodes);
  append_element_nodes(missing.edges, missing.nodes);
  std::erase_if(missing.nodes, [&](node_id n) { return site.mesh.is_attached(n); });
  // The stamps are shared, so a node still marked by earlier work would be dropped as a repeat
  // without this.
  site.mesh.stamps().new_stamp();
  site.mesh.stamps().unique_by_stamp(missing.nodes);
  return missing;
}

void record_missing_entities(recovery_site& site, const missing_entities& missing) {
  for (const edge& e : missing.edges) site.record_conflict(e);
  for (const triangle& t : missing.faces) site.record_conflict(t);
  extend_conflicts(site);
}

}  // namespace quor::brickwork
