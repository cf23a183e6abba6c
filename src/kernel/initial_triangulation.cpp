/*
 * Builds a Delaunay mesh by cutting a cube around the nodes into five tetrahedra and inserting
 * everything else into those. The order matters: the cube must be meshed and indexed before a node
 * can be located, and optional helper nodes go in before the nodes themselves. Errors go to the
 * run context, and nodes that resist the retries are recorded in the kernel.
 */
#include "kernel/initial_triangulation.hpp"

#include <algorithm>
#include <cmath>

#include "core/guards.hpp"
#include "geometry/quality.hpp"

namespace quor::brickwork {
namespace {

constexpr id_type nodes_per_helper = 100;

/// Fills `kernel.box` with five tetrahedra, one in the middle and one at every other corner. Returns the least quality.
double mesh_enclosing_box(delaunay_mgr& kernel) {
  constexpr std::array<tet, 5> cube_tets{{{1, 4, 3, 6}, {1, 3, 4, 0}, {1, 4, 6, 5}, {1, 6, 3, 2}, {4, 3, 6, 7}}};
  constexpr std::array<unsigned, 8> tet_at_corner{1, 0, 3, 0, 1, 2, 4, 4};

  const auto& [low, high] = kernel.box;
  id_list& corners = kernel.box_corners;
  corners.clear();
  // `cube_tets` counts on this order: 0 to 3 around the low z face, 4 to 7 above them.
  for (double z : {low.z, high.z})
    for (const vec3& p :
         {vec3{low.x, low.y, z}, vec3{high.x, low.y, z}, vec3{high.x, high.y, z}, vec3{low.x, high.y, z}})
      corners.push_back(kernel.add_node(p, 0));

  static_vector<element_id, 5> tets;
  for (const auto& [a, b, c, d] : cube_tets) {
    const tet nodes{corners[a], corners[b], corners[c], corners[d]};
    tets.push_back(kernel.add_element(nodes, outside_tag, quality_t4(kernel.points(), nodes)));
  }
  // Neighbour slot k lies opposite node k. The middle tetrahedron {1, 4, 3, 6} meets number 1, {1,
  // 3, 4, 0}, over the face without 6, its slot 4 - 1 = 3. The outer four list their own cube
  // corner last, hence slot 3 on their side.
  for (unsigned k = 1; k < tets.size(); ++k) {
    kernel.set_neighbour(tets[0], 4 - k, tets[k]);
    kernel.set_neighbour(tets[k], 3, tets[0]);
  }
  for (unsigned k = 0; k < corners.size(); ++k) kernel.set_node_element(corners[k], tets[tet_at_corner[k]]);
  return kernel.min_stored_quality(tets);
}

/// Records an error, and gives false, when no cube can be made.
bool enclose(delaunay_mgr& kernel, id_span nodes, const bounding_box& box, double factor, const run_context& context) {
  const auto refuse = [&](const error& what) {
    context.raise_error(what);
    return false;
  };
  const bool finite = std::ranges::all_of(nodes, [&](node_id node) { return is_finite(kernel.point(node)); });
  // The negated comparison refuses a NaN extent too.
  if (!finite || !(box.largest_extent() < bounding_box::huge)) return refuse(tet_errors::illegal_coordinates);
  if (box.smallest_extent() == 0) return refuse(tet_errors::aligned_nodes);

  // The argument is half the side: factor 3 and a largest extent of 2 give 3, so the cube has side
  // 6.
  kernel.box = box.cube_around(factor * 0.5 * box.largest_extent());
  if (!(mesh_enclosing_box(kernel) >= negligible_quality)) return refuse(tet_errors::degenerate_enclosing_box);
  kernel.locator.reset(kernel.box.low, kernel.box.high, kernel.nodes_of_live_tets());
  kernel.loose_nodes.reset_box(kernel.box.low, kernel.box.high);
  return true;
}

/// A failure does no harm: the store then grows as it goes.
void reserve_for_insertion(delaunay_mgr& kernel, id_type inserted_nodes, bool helper_nodes) {
  constexpr double tets_per_node = 5, nodes_with_helpers = 1.01;
  const auto nodes = static_cast<id_type>(helper_nodes ? nodes_with_helpers * inserted_nodes : inserted_nodes);
  // Capped as a double before the cast, since five times the nodes may exceed the id range. With
  // helpers, 1000 nodes ask for room for 1010 nodes and 5050 tetrahedra.
  const auto tets = static_cast<id_type>(std::min(tets_per_node * nodes, no_id - 1.0));
  static_cast<void>(kernel.reserve(nodes, tets));
}

/// Random nodes on the surface of a cube, nine tenths of the way from the box to the enclosing cube.
id_list add_helper_nodes(delaunay_mgr& kernel, const bounding_box& box, id_type count, double factor) {
  // With factor 3 this is 1.4 extents, against 0.5 for the box and 1.5 for the cube.
  const double half_side = (0.5 + 0.45 * (factor - 1)) * box.largest_extent();
  id_list helpers;
  for (id_type i = 0; i < count; ++i) {
    vec3 direction;
    for (unsigned axis = 0; axis < 3; ++axis) direction[axis] = kernel.random.next() * 0x1p-31 - 1;
    // Dividing by the largest component puts the point on the cube's surface. A zero direction is
    // skipped, so fewer than `count` nodes may result.
    const double reach = std::max({std::abs(direction.x), std::abs(direction.y), std::abs(direction.z)});
    if (reach > 0) helpers.push_back(kernel.add_node(box.centre() + direction * (half_side / reach), 0));
  }
  return helpers;
}

void insert_helper_nodes(delaunay_mgr& kernel, id_span helpers, const run_context& context) {
  const scoped_value mode(kernel.cavity_mode, cavity_guard::none);
  id_list rejected;
  kernel.insert_node_list(helpers, index_nodes::no, rejected, context);
  kernel.remove_nodes(rejected);
}

/// Returns the nodes that stay out, even when they are tried again without regard to the hard faces.
id_list insert_with_retries(delaunay_mgr& kernel, id_list nodes, const run_context& context) {
  const scoped_value mode(kernel.cavity_mode, cavity_guard::hard_faces);
  id_list rejected;
  kernel.insert_nodes_shuffled(nodes, rejected, context);
  if (rejected.empty() || context.check_interruption()) return rejected;

  kernel.cavity_mode = cavity_guard::none;
  // A node that failed may fit once others are in, so rounds go on while the list shrinks: 5
  // rejected, then 2, then 2 again ends with those 2. An empty list ends the loop as well, since 0
  // < 0 is false.
  do {
    nodes.swap(rejected);
    rejected.clear();
    kernel.insert_node_list(nodes, index_nodes::yes, rejected, context);
  } while (rejected.size() < nodes.size());
  return rejected;
}

}  // namespace

void triangulate_nodes(delaunay_mgr& kernel, id_list nodes, const enclosure& options, const run_context& context) {
  if (nodes.empty()) return;
  const bounding_box box = node_box(kernel.points(), nodes);
  if (!enclose(kernel, nodes, box, options.box_factor, context)) return;

  const run_context stage = context.stage_context_steps(1, count_of(nodes));
  const id_type helper_count = options.helper_nodes ? count_of(nodes) / nodes_per_helper : 0;
  reserve_for_insertion(kernel, count_of(nodes), options.helper_nodes);
  // The helpers are placed from the nodes' own `box`, as `kernel.box` is the cube by now.
  insert_helper_nodes(kernel, add_helper_nodes(kernel, box, helper_count, options.box_factor), stage);
  for (node_id node : insert_with_retries(kernel, std::move(nodes), stage)) kernel.hard_work.add_hard_node(node);
}

bounding_box triangulate_flagged_nodes(delaunay_mgr& kernel, const enclosure& options, const run_context& context) {
  id_list nodes = kernel.hard_input.node_bits().flagged_ids();
  // Taken before the list is moved away, and returned even when the triangulation is refused.
  const bounding_box box = node_box(kernel.points(), nodes);
  triangulate_nodes(kernel, std::move(nodes), options, context);
  return box;
}

}  // namespace quor::brickwork
