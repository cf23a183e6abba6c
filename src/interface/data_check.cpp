/*
 * Tests the arrays of a record one after another and returns the negative code of the first that
 * fails, or 0.
 */
#include <algorithm>

#include <quor/brickwork/mesher.hpp>

#include "gridkit/indices.hpp"
#include "gridkit/metrics.hpp"

namespace quor::brickwork {

int mesher::data_type::check() const {
  const auto is_node = [&](node_id node) { return node < pos.cols(); };
  if (!pos.empty() && pos.rows() != 2 && pos.rows() != 3) return -1;
  if (!gridkit::check_IDs(connectB, element_type::faces, pos.cols())) return -2;
  if (!gridkit::check_IDs(connectE, element_type::edges, pos.cols())) return -3;
  if (!std::ranges::all_of(isolated_nodes, is_node)) return -4;
  if (!std::ranges::all_of(soft_nodes, is_node)) return -5;
  if (!gridkit::check_IDs(connectM, element_type::solids, pos.cols())) return -6;
  if (!gridkit::check_IDs(background_mesh, element_type::tets, pos.cols())) return -7;
  // The metrics are checked against the distinct nodes of the background mesh, whose ids have
  // passed the test above by now.
  if (!gridkit::are_valid_metrics(gridkit::unique_indices(background_mesh), metrics)) return -8;
  // Colours are optional, but if there are some, each element needs one.
  if (!colors.empty() && colors.size() != connectM.cols()) return -9;
  return 0;
}

}  // namespace quor::brickwork
