/*
 * Copies the chosen points into a record of their own, numbered from 0, and lets an insert-only
 * run mesh them. The tetrahedra come straight from the mesher's store, so the run exports nothing.
 */
#include "delaunay/auxiliary_mesh.hpp"

#include <new>

#include "core/id_lists.hpp"
#include "delaunay/delaunay_th4.hpp"
#include "gridkit/conversions.hpp"
#include "gridkit/indices.hpp"

namespace quor::brickwork {

std::vector<tet> mesh_convex_hull(point_span points, id_span nodes) {
  std::vector<vec3> own_points;
  for (node_id node : nodes) own_points.push_back(points[node]);
  tet_step_data data;
  if (!gridkit::assign(data.pos, own_points) || !data.isolated_nodes.copy(all_ids(count_of(nodes))))
    throw std::bad_alloc();

  delaunay_th4 mesher;
  mesher.settings.mode = th4_mode::insert_only;
  mesher.settings.export_mesh = false;
  mesher.run_th4(data, root_context());
  if (data.error_code == tet_errors::no_memory_for_nodes.code) throw std::bad_alloc();

  std::vector<tet> tets = mesher.elements();
  // Back to the caller's ids: with nodes {4, 7, 9, 12}, local id 1 becomes 7.
  gridkit::change_indices(tets, nodes);
  return tets;
}

}  // namespace quor::brickwork
