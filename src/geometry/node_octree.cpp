/*
 * Keeps nodes in an octree over an integer grid and answers nearest-node and box queries on it.
 * `reset_box` fixes the mapping from coordinates to 31-bit grid steps and empties the tree.
 * Insertion, removal and lookup then find a leaf from the node's current coordinates, so a point
 * must not move while its node is in the tree. Full leaves split into blocks of eight cells, and
 * removal returns wholly empty blocks to a free list. Searches walk `place` values, which pair a
 * cell with its cube, and prune them against a box of grid steps.
 */
#include "geometry/node_octree.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace quor::brickwork {
namespace {

constexpr double grid_steps = 2147483648.0;
constexpr std::uint32_t last_step = 0x7FFFFFFF;
constexpr double box_margin = 1e-12;
constexpr unsigned octants = 8;

/// Clamps to the grid; what is not a number goes to 0.
std::uint32_t to_step(double value) {
  return value >= grid_steps ? last_step : value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

bool is_live(id_span live, node_id node) { return node < live.size() && live[node] != no_id; }

}  // namespace

struct node_octree::grid_box {
  grid_point low{0, 0, 0};
  grid_point high{last_step, last_step, last_step};
};

/// A cell and the cube that it covers, which searches take as closed. By default the root.
struct node_octree::place {
  id_type cell = 0;
  unsigned level = root_level;
  grid_point corner{};
  id_type parent = no_id;

  std::uint32_t side() const { return std::uint32_t{1} << level; }

  /// Bit 0 for x, bit 1 for y, bit 2 for z.
  unsigned octant_of(const grid_point& point) const {
    // At level 3 the point (5, 2, 6) is read at bit 2, which gives 1, 0, 1 and so octant 5. A
    // place at level 0 has no such bit and must not be asked.
    const unsigned bit = level - 1;
    return ((point[0] >> bit) & 1) | (((point[1] >> bit) & 1) << 1) | (((point[2] >> bit) & 1) << 2);
  }

  place child(const node_octree::cell& contents, unsigned octant) const {
    // The corner has no bit set below the level.
    const unsigned below = level - 1;
    // Octant 5 of a level 3 cube with its corner at (0, 0, 0) is the level 2 cube with its corner
    // at (4, 0, 4); `above` clears that one bit again.
    return {contents.child(octant),
            below,
            {corner[0] | (octant & 1) << below, corner[1] | ((octant >> 1) & 1) << below,
             corner[2] | (octant >> 2) << below},
            cell};
  }

  /// The place of the parent, which does not know its own parent.
  place above() const {
    const std::uint32_t mask = ~side();
    return {parent, level + 1, {corner[0] & mask, corner[1] & mask, corner[2] & mask}};
  }

  /// The squared gap from each child to the point, in steps of the grid.
  std::array<double, octants> squared_gaps_of_children(const grid_point& point) const {
    // Two halves on each of three axes give six squares, from which the eight sums are put
    // together. Steps can differ in length between the axes, so the gaps serve to rank the
    // children and are not true distances.
    const std::uint32_t half = side() / 2;
    std::array<std::array<double, 2>, 3> squares;
    for (unsigned axis = 0; axis < 3; ++axis)
      for (std::uint32_t upper = 0; upper < 2; ++upper) {
        const std::uint32_t low = corner[axis] + upper * half;
        const double gap = static_cast<double>(std::clamp(point[axis], low, low + half)) - point[axis];
        squares[axis][upper] = gap * gap;
      }
    std::array<double, octants> gaps;
    for (unsigned octant = 0; octant < octants; ++octant)
      gaps[octant] = squares[0][octant & 1] + squares[1][(octant >> 1) & 1] + squares[2][octant >> 2];
    return gaps;
  }

  bool meets(const grid_box& box) const {
    for (unsigned axis = 0; axis < 3; ++axis)
      if (corner[axis] > box.high[axis] || corner[axis] + side() < box.low[axis]) return false;
    return true;
  }

