// What the tetrahedral and the mixed mesh have in common: nodes, elements, and the links between them.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <span>
#include <vector>

#include "core/column_pool.hpp"
#include "core/stamp_array.hpp"
#include "geometry/node_octree.hpp"
#include "geometry/shapes.hpp"
#include "mesh/hard_entities.hpp"
#include "mesh/node_store.hpp"
#include "mesh/patch_linker.hpp"

namespace quor::brickwork {

struct tet_traits {
  using element_type = tet;
  using face_type = triangle;
  static constexpr unsigned max_faces = 4;
};

struct mixed_traits {
  using element_type = element;
  using face_type = face;
  static constexpr unsigned max_faces = 6;
};

/// An element's age: the round in which it was made. A freed element is newer than any round.
using mark_type = std::uint32_t;
inline constexpr mark_type freed_mark = 0xFFFFFFFF;

/// The ids of freed nodes and elements are used again, last freed first, and become dense only by compaction. A freed
/// element keeps its stale record, so a pass over all ids skips those that are not `is_live` (or not `is_inside`).
///
/// Adding may move the arrays: copy an element or a point that must outlast it. Freeing never allocates.
template <class Traits>
class mesh_store {
public:
  using element_type = typename Traits::element_type;
  using face_type = typename Traits::face_type;
  static constexpr unsigned max_faces = Traits::max_faces;
  /// The element across each local face, or `no_id`.
  using neighbour_row = std::array<element_id, max_faces>;

  mesh_store(const mesh_store&) = delete;
  mesh_store& operator=(const mesh_store&) = delete;

  // ---- Nodes

  /// The number of node ids, the free ones included.
  id_type node_count() const { return nodes_->count(); }
  id_type live_node_count() const { return nodes_->live_count(); }
  id_type node_capacity() const { return nodes_->capacity(); }
  bool is_free_node(node_id n) const { return nodes_->is_free(n); }

  const std::vector<vec3>& points() const { return nodes_->points(); }
  const vec3& point(node_id n) const { return nodes_->point(n); }
  void set_node_position(node_id n, const vec3& point) { nodes_->set_point(n, point); }

  /// The target size at each node, 0 where there is none.
  std::span<const double> sizes() const { return nodes_->sizes(); }
  std::span<double> sizes() { return nodes_->sizes(); }
  double size(node_id n) const { return sizes()[n]; }
  void set_size(node_id n, double size) { sizes()[n] = size; }

  /// The new node belongs to no element.
  node_id add_node(vec3 point, double size);
  void free_node(node_id n);

  /// Adds a node for each point; those beyond `sizes` get no size. False when memory runs out.
  [[nodiscard]] bool load_nodes(point_span points, std::span<const double> sizes = {});

  // ---- Elements

  /// The number of element ids, the freed ones included.
  id_type element_count() const { return elements_.size(); }
  /// The number of elements that are not freed, inside or outside the domain.
  id_type live_element_count() const { return elements_.live_count(); }
  id_type element_capacity() const { return elements_.capacity(); }

  const std::vector<element_type>& elements() const { return elements_.columns(); }
  const element_type& element(element_id e) const { return elements_[e]; }
  /// Changes the nodes alone: links, quality and mark stay.
  void set_element(element_id e, const element_type& nodes) { elements_[e] = nodes; }

  std::span<const tag_type> tags() const { return tags_; }
  tag_type tag(element_id e) const { return tags_[e]; }
  void set_tag(element_id e, tag_type tag) {
    assert(is_live(e) && tag != freed_tag);
    tags_[e] = tag;
  }
  bool is_live(element_id e) const { return tags_[e] != freed_tag; }
  /// Neither freed nor outside the domain.
  bool is_inside(element_id e) const { return is_valid_tag(tags_[e]); }

  /// The stored shape qualities.
  std::span<const double> qualities() const { return qualities_; }
  double quality(element_id e) const { return qualities_[e]; }
  void set_quality(element_id e, double quality) { qualities_[e] = quality; }
  void set_element_qualities(id_span ids, std::span<const double> qualities);

