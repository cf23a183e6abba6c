/*
 * Builds a background mesh from a list of tetrahedra and sets up the search for its nodes.
 * Unsuitable input gives null, and a lack of memory an exception.
 */
#include "kernel/background_mesh.hpp"

#include <new>

#include "geometry/quality.hpp"

namespace quor::brickwork {

std::unique_ptr<background_mesh> background_mesh::load(point_span points, size_span sizes, std::span<const tet> tets,
                                                       std::span<const tag_type> tags, segment_walker* fallback) {
  // The comparison is negated so that a result that is not a number is refused as well.
  if (tets.empty() || !(min_quality(points, tets, negligible_quality) > negligible_quality)) return nullptr;

  auto background = std::make_unique<background_mesh>(fallback);
  tet_mesh& mesh = background->mesh_;
  if (!mesh.load_nodes(points, sizes) || !mesh.load_elements(tets, 0)) throw std::bad_alloc();
  // Without tags the loop does nothing, and the tetrahedra stay as `load_elements` left them. An
  // invalid tag counts as outside.
  for (element_id t = 0; t < count_of(tags); ++t) mesh.set_tag(t, is_valid_tag(tags[t]) ? tags[t] : outside_tag);
  if (!mesh.build_neighbours()) return nullptr;
  mesh.rebuild_node_elements();
  background->index_nodes();
  return background;
}

void background_mesh::index_nodes() {
  id_list nodes = all_ids(mesh_.node_count());
  mesh_.keep_attached_nodes(nodes);
  // The box covers just the nodes still in the list, so those dropped above do not stretch the
  // cube.
  const bounding_box box = node_box(mesh_.points(), nodes);
  const bounding_box cube = box.cube_around(box.largest_extent());
  locator_.reset(cube.low, cube.high, nodes);
}

}  // namespace quor::brickwork
