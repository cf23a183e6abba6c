/*
 * Keeps the face adjacency in step with the element store. Outside conforming mode a replacement
 * adds the new elements first, lets the adjacency accept or refuse the exchange, and only then
 * frees one of the two sets, so a refusal leaves the old elements in place.
 */
#include "mesh/mixed_mesh.hpp"

#include <memory>

#include "geometry/quality.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

void mixed_mesh::share_nodes(const tet_mesh& tets) {
  // Binding drops the loose nodes, so a mesh that already stands on these nodes is left alone.
  if (bound_nodes() != tets.bound_nodes()) bind_nodes(tets.bound_nodes());
}

void mixed_mesh::add_elements(std::span<const element_type> elements, tag_type tag, id_list& new_ids) {
  make_room(elements.size());
  for (const element_type& nodes : elements) new_ids.push_back(add_element(nodes, tag));
}

void mixed_mesh::free_element(element_id e) {
  if (!is_conforming_mode()) adjacency_.reset_element(e);
  mesh_store::free_element(e);
}

void mixed_mesh::remove_elements(id_span ids) {
  for (element_id e : ids) free_element(e);
}

void mixed_mesh::truncate_elements(id_type count) {
  for (element_id e = count; e < element_count(); ++e) adjacency_.reset_element(e);
  mesh_store::truncate_elements(count);
}

bool mixed_mesh::replace_elements(id_span old_ids, std::span<const element_type> new_elements,
                                  std::span<const double> qualities, id_list& new_ids) {
  if (is_conforming_mode() || old_ids.empty())
    return mesh_store::replace_elements(old_ids, new_elements, qualities, new_ids);

  new_ids.clear();
  add_elements(new_elements, tag(old_ids.front()), new_ids);
  if (replace_by_added_elements(old_ids, new_ids, qualities)) return true;
  new_ids.clear();
  return false;
}

bool mixed_mesh::replace_by_added_elements(id_span old_ids, id_span new_ids, std::span<const double> qualities) {
  assert(!is_conforming_mode() && new_ids.size() == qualities.size());
  if (!adjacency_.update_after_replacement(old_ids, new_ids)) {
    remove_elements(new_ids);
    return false;
  }
  // Unlinking must come before linking: a node of both old and new elements goes to no_id and then
  // to a new element, while one that no new element holds stays at no_id. The other order would
  // wipe fresh links.
  for (element_id e : old_ids) unlink_element_nodes(e);
  remove_elements(old_ids);
  set_node_elements(new_ids);
  set_element_qualities(new_ids, qualities);
  return true;
}

bool mixed_mesh::replace_elements_if_valid(id_span old_ids, std::span<const element_type> new_elements,
                                           id_list& new_ids) {
  // Needed here because a failed quality test ends the call before replace_elements can clear the
  // list.
  new_ids.clear();
  return qualities_above(points(), new_elements, negligible_quality, new_qualities_) &&
         replace_elements(old_ids, new_elements, new_qualities_, new_ids);
}

id_list mixed_mesh::compact_elements() {
  id_list new_ids = mesh_store::compact_elements();
  adjacency_.renumber(new_ids);
  return new_ids;
}

void mixed_mesh::clear_elements() {
  adjacency_.clear();
  mesh_store::clear_elements();
}

void mixed_mesh::clear() {
  // Clearing empties the bound node store, so a shared one is first exchanged for a fresh one.
  if (bound_nodes().use_count() > 1) bind_nodes(std::make_shared<node_store>());
  adjacency_.clear();
  mesh_store::clear();
}

}  // namespace quor::brickwork
