/*
 * Builds a k-d tree in one vector of cells linked by index, and searches it for the nodes in a
 * box. Cell 0 is the root; insertion and search must step through the axes alike, or the search
 * would prune on the wrong coordinate.
 */
#include "geometry/node_kd_tree.hpp"

namespace quor::brickwork {
namespace {

constexpr unsigned next_axis(unsigned axis) { return axis == 2 ? 0 : axis + 1; }

}  // namespace

id_type node_kd_tree::insert(id_span nodes) {
  const id_type before = count_of(cells_);
  for (node_id node : nodes) {
    if (node >= points_->size()) continue;
    // An id given twice gets two cells and is found twice.
    cells_.push_back({node});
    if (cells_.size() > 1) link(count_of(cells_) - 1);
  }
  return count_of(cells_) - before;
}

void node_kd_tree::link(id_type added) {
  const vec3& point = (*points_)[cells_[added].node];
  id_type root = 0;
  // Later points into `cells_`, which must not grow during the walk.
  id_type* slot = &root;
  for (unsigned axis = 0; *slot != no_id; axis = next_axis(axis)) {
    cell& at = cells_[*slot];
    slot = (*points_)[at.node][axis] < point[axis] ? &at.right : &at.left;
  }
  *slot = added;
}

void node_kd_tree::nodes_in_box(const vec3& low, const vec3& high, id_list& found) const {
  if (!empty()) search(0, 0, low, high, found);
}

void node_kd_tree::search(id_type start, unsigned axis, const vec3& low, const vec3& high, id_list& found) const {
  for (id_type index = start; index != no_id; axis = next_axis(axis)) {
    const cell& at = cells_[index];
    const vec3& point = (*points_)[at.node];
    if (is_in_box(point, low, high)) found.push_back(at.node);
    // Equal coordinates went left, so a node lying on the low side of the box still has its left
    // subtree searched.
    const id_type left = point[axis] >= low[axis] ? at.left : no_id;
    const id_type right = point[axis] <= high[axis] ? at.right : no_id;
    // Only a fork needs recursion; a single side goes on in the loop.
    if (left != no_id && right != no_id) search(left, next_axis(axis), low, high, found);
    index = right != no_id ? right : left;
  }
}

}  // namespace quor::brickwork
