#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mesh/face_adjacency.hpp"
#include "mesh/mesh_store.hpp"

namespace quor::brickwork {

class tet_mesh;

/// A mesh of hexahedra, wedges, pyramids and tetrahedra, whose operations keep its face adjacency in step.
/// It starts in non-conforming mode.
class mixed_mesh : public mesh_store<mixed_traits> {
public:
  face_adjacency& adjacency() { return adjacency_; }
  const face_adjacency& adjacency() const { return adjacency_; }
  bool is_conforming_mode() const { return adjacency_.is_conforming_mode(); }

  /// Gives up this mesh's nodes for those of `tets`: from now on a node that either mesh adds, moves or frees is so in
  /// both. Clearing `tets` clears the nodes of both.
  void share_nodes(const tet_mesh& tets);

  /// Adds unlinked elements of quality 0, and appends their ids.
  void add_elements(std::span<const element_type> elements, tag_type tag, id_list& new_ids);

  /// Links to the element are the caller's concern.
  void free_element(element_id e);
  void remove_elements(id_span ids);
  /// Takes back the elements that were appended since there were `count` ids. Nothing may link to them.
  void truncate_elements(id_type count);

  /// As in `mesh_store` in conforming mode. Otherwise the new elements may split or join the faces around them, and all
  /// get fresh ids and the first old tag.
  bool replace_elements(id_span old_ids, std::span<const element_type> new_elements, std::span<const double> qualities,
                        id_list& new_ids);

  /// The same in non-conforming mode, for new elements that the caller has added, in the order of `qualities`. They are
  /// freed when they do not fit.
  bool replace_by_added_elements(id_span old_ids, id_span new_ids, std::span<const double> qualities);

  /// Computes the qualities, and replaces only when every new element is valid.
  bool replace_elements_if_valid(id_span old_ids, std::span<const element_type> new_elements, id_list& new_ids);

  id_list compact_elements();
  /// Also leaves conforming mode.
  void clear_elements();
  /// Also ends any sharing; the other mesh keeps the nodes.
  void clear();

  /// Describes the first broken invariant of the records and links, if any. Costs a pass over the mesh.
  std::optional<std::string> find_inconsistency() const;

private:
  face_adjacency adjacency_{*this};
  std::vector<double> new_qualities_;
};

}  // namespace quor::brickwork