  /// One bit for each child that the box reaches.
  unsigned octants_met(const grid_box& box) const {
    constexpr std::array<unsigned, 3> lower_octants{0b01010101, 0b00110011, 0b00001111};
    unsigned met = 0xFF;
    for (unsigned axis = 0; axis < 3; ++axis) {
      // Takes it that the box meets the cell, and compares it with the middle alone. With a middle
      // of 4, a box from 5 to 7 in x keeps octants 1, 3, 5 and 7; a box that touches 4 keeps both
      // halves.
      const std::uint32_t middle = corner[axis] + side() / 2;
      if (box.low[axis] > middle) met &= ~lower_octants[axis];
      if (box.high[axis] < middle) met &= lower_octants[axis];
    }
    return met;
  }

  bool lies_in(const grid_box& box) const {
    for (unsigned axis = 0; axis < 3; ++axis)
      if (corner[axis] < box.low[axis] || corner[axis] + side() > box.high[axis]) return false;
    return true;
  }
};

// ---- The grid

void node_octree::reset_box(const vec3& low, const vec3& high) {
  clear();
  const vec3 extent = high - low;
  double margin = box_margin * std::max({extent.x, extent.y, extent.z});
  // Without this, a box that is a single point at the origin would have no width to divide by.
  if (margin == 0) margin = box_margin;
  for (unsigned axis = 0; axis < 3; ++axis) {
    // With `high` at 1e6 and an extent of 1, the margin of 1e-12 is below the spacing of doubles
    // there, about 1.2e-10, and 8.9e-10 is added instead.
    double to = high[axis] + margin;
    // Far from the origin the margin is lost in rounding, and the upper side would be left out.
    if (to == high[axis]) to += 4 * std::numeric_limits<double>::epsilon() * std::abs(to);
    origin_[axis] = low[axis] - margin;
    scale_[axis] = grid_steps / (to - origin_[axis]);
  }
}

bool node_octree::is_inside(const vec3& point) const {
  for (unsigned axis = 0; axis < 3; ++axis) {
    const double steps = (point[axis] - origin_[axis]) * scale_[axis];
    // Negated as a whole, so that a coordinate that is not a number counts as outside.
    if (!(steps >= 0 && steps < grid_steps)) return false;
  }
  return true;
}

node_octree::grid_point node_octree::to_grid(const vec3& point) const {
  const vec3 offset = point - origin_;
  return {to_step(offset.x * scale_.x), to_step(offset.y * scale_.y), to_step(offset.z * scale_.z)};
}

node_octree::grid_box node_octree::grid_box_around(const grid_point& centre, double radius) const {
  grid_box box;
  for (unsigned axis = 0; axis < 3; ++axis) {
    const std::uint32_t steps = to_step(scale_[axis] * radius);
    box.low[axis] = centre[axis] - std::min(steps, centre[axis]);
    // The sum of two 31-bit values still fits in 32 bits, so it can be clamped after the addition.
    box.high[axis] = std::min(centre[axis] + steps, last_step);
  }
  return box;
}

node_octree::place node_octree::leaf_of(const grid_point& point) const {
  place at;
  while (!cells_[at.cell].is_leaf()) {
    at.parent = at.cell;
    at.cell = cells_[at.cell].child(at.octant_of(point));
    --at.level;
  }
  for (unsigned axis = 0; axis < 3; ++axis) at.corner[axis] = point[axis] & ~(at.side() - 1);
  return at;
}

// ---- Insertion and removal

void node_octree::clear() {
  // The root is cell 0 of a first block of eight, so blocks of children start at 8, 16 and so on.
  // `count_or_children` holds either a count of nodes or such an index.
  cells_.assign(octants, cell{});
  free_children_ = no_id;
  size_ = 0;
}

void node_octree::reserve(id_type nodes) {
  const std::size_t wanted = std::size_t{nodes} / 2 + octants;
  // Growing by at least half keeps a run of slightly larger requests from moving the cells each
  // time.
  if (wanted > cells_.capacity()) cells_.reserve(std::max(wanted, cells_.capacity() * 3 / 2));
}

bool node_octree::insert(node_id node) {
  const vec3& point = (*points_)[node];
  if (!is_inside(point)) return false;
  const grid_point target = to_grid(point);
  place leaf = leaf_of(target);
  // One split may send all nodes to the same child, so this repeats until there is room. At level
  // 0 the cube is a single grid step and cannot be divided, and the node is refused.
  while (cells_[leaf.cell].count_or_children == leaf_capacity) {
    if (leaf.level == 0) return false;
    split(leaf);
    leaf = leaf.child(cells_[leaf.cell], leaf.octant_of(target));
  }
  // Taken only after the splits, which may move `cells_`.
  cell& contents = cells_[leaf.cell];
  unsigned slot = contents.count_or_children++;
  // Keeps the leaf sorted: putting 5 into 2 and 9 moves the 9 up. An id that is already there
  // would be stored a second time.
  for (; slot > 0 && contents.nodes[slot - 1] > node; --slot) contents.nodes[slot] = contents.nodes[slot - 1];
  contents.nodes[slot] = node;
  ++size_;
  return true;
}

void node_octree::split(const place& leaf) {
  // A freed block is used before the vector grows. Its cells are already empty, but the link to
  // the next free block has to be read before a node overwrites it.
  id_type children = free_children_;
  if (children == no_id) {
    children = count_of(cells_);
    cells_.resize(cells_.size() + octants);
  } else {
    free_children_ = cells_[children].nodes[0];
  }
  for (node_id node : cells_[leaf.cell].listed()) {
    cell& child = cells_[children + leaf.octant_of(to_grid((*points_)[node]))];
    child.nodes[child.count_or_children++] = node;
  }
  // Comes last, because until here the field is the count of the nodes being handed out.
  cells_[leaf.cell].count_or_children = children;
}

bool node_octree::remove(node_id node) {
  if (empty() || !is_inside((*points_)[node])) return false;
  const grid_point target = to_grid((*points_)[node]);
  cell& leaf = cells_[leaf_of(target).cell];
  node_id* const end = leaf.nodes.data() + leaf.count_or_children;
  node_id* const slot = std::find(leaf.nodes.data(), end, node);
  if (slot == end) return false;
  std::copy(slot + 1, end, slot);
  --leaf.count_or_children;
  --size_;
  if (leaf.is_empty()) merge_empty_leaves(target);
  return true;
}

void node_octree::merge_empty_leaves(const grid_point& point) {
  // A place does not know its grandparent, so each round descends from the root again. A merge
  // turns the parent into an empty leaf, which may complete an empty block one level up; the root
  // has no parent and ends the loop.
  for (id_type parent = leaf_of(point).parent; parent != no_id; parent = leaf_of(point).parent) {
    const id_type children = cells_[parent].child(0);
    if (!std::ranges::all_of(std::span(cells_).subspan(children, octants), &cell::is_empty)) return;
    // The first cell of a free block holds the link to the next block. Its count stays 0, so the
    // link is not taken for a node.
    cells_[children].nodes[0] = free_children_;
    free_children_ = children;
    cells_[parent].count_or_children = 0;
  }
}

// `new_ids` must keep the relative order of the ids that remain, and each renamed node must have
// its point where the old one was. Ids beyond its end are dropped, and leaves emptied here are not
// merged.
void node_octree::renumber(id_span new_ids) {
  // The tree keeps its shape: each node stays in its leaf, and the leaves stay sorted.
  for (cell& leaf : cells_) {
    if (!leaf.is_leaf()) continue;
    unsigned kept = 0;
    for (node_id node : leaf.listed())
      if (const node_id renamed = node < new_ids.size() ? new_ids[node] : no_id; renamed != no_id)
        leaf.nodes[kept++] = renamed;
    size_ -= leaf.count_or_children - kept;
    leaf.count_or_children = kept;
  }
}

bool node_octree::contains(node_id node) const {
  const id_span listed = cells_[leaf_of(to_grid((*points_)[node])).cell].listed();
  return std::ranges::find(listed, node) != listed.end();
}

// ---- Nearest node

/// Of two nodes at the same distance, the one met first wins.
template <class Filter>
class node_octree::nearest_search {
public:
  nearest_search(const node_octree& tree, const vec3& point, Filter accepts)
      : tree_(tree), point_(point), centre_(tree.to_grid(point)), accepts_(accepts) {}