  /// The new element has no neighbours and the current mark. Its nodes are not linked to it.
  element_id add_element(element_type nodes, tag_type tag, double quality = 0);

  /// Gives a live element's id to a new element, which gets the current mark. Tag and links stay.
  void rewrite_element(element_id e, const element_type& nodes, double quality) {
    assert(is_live(e));
    elements_[e] = nodes;
    qualities_[e] = quality;
    marks_[e] = current_mark_;
  }

  /// Links to the element are the caller's concern.
  void free_element(element_id e) {
    elements_.release(e);
    tags_[e] = freed_tag;
    marks_[e] = freed_mark;
  }

  /// Adds unlinked elements of quality 0. False when memory runs out.
  [[nodiscard]] bool load_elements(std::span<const element_type> elements, tag_type tag);

  /// Puts new elements in the place of a set of old ones, and links them to each other, to the elements around and to
  /// their nodes. The first new elements take over the old ids with their tags; the others get the first old tag. An
  /// old node that no new element holds is left without element. False, with nothing changed and no `new_ids`, unless
  /// the new faces fit each other and every surrounding face.
  bool replace_elements(id_span old_ids, std::span<const element_type> new_elements, std::span<const double> qualities,
                        id_list& new_ids);

  /// Whether the elements all carry one tag.
  bool same_color(id_span ids) const {
    return std::ranges::all_of(ids, [&](element_id e) { return tags_[e] == tags_[ids.front()]; });
  }

  /// The least stored quality of the elements, at most 1.
  double min_stored_quality(id_span ids) const {
    double least = 1;
    for (element_id e : ids) least = std::min(least, qualities_[e]);
    return least;
  }

  // ---- Ages

  mark_type mark(element_id e) const { return marks_[e]; }
  void set_mark(element_id e, mark_type mark) { marks_[e] = mark; }
  mark_type current_mark() const { return current_mark_; }
  /// Raises the current mark and returns it: every element made so far is older.
  mark_type begin_round() { return ++current_mark_; }
  /// Whether the element was made or freed in the current round.
  bool is_recent(element_id e) const { return marks_[e] >= current_mark_; }

  // ---- Links between elements

  const std::vector<neighbour_row>& neighbours() const { return neighbours_; }
  const neighbour_row& neighbours(element_id e) const { return neighbours_[e]; }
  element_id neighbour(element_id e, unsigned k) const { return neighbours_[e][k]; }
  void set_neighbour(element_id e, unsigned k, element_id other) { neighbours_[e][k] = other; }
  void set_neighbours(element_id e, const neighbour_row& row) { neighbours_[e] = row; }

  /// Hints that a walk is about to visit the neighbours of `e`.
  [[gnu::always_inline]] void prefetch_neighbours(element_id e) const {
    for (element_id next : neighbours_[e]) {
      if (next == no_id) continue;
      prefetch(elements_[next]);
      prefetch(neighbours_[next]);
    }
  }

  /// The same, for a walk that reads their stamps too.
  [[gnu::always_inline]] void prefetch_neighbours_and_stamps(element_id e) const {
    prefetch_neighbours(e);
    for (element_id next : neighbours_[e]) stamps_.prefetch_mark(next);
  }

  /// Hints that `e` is about to be rewritten.
  [[gnu::always_inline]] void prefetch_attributes(element_id e) const {
    prefetch(qualities_[e]);
    prefetch(marks_[e]);
  }

  /// The first local face of `e` across which `other` lies; `max_faces` when there is none.
  unsigned neighbour_slot(element_id e, element_id other) const {
    unsigned k = 0;
    while (k < max_faces && neighbours_[e][k] != other) ++k;
    return k;
  }

  /// Links all live elements by their faces. False when a face has three elements, or two on one side.
  bool build_neighbours();

  // ---- Links from nodes to elements

