/*
 * Stores the balls as rows of one flat array: a first scan of the elements counts the entries of
 * each row, running sums turn the counts into row ends, and a second scan fills the rows. The edge
 * and face queries then search the row of a single node.
 */
#include "mesh/ball_table.hpp"

#include <algorithm>
#include <numeric>

#include "mesh/walks.hpp"

namespace quor::brickwork {

void ball_table::build(const mixed_mesh& mesh, id_span nodes, element_id first_element) {
  clear();
  for (node_id node : nodes) {
    if (contains(node)) continue;
    if (node >= rows_.size()) rows_.resize(node + 1, no_id);
    nodes_.push_back(node);
    rows_[node] = count_of(nodes_) - 1;
  }
  if (nodes_.empty()) return;

  // The elements are met in descending order, so that filling each row from its end leaves it ascending.
  const auto for_each_incidence = [&](auto&& visit) {
    for (element_id e = mesh.element_count(); e-- > first_element;) {
      if (!mesh.is_live(e)) continue;
      for (node_id node : nodes_of(mesh.element(e)))
        if (contains(node)) visit(rows_[node], e);
    }
  };
  offsets_.assign(nodes_.size() + 1, 0);
  for_each_incidence([&](id_type row, element_id) { ++offsets_[row]; });
  // Counts of 2 and 3 stand as 2, 3, 0 and become 2, 5, 5: the end of each row, with the total
  // last.
  std::partial_sum(offsets_.begin(), offsets_.end(), offsets_.begin());
  elements_.resize(offsets_.back());
  // Stepping down before each write turns the ends into starts, here 0, 2, 5. The last entry
  // belongs to no row and closes the final one.
  for_each_incidence([&](id_type row, element_id e) { elements_[--offsets_[row]] = e; });
}

void ball_table::clear() {
  // Must run before `nodes_` is emptied, as only the rows listed there are reset.
  for (node_id node : nodes_) rows_[node] = no_id;
  nodes_.clear();
}

bool ball_table::has_edge(const mixed_mesh& mesh, const edge& e) const {
  return std::ranges::any_of(
      ball(e[0]), [&](element_id holder) { return element_edge_index(mesh.element(holder), e[0], e[1]).has_value(); });
}

bool ball_table::has_face(const mixed_mesh& mesh, const face& f) const {
  for (element_id holder : ball(f[0])) {
    const element& nodes = mesh.element(holder);
    if (!has_node(nodes, f[2])) continue;
    for (unsigned k : node_faces(nodes, *node_index(nodes, f[0])))
      if (compare_tri_or_quad(element_face(nodes, k), f) != 0) return true;
  }
  return false;
}

id_span element_ball_cached(const mixed_mesh& mesh, const ball_table* table, node_id node, id_list& scratch) {
  if (table != nullptr) return table->ball(node);
  // The span points into `scratch` and holds only until that changes.
  return element_ball(mesh, node, scratch) ? id_span{scratch} : id_span{};
}

}  // namespace quor::brickwork
