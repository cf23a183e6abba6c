/*
 * Orders the nodes of a graph so that neighbours get nearby places, one connected component after
 * another. From each seed, taken by rising degree, repeated breadth-first searches move to a node
 * at a far end, and the order grows from there by appending neighbours of nodes already in it. The
 * graph has to be symmetric, since counts of ordered neighbours are subtracted from degrees.
 */
#include "geometry/node_graph.hpp"

#include <optional>
#include <utility>

#include "core/bit_vector.hpp"

namespace quor::brickwork {
namespace {

/// Numbers each component breadth first, from a node at one of its far ends.
class bandwidth_orderer {
public:
  explicit bandwidth_orderer(const compressed_rows& graph) : graph_(graph), ordered_neighbours_(graph.size()) {}

  id_list order() && {
    order_.reserve(graph_.size());
    for (node_id seed : nodes_by_degree())
      if (!ordered_.test(seed)) order_component(peripheral_node(seed));
    return std::move(order_);
  }

private:
  struct far_node {
    node_id node;
    unsigned level;
  };

  id_type degree(node_id node) const { return count_of(graph_[node]); }

  id_list nodes_by_degree() const {
    id_list nodes;
    for (node_id node = 0; node < graph_.size(); ++node)
      if (degree(node) > 0) nodes.push_back(node);
    std::ranges::sort(nodes, {}, [this](node_id node) { return std::pair(degree(node), node); });
    return nodes;
  }

  node_id peripheral_node(node_id seed) {
    far_node farthest{seed, 0};
    // Ends because each change of `farthest` raises its level or, at the same level, lowers its
    // degree.
    for (node_id start = no_id; start != farthest.node;) {
      start = farthest.node;
      search_levels(start, farthest);
    }
    return farthest.node;
  }

  /// Replaces `farthest` by a node at a deeper level from `start`, or at the same level and of smaller degree.
  void search_levels(node_id start, far_node& farthest) {
    queue_.assign(1, start);
    reached_.set(start);
    std::size_t next = 0;
    for (unsigned level = 1; next < queue_.size(); ++level)
      for (const std::size_t level_end = queue_.size(); next < level_end; ++next)
        reach_neighbours(queue_[next], level, farthest);
    // The queue still lists all that was reached, so clearing costs the size of the component and
    // not of the graph.
    for (node_id node : queue_) reached_.reset(node);
  }

  void reach_neighbours(node_id from, unsigned level, far_node& farthest) {
    const std::size_t first = queue_.size();
    for (node_id node : graph_[from])
      if (reached_.insert(node)) queue_.push_back(node);
    if (level < farthest.level) return;

    const std::span<node_id> reached = std::span(queue_).subspan(first);
    // The first node of a deeper level is taken at once; after it, only a smaller degree wins.
    for (node_id node : reached)
      if (level > farthest.level || degree(node) < degree(farthest.node)) farthest = {node, level};
    std::ranges::reverse(reached);
  }

  void order_component(node_id start) {
    std::size_t next = order_.size();
    // The order itself serves as the queue. Each append changes the ranks, so the best neighbour
    // is looked up anew every time.
    for (append(start); next < order_.size(); ++next)
      while (const auto node = most_enclosed_neighbour(order_[next])) append(*node);
  }

  /// The unordered neighbour with the fewest unordered neighbours of its own, then with the most ordered ones.
  std::optional<node_id> most_enclosed_neighbour(node_id from) const {
    const auto rank = [this](node_id node) {
      // A node of degree 5 with 3 ordered neighbours has 2 left and goes before one of degree 4
      // with 1 ordered, which has 3 left. Subtracting from `no_id` puts the larger count first.
      return std::pair(degree(node) - ordered_neighbours_[node], no_id - ordered_neighbours_[node]);
    };
    std::optional<node_id> best;
    for (node_id node : graph_[from])
      if (!ordered_.test(node) && (!best || rank(node) < rank(*best))) best = node;
    return best;
  }

  void append(node_id node) {
    order_.push_back(node);
    ordered_.set(node);
    for (node_id neighbour : graph_[node]) ++ordered_neighbours_[neighbour];
  }

  const compressed_rows& graph_;
  id_list ordered_neighbours_;
  bit_vector ordered_, reached_;
  id_list order_, queue_;
};

}  // namespace

id_list bandwidth_ordering(const compressed_rows& graph) { return bandwidth_orderer(graph).order(); }

}  // namespace quor::brickwork
