/*
 * Adds nodes to a tetrahedral mesh one at a time: the locator finds the tetrahedron that holds the
 * node, and a cavity is grown from it, shrunk to a valid shape and refilled around the node. The
 * locator's index is kept apart from the mesh, so list insertion feeds it on request, removal
 * takes nodes out and a rebuild fills it from the live tetrahedra.
 */
#include "kernel/delaunay_mgr.hpp"

#include <new>

namespace quor::brickwork {

void delaunay_mgr::clear() {
  tet_mesh::clear();
  cavity_mode = cavity_guard::none;
  frozen_tets = nullptr;
  box_corners.clear();
  locator.index() = node_octree(points());
  random = locate_random_ = mersenne_twister();
  own_walker_.reseed();
  background_.reset();
}

bool delaunay_mgr::reserve(id_type nodes, id_type tets) {
  if (!tet_mesh::reserve(nodes, tets)) return false;
  try {
    locator.index().reserve(nodes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// ---- Insertion

bool delaunay_mgr::insert_node(node_id node) {
  const vec3& p = point(node);
  const auto holder = locator.locate_point(p, locate_random_);
  if (!holder || is_frozen(*holder)) return false;

  // A point on a shared face lies in both tetrahedra within the tolerance, so neighbours that hold
  // it become seeds too. Five places are enough for the holder and its four neighbours.
  static_vector<element_id, 5> seeds{*holder};
  for (element_id next : neighbours(*holder))
    if (next != no_id && !is_frozen(next) && tet_holds_point(points(), element(next), p)) seeds.push_back(next);

  cavity_.grow(node, seeds, frozen_tets, circumsphere_tolerance);
  return cavity_.shrink(cavity_mode) && cavity_.fill(new_tets_);
}

bool delaunay_mgr::insert_node_in_cavity(node_id node, id_list& seeds, std::vector<tet>& replaced, double tolerance) {
  replaced.clear();
  cavity_.grow(node, seeds, frozen_tets, tolerance);
  if (!cavity_.shrink(cavity_mode)) return false;
  // Copied before `fill`, which rewrites these ids in place. `seeds` can be input and output
  // because `grow` has taken its own copy by then.
  for (element_id t : cavity_.tets()) replaced.push_back(element(t));
  return cavity_.fill(seeds);
}

void delaunay_mgr::insert_node_list(id_span nodes, index_nodes index, id_list& rejected, const run_context& context) {
  constexpr std::size_t nodes_per_checkpoint = 10'000;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if ((i + 1) % nodes_per_checkpoint == 0 && context.check_interruption()) return;
    if (i + 1 < nodes.size()) prefetch(point(nodes[i + 1]));
    if (!insert_node(nodes[i]))
      rejected.push_back(nodes[i]);
    else if (index == index_nodes::yes)
      locator.index().insert(nodes[i]);
    context.advance();
  }
}

void delaunay_mgr::insert_nodes_shuffled(id_list& nodes, id_list& rejected, const run_context& context) {
  constexpr std::size_t longest_unshuffled = 8;
  if (nodes.size() > longest_unshuffled) random.shuffle(nodes);
  insert_node_list(nodes, index_nodes::yes, rejected, context);
}

// ---- Removal

void delaunay_mgr::remove_node(node_id node) {
  // Nodes that were never indexed come here too, such as rejected helper nodes.
  locator.index().remove(node);
  free_node(node);
}

void delaunay_mgr::remove_nodes(id_span nodes) {
  for (node_id node : nodes) remove_node(node);
}

void delaunay_mgr::purge(const purge_options& options) {
  if (drop_outside_tets() == 0) rebuild_node_elements();
  for (node_id node = options.first_node; node < node_count(); ++node)
    if (!is_attached(node) && !is_free_node(node)) remove_node(node);
  if (options.compact_tets) compact_elements();
  if (options.compact_nodes) {
    compact_nodes();
    // The index holds node ids, which compaction may change. A search without a start tetrahedron
    // finds nothing until the index is filled again.
    locator.index().clear();
  }
}

void delaunay_mgr::rebuild_point_locator() {
  const id_list nodes = nodes_of_live_tets();
  box = nodes.empty() ? bounding_box{{}, {}} : node_box(points(), nodes);
  locator.reset(box.low, box.high, nodes);
}

id_list delaunay_mgr::nodes_of_live_tets() const {
  // `used.insert` is true at the first sight of a node: tetrahedra {1, 4, 3, 6} and {1, 3, 4, 0}
  // give 1, 4, 3, 6, 0.
  bit_vector used;
  id_list nodes;
  for (element_id t = 0; t < element_count(); ++t)
    if (is_live(t))
      for (node_id node : element(t))
        if (used.insert(node)) nodes.push_back(node);
  return nodes;
}

// ---- The size field

bool delaunay_mgr::load_background_mesh(std::span<const tet> tets, std::span<const tag_type> tet_tags) {
  // Loaded into a local first, so that a failure keeps the present background mesh.
  auto loaded = background_mesh::load(points(), sizes(), tets, tet_tags, &own_walker_);
  if (!loaded) return false;
  background_ = std::move(loaded);
  return true;
}

}  // namespace quor::brickwork