  // Works outwards in stages and stops at the first that finds a node: the leaf of the point, the
  // parent's cube, then the whole tree. A node just across the border of the leaf may be nearer
  // than the one found in it, which is why `exact` goes on.
  std::optional<node_id> approximate() {
    const place leaf = tree_.leaf_of(centre_);
    scan(tree_.cells_[leaf.cell]);
    searched_ = leaf.cell;
    if (nearest_ || leaf.parent == no_id) return nearest_;

    const place parent = leaf.above();
    // Starts with the sibling across the thinnest axis, whose centre is the closest to that of the
    // leaf; an early near find shrinks the box for the others.
    first_octant_ = parent.octant_of(centre_) ^ (1U << thinnest_axis());
    search_within(squared_reach_in(parent), parent);
    searched_ = parent.cell;
    first_octant_ = 0;
    if (nearest_) return nearest_;

    search_outwards(parent);
    // The outward search has already covered the tree, so this makes the second pass in `exact`
    // return at once.
    searched_ = place{}.cell;
    return nearest_;
  }

  std::optional<node_id> exact() {
    if (!approximate()) return std::nullopt;
    shrink_box();
    search(place{});
    return nearest_;
  }

private:
  unsigned thinnest_axis() const {
    unsigned thinnest = 0;
    for (unsigned axis = 1; axis < 3; ++axis)
      if (tree_.scale_[axis] > tree_.scale_[thinnest]) thinnest = axis;
    return thinnest;
  }

