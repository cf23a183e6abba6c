/*
 * Checks connectivity matrices, lists the nodes they use, and groups positions by value. A matrix
 * is first held against the row counts of its type, then column by column against the shapes that
 * type allows.
 */
#include "gridkit/indices.hpp"

#include <numeric>
#include <utility>

namespace quor::gridkit {
namespace {

bool has_rows_of(element_type type, unsigned rows) {
  switch (type) {
    case element_type::edges: return rows == 2;
    case element_type::faces: return rows == 3 || rows == 4;
    case element_type::solids: return rows == 8;
    case element_type::tets: return rows == 4;
  }
  return false;
}

bool is_shape_of(element_type type, id_span column, id_type node_count) {
  // The first id out of range starts the unused tail, and all that follows must be `no_id`. A face
  // column 5, 9, 2, `no_id` passes with three used; 5, `no_id`, 9, 2 fails because of the gap.
  const auto unused = std::ranges::find_if(column, [node_count](node_id node) { return node >= node_count; });
  if (unused == column.end()) return true;
  if (!std::all_of(unused, column.end(), [](node_id node) { return node == no_id; })) return false;
  const auto used = unused - column.begin();
  // Edges and tetrahedra must fill every slot, and a solid may not use seven.
  return type == element_type::faces ? used == 3 : type == element_type::solids && used >= 4 && used <= 6;
}

}  // namespace

bool check_IDs(const dense2D<unsigned>& matrix, element_type type, id_type node_count) {
  if (matrix.empty()) return true;
  if (!has_rows_of(type, matrix.rows())) return false;
  for (unsigned j = 0; j < matrix.cols(); ++j)
    if (!is_shape_of(type, matrix.col(j), node_count)) return false;
  return true;
}

id_list unique_indices(const dense2D<unsigned>& matrix) {
  if (matrix.empty()) return {};
  bit_vector used;
  for (unsigned j = 0; j < matrix.cols(); ++j)
    for (node_id node : matrix.col(j))
      if (node != no_id) used.set(node);
  return used.flagged_ids();
}

void get_sorted_order(id_span values, dense1D<unsigned>& order, dense1D<unsigned>& starts) {
  // Built in locals, so an exception leaves both outputs as they were.
  dense1D<unsigned> sorted(values.size()), firsts;
  std::iota(sorted.begin(), sorted.end(), 0U);
  // The position in the key keeps equal values in their own order: values 7, 3, 7 give order 1, 0,
  // 2 and starts 0, 1.
  std::ranges::sort(sorted, {}, [values](id_type position) { return std::pair(values[position], position); });
  for (id_type k = 0; k < sorted.size(); ++k)
    if (k == 0 || values[sorted[k]] != values[sorted[k - 1]]) firsts.push_back(k);
  order = std::move(sorted);
  starts = std::move(firsts);
}

}  // namespace quor::gridkit
