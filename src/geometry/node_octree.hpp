#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/ids.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

/// Node ids indexed by position, in a box mapped onto 2^31 integer steps along each axis.
///
/// The tree holds ids only and reads their points when it needs them: a node that has moved is found only while it
/// still lies in the leaf that it was put in. Where a query takes `live` (a node-to-element table), it sees only the
/// nodes that have an entry there other than `no_id`.
class node_octree {
public:
  /// An empty tree over the unit cube. `points` may grow, and must outlive the tree.
  explicit node_octree(const std::vector<vec3>& points) : points_(&points) { reset_box({0, 0, 0}, {1, 1, 1}); }
  explicit node_octree(std::vector<vec3>&&) = delete;

  /// Reads the points from another array from now on.
  void rebind(const std::vector<vec3>& points) { points_ = &points; }
  point_span points() const { return *points_; }

  /// Empties the tree and gives it a new box.
  void reset_box(const vec3& low, const vec3& high);
  /// Empties the tree and keeps its box.
  void clear();
  void reserve(id_type nodes);

  id_type size() const { return size_; }
  bool empty() const { return size_ == 0; }

  /// False for a point outside the box, and for the eighth node at one spot.
  bool insert(node_id node);
  /// False when the node is not in the leaf of its point. Never allocates.
  bool remove(node_id node);
  /// Whether the leaf of the node's point lists it.
  bool contains(node_id node) const;
  /// Gives each node the id that `new_ids` maps it to, and drops the nodes that it maps to `no_id`. The map must keep
  /// the order of the ids, as a compaction does; the points must be those of the new ids. Never allocates.
  void renumber(id_span new_ids);

  /// A node close to `point`: the nearest in its leaf, failing that under the leaf's parent, failing that in the tree.
  std::optional<node_id> nearest_node(const vec3& point, id_span live) const;
  /// `nearest_node` among the nodes that come after `reference` in the order by (key, id).
  std::optional<node_id> nearest_node_after(const vec3& point, id_span live, id_span keys, node_id reference) const;
  /// The nearest node of the whole tree.
  std::optional<node_id> exact_nearest_node(const vec3& point, id_span live) const;
  std::optional<node_id> exact_nearest_node(const vec3& point) const;

  /// Appends the nodes inside the closed box.
  void nodes_in_box(const vec3& low, const vec3& high, id_list& found) const;
  void live_nodes_in_box(const vec3& low, const vec3& high, id_span live, id_list& found) const;

private:
  static constexpr unsigned root_level = 31;
  static constexpr unsigned leaf_capacity = 7;

  /// A leaf lists its nodes in ascending order. The eight children of any other cell are consecutive.
  struct cell {
    id_type count_or_children = 0;
    std::array<node_id, leaf_capacity> nodes{};

    bool is_leaf() const { return count_or_children <= leaf_capacity; }
    bool is_empty() const { return count_or_children == 0; }
    id_span listed() const { return {nodes.data(), count_or_children}; }
    id_type child(unsigned octant) const { return count_or_children + octant; }
  };

  using grid_point = std::array<std::uint32_t, 3>;
  struct grid_box;
  struct place;
  template <class Filter>
  class nearest_search;
  template <class Filter>
  struct box_search;

  bool is_inside(const vec3& point) const;
  grid_point to_grid(const vec3& point) const;
  grid_box grid_box_around(const grid_point& centre, double radius) const;
  place leaf_of(const grid_point& point) const;
  void split(const place& leaf);
  void merge_empty_leaves(const grid_point& point);

  const std::vector<vec3>* points_;
  vec3 origin_, scale_;
  /// The root is cell 0. Cells 1 to 7 stay unused, so that no child id can be taken for a count.
  std::vector<cell> cells_;
  /// Released groups of eight cells, chained through the first node slot of their first cell.
  id_type free_children_ = no_id;
  id_type size_ = 0;
};

}  // namespace quor::brickwork