  /// Searches the whole tree within a growing radius. With none, the search would start in a far corner, and improve on
  /// its find in leaf after leaf on the way back.
  void search_outwards(const place& empty) {
    // The radius starts at the side of the leaf along the thinnest axis and doubles: a leaf at
    // level 4 gives 16, 32, 64 steps and so on.
    for (unsigned level = empty.level - 1; level < root_level && !nearest_; ++level) {
      const double radius = std::ldexp(1 / tree_.scale_[thinnest_axis()], static_cast<int>(level));
      search_within(radius * radius, place{});
    }
    if (!nearest_) search_within(std::numeric_limits<double>::max(), place{});
  }

  /// A squared radius that holds some node of the cell, from one descent towards the point. It spares the search of a
  /// large cell the same long way back.
  double squared_reach_in(place at) const {
    // `scan` takes only what is strictly nearer than the radius, and without the slack would turn
    // down the very node that set it.
    constexpr double slack = 1.01;
    while (!tree_.cells_[at.cell].is_leaf()) at = nearest_child(at);
    double reach = std::numeric_limits<double>::max();
    for (node_id node : tree_.cells_[at.cell].listed())
      if (accepts_(node)) reach = std::min(reach, slack * squared_distance(point_, (*tree_.points_)[node]));
    // A node exactly at the point would give a radius of 0, within which nothing can be strictly
    // nearer, so the search then runs without a limit.
    return reach > 0 ? reach : std::numeric_limits<double>::max();
  }

  /// Of those that are not empty, if there is one.
  place nearest_child(const place& at) const {
    const cell& contents = tree_.cells_[at.cell];
    const std::array<double, octants> gaps = at.squared_gaps_of_children(centre_);
    unsigned nearest = 0;
    double least_gap = std::numeric_limits<double>::max();
    for (unsigned octant = 0; octant < octants; ++octant) {
      if (gaps[octant] < least_gap && !tree_.cells_[contents.child(octant)].is_empty()) {
        least_gap = gaps[octant];
        nearest = octant;
      }
    }
    return at.child(contents, nearest);
  }

  void search_within(double squared_radius, const place& at) {
    least_squared_distance_ = squared_radius;
    shrink_box();
    search(at);
  }

  void shrink_box() { box_ = tree_.grid_box_around(centre_, std::sqrt(least_squared_distance_)); }

  bool scan(const cell& leaf) {
    bool improved = false;
    for (node_id node : leaf.listed()) {
      if (!accepts_(node)) continue;
      const double squared = squared_distance(point_, (*tree_.points_)[node]);
      if (squared < least_squared_distance_) {
        least_squared_distance_ = squared;
        nearest_ = node;
        improved = true;
      }
    }
    return improved;
  }

