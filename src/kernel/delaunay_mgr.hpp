#pragma once

#include <memory>
#include <span>
#include <vector>

#include "core/bit_vector.hpp"
#include "core/mersenne_twister.hpp"
#include "core/run_context.hpp"
#include "geometry/primitives.hpp"
#include "kernel/background_mesh.hpp"
#include "kernel/insertion_cavity.hpp"
#include "kernel/point_locator.hpp"
#include "kernel/segment_walker.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

/// Whether inserted nodes enter the point locator's index.
enum class index_nodes : bool { no, yes };

struct purge_options {
  node_id first_node = no_id;  ///< The unused nodes from this one on are freed.
  bool compact_tets = false;
  bool compact_nodes = false;  ///< This empties the point locator's index.
};

/// A tetrahedral mesh that takes new nodes by Delaunay insertion, with the size field that it is to follow.
class delaunay_mgr : public tet_mesh {
public:
  /// A tetrahedron joins a cavity when the node is in its circumsphere, the squared radius widened by this share.
  static constexpr double circumsphere_tolerance = 1e-11;

  /// Drops the mesh and all that the kernel holds, and starts the random numbers afresh.
  void clear();

  /// Makes room for so many nodes and tetrahedra in all, in the store and the locator. False when memory runs out.
  [[nodiscard]] bool reserve(id_type nodes, id_type tets);

  // ---- Insertion of nodes that are in the store and have no tetrahedron yet

  /// False, with the mesh unchanged, when the node lies outside the mesh, in a frozen tetrahedron, on another node or
  /// on a guarded entity, or when no valid cavity is found. The node is not indexed.
  bool insert_node(node_id node);

  /// The same from given seeds, which on success are replaced by the new tetrahedra, while `replaced` gets the old.
  bool insert_node_in_cavity(node_id node, id_list& seeds, std::vector<tet>& replaced,
                             double tolerance = circumsphere_tolerance);

  /// Inserts the nodes in order, one step of progress each, and appends those that fail to `rejected`. When the run
  /// stops, the remaining nodes are neither inserted nor rejected.
  void insert_node_list(id_span nodes, index_nodes index, id_list& rejected, const run_context& context);

  /// Shuffles all but the shortest lists, then inserts and indexes the nodes.
  void insert_nodes_shuffled(id_list& nodes, id_list& rejected, const run_context& context);

  // ---- Removal of nodes that have no tetrahedron

  /// Takes the node out of the locator's index and frees it. Never allocates.
  void remove_node(node_id node);
  void remove_nodes(id_span nodes);

  /// Drops the tetrahedra outside the domain, and then what `options` asks for.
  void purge(const purge_options& options);

  /// Indexes the nodes of the live tetrahedra and no others; `box` becomes their box.
  void rebuild_point_locator();
  /// The nodes of the live tetrahedra, each once, in the order in which the tetrahedra first name them, which is the
  /// order in which the locator takes them.
  id_list nodes_of_live_tets() const;

  // ---- The size field

  /// Makes a copy of these tetrahedra, with the present points and sizes of their nodes, the background mesh. False
  /// when they are not a valid mesh. Without `tet_tags` they all belong to the domain.
  bool load_background_mesh(std::span<const tet> tets, std::span<const tag_type> tet_tags = {});
  bool has_background() const { return background_ != nullptr; }

  /// The walker of the background mesh, which falls back on that of this mesh; the latter if there is no background.
  segment_walker& walker() { return background_ ? background_->walker() : own_walker_; }

  // ---- State that the steps of the mesher set or share

  cavity_guard cavity_mode = cavity_guard::none;
  /// The tetrahedra that insertion must leave alone; null for none.
  const bit_vector* frozen_tets = nullptr;
  bool is_frozen(element_id t) const { return frozen_tets && frozen_tets->test(t); }
  /// The enclosing cube and its corner nodes, numbered like those of a hexahedron.
  bounding_box box{{}, {}};
  id_list box_corners;
  point_locator locator{*this};
  mersenne_twister random;

private:
  insertion_cavity cavity_{*this};
  id_list new_tets_;
  mersenne_twister locate_random_;
  segment_walker own_walker_{locator, {.no_walk = true}};
  std::unique_ptr<background_mesh> background_;
};

}  // namespace quor::brickwork
