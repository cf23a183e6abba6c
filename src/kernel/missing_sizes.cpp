#include "kernel/missing_sizes.hpp"

#include "core/bit_vector.hpp"
#include "gridkit/gridkit3d.hpp"
#include "gridkit/node_detector.hpp"
#include "mesh/walks.hpp"

namespace quor::brickwork {
namespace {

enum class with_size : bool { no, yes };

/// Keeps the nodes that belong to a tetrahedron and have a size, or have none.
void filter_nodes_by_size(const tet_mesh& mesh, id_list& nodes, with_size wanted) {
  std::erase_if(nodes, [&](node_id node) {
    return !mesh.is_attached(node) || (mesh.size(node) > 0) != (wanted == with_size::yes);
  });
}

id_list donors_around(const tet_mesh& mesh, id_span nodes) {
  bit_vector near;
  id_list ball;
  for (node_id node : nodes) {
    element_ball(mesh, node, ball);
    for (element_id t : ball)
      for (node_id corner : mesh.element(t)) near.set(corner);
  }
  id_list donors = near.flagged_ids();
  filter_nodes_by_size(mesh, donors, with_size::yes);
  return donors;
}

}  // namespace

void interpolate_sizes_aux_mesh(tet_mesh& mesh, id_list nodes, auxiliary_mesher mesh_donors) {
  filter_nodes_by_size(mesh, nodes, with_size::no);
  const id_list donors = donors_around(mesh, nodes);
  if (donors.empty()) return;

  if (donors.size() > 3) {
    gridkit3d::interpolate_metrics(mesh.points(), mesh_donors(mesh.points(), donors), nodes, mesh.sizes());
    filter_nodes_by_size(mesh, nodes, with_size::no);
    if (nodes.empty()) return;
  }
  const gridkit::node_detector detector(mesh.points(), donors);
  for (node_id node : nodes)
    if (const auto donor = detector.find_closest(node)) mesh.set_size(node, mesh.size(*donor));
}

void fill_missing_node_sizes(delaunay_mgr& kernel, id_span nodes, auxiliary_mesher mesh_donors) {
  id_list missing(nodes.begin(), nodes.end());
  filter_nodes_by_size(kernel, missing, with_size::no);
  if (kernel.has_background()) {
    // No fallback: at one of its own nodes, the working mesh would give that node's size of 0 plus a rounding error.
    for (node_id node : missing)
      if (const auto size = kernel.walker().size_at_point(kernel.point(node))) kernel.set_size(node, *size);
  }
  interpolate_sizes_aux_mesh(kernel, std::move(missing), mesh_donors);
}

}  // namespace quor::brickwork