  void search(const place& at) {
    // The box may have shrunk since the caller chose this child, so it is tested again on entry.
    if (least_squared_distance_ == 0 || at.cell == searched_ || !at.meets(box_)) return;
    const cell& contents = tree_.cells_[at.cell];
    if (contents.is_leaf()) {
      if (scan(contents)) shrink_box();
      return;
    }
    // Bit k stands for the k-th child in turn from the first octant.
    const auto met = static_cast<std::uint8_t>(at.octants_met(box_));
    // With 5 as the first octant and octants 1 and 6 met, the rotated mask has bits 4 and 1 set,
    // so 6 comes first and then 1. The 8-bit type makes the rotation wrap at eight.
    for (unsigned turn = std::rotr(met, static_cast<int>(first_octant_)); turn != 0; turn &= turn - 1) {
      const unsigned octant = (first_octant_ + static_cast<unsigned>(std::countr_zero(turn))) % octants;
      if (!tree_.cells_[contents.child(octant)].is_empty()) search(at.child(contents, octant));
    }
  }

  const node_octree& tree_;
  vec3 point_;
  grid_point centre_;
  Filter accepts_;
  grid_box box_;              ///< Where a nearer node may still be.
  id_type searched_ = no_id;  ///< The subtree that an earlier stage has covered.
  unsigned first_octant_ = 0;
  double least_squared_distance_ = std::numeric_limits<double>::max();
  std::optional<node_id> nearest_;
};

std::optional<node_id> node_octree::nearest_node(const vec3& point, id_span live) const {
  const auto accepts = [live](node_id node) { return is_live(live, node); };
  return nearest_search<decltype(accepts)>(*this, point, accepts).approximate();
}

std::optional<node_id> node_octree::nearest_node_after(const vec3& point, id_span live, id_span keys,
                                                       node_id reference) const {
  // The id decides between equal keys: after node 7 with key 4, node 9 with key 4 is accepted and
  // node 3 with key 4 is not.
  const auto rank = [keys](node_id node) { return std::pair(node < keys.size() ? keys[node] : no_id, node); };
  const auto accepts = [&](node_id node) { return is_live(live, node) && rank(node) > rank(reference); };
  return nearest_search<decltype(accepts)>(*this, point, accepts).approximate();
}

std::optional<node_id> node_octree::exact_nearest_node(const vec3& point, id_span live) const {
  const auto accepts = [live](node_id node) { return is_live(live, node); };
  return nearest_search<decltype(accepts)>(*this, point, accepts).exact();
}

std::optional<node_id> node_octree::exact_nearest_node(const vec3& point) const {
  const auto accepts = [](node_id) { return true; };
  return nearest_search<decltype(accepts)>(*this, point, accepts).exact();
}

// ---- Nodes in a box

template <class Filter>
struct node_octree::box_search {
  const node_octree& tree;
  vec3 low, high;
  Filter accepts;
  id_list& found;
  // Initialised from the members above, so it has to stay declared after them.
  grid_box box{tree.to_grid(low), tree.to_grid(high)};

  void search(const place& at) const {
    const cell& contents = tree.cells_[at.cell];
    if (contents.is_leaf()) {
      const bool whole = at.lies_in(box);
      for (node_id node : contents.listed())
        if (accepts(node) && (whole || is_in_box((*tree.points_)[node], low, high))) found.push_back(node);
      return;
    }
    for (unsigned met = at.octants_met(box); met != 0; met &= met - 1) {
      const unsigned octant = static_cast<unsigned>(std::countr_zero(met));
      if (!tree.cells_[contents.child(octant)].is_empty()) search(at.child(contents, octant));
    }
  }
};

void node_octree::nodes_in_box(const vec3& low, const vec3& high, id_list& found) const {
  if (empty()) return;
  // The array of points may have been cut since a node went in.
  const auto accepts = [count = points_->size()](node_id node) { return node < count; };
  box_search<decltype(accepts)>{*this, low, high, accepts, found}.search(place{});
}

void node_octree::live_nodes_in_box(const vec3& low, const vec3& high, id_span live, id_list& found) const {
  if (empty()) return;
  // Does not look at the number of points, so the array must still reach each live id in the tree.
  const auto accepts = [live](node_id node) { return is_live(live, node); };
  box_search<decltype(accepts)>{*this, low, high, accepts, found}.search(place{});
}

}  // namespace quor::brickwork