  /// An element that holds the node, or `no_id`. Any id may be asked for.
  element_id node_element(node_id n) const { return n < node_elements_.size() ? node_elements_[n] : no_id; }
  /// The whole table, which may stop short of the last nodes.
  id_span node_elements() const { return node_elements_; }
  bool is_attached(node_id n) const { return node_element(n) != no_id; }

  void set_node_element(node_id n, element_id e) {
    assert(n < node_count());
    if (n >= node_elements_.size()) [[unlikely]]
      node_elements_.resize(node_count(), no_id);
    node_elements_[n] = e;
  }
  void link_element_nodes(element_id e) {
    for (node_id n : nodes_of(elements_[e])) set_node_element(n, e);
  }
  void unlink_element_nodes(element_id e) {
    for (node_id n : nodes_of(elements_[e])) set_node_element(n, no_id);
  }
  void set_node_elements(id_span ids) {
    for (element_id e : ids) link_element_nodes(e);
  }

  /// Links every node to an element that holds it, one inside the domain where there is one.
  void rebuild_node_elements();

  /// Keeps, in order, the nodes that are linked to an element.
  void keep_attached_nodes(id_list& nodes) const;
  id_type count_used_nodes() const;

  /// Puts the listed nodes that have a size but no element into `loose_nodes`. Returns how many went in.
  id_type index_loose_nodes(id_span nodes);

  // ---- The store as a whole

  /// Makes room for so many nodes and elements in all. False when memory runs out.
  [[nodiscard]] bool reserve(id_type nodes, id_type elements);

  /// Closes the gaps among the elements, keeping their order. Returns each one's new id, `no_id` for a freed one.
  id_list compact_elements();
  /// The same for the nodes. The hard entities and `loose_nodes` keep the old ids.
  id_list compact_nodes();

  /// Drops the elements and keeps the nodes.
  void clear_elements();
  /// Drops everything, and gives the memory back.
  void clear();

  // ---- Scratch for walks, one at a time; node and element ids share the stamps

  stamp_array& stamps() const { return stamps_; }
  id_list& walk_stack() const { return walk_stack_; }

protected:
  mesh_store() = default;
  ~mesh_store() = default;

  /// Makes room for `count` more elements, so that adding them cannot fail.
  void make_room(std::size_t count);
  /// Drops the element ids from `count` on. Nothing may link to them.
  void truncate_elements(id_type count);

  /// Stands the mesh on other nodes, with no loose ones.
  void bind_nodes(std::shared_ptr<node_store> nodes);
  const std::shared_ptr<node_store>& bound_nodes() const { return nodes_; }

private:
  void reserve_elements(id_type count);

  std::shared_ptr<node_store> nodes_ = std::make_shared<node_store>();
  id_list node_elements_;  ///< Shorter than the nodes when another mesh has added some.

  column_pool<element_type> elements_;
  std::vector<neighbour_row> neighbours_;
  std::vector<tag_type> tags_;
  std::vector<double> qualities_;
  std::vector<mark_type> marks_;
  mark_type current_mark_ = 0;

  mutable stamp_array stamps_;
  mutable id_list walk_stack_;
  patch_linker<Traits> linker_;

public:
  /// The nodes, edges and faces that the mesh must keep.
  hard_entities<face_type> hard_input;
  /// The entities that boundary recovery found in conflict.
  hard_entities<face_type> hard_work;
  /// Nodes in no element, from which moving nodes keep their distance.
  node_octree loose_nodes{nodes_->points()};
};

/// A node made for a proposal. It is freed at the end of the scope, unless the proposal is kept.
template <class Mesh>
class [[nodiscard]] trial_node {
public:
  trial_node(Mesh& mesh, const vec3& point, double size) : mesh_(mesh), id_(mesh.add_node(point, size)) {}
  trial_node(const trial_node&) = delete;
  trial_node& operator=(const trial_node&) = delete;
  ~trial_node() {
    if (!kept_) mesh_.free_node(id_);
  }

  node_id id() const { return id_; }
  void keep() { kept_ = true; }

private:
  Mesh& mesh_;
  node_id id_;
  bool kept_ = false;
};

}  // namespace quor::brickwork
