#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/bit_vector.hpp"
#include "core/stamp_array.hpp"
#include "mesh/node_keys.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

/// Which hard entities of the input a cavity may not swallow.
enum class cavity_guard : std::uint8_t { none, hard_faces, hard_faces_and_edges };

/// The tetrahedra that give way to a new node, which is then joined to the faces around them (Bowyer and Watson).
/// Call `grow`, `shrink` and `fill` in turn; the store's stamps tell the members meanwhile. Only `fill` changes the
/// mesh.
class insertion_cavity {
public:
  explicit insertion_cavity(tet_mesh& mesh) : mesh_(mesh) {}

  id_span tets() const { return tets_; }

  /// Spreads from the seeds over the tetrahedra that are not `frozen` (which may be null) and whose circumsphere,
  /// its squared radius widened by the share `tolerance`, holds the node.
  void grow(node_id node, id_span seeds, const bit_vector* frozen, double tolerance);

  /// Gives up tetrahedra until the rest is a ball that is star-shaped from the node and has no node or guarded entity
  /// inside. False when that cannot be had.
  bool shrink(cavity_guard guard);

  /// Replaces the cavity; the new tetrahedra take over its ids first. False, with the mesh unchanged, when they do not
  /// fit together.
  bool fill(id_list& new_tets);

private:
  /// A face of a member that will be joined to the node.
  struct wall {
    element_id owner;
    element_id across;
    triangle nodes;  ///< As the owner lists them.
    double quality;  ///< Of the tetrahedron that the node makes with it.
  };

  struct wall_side {
    std::uint64_t ends;  ///< Its first node in the upper half, its second in the lower.
    id_type opposite;    ///< The side that runs the other way.
  };

  /// What keeps the cavity from being filled lies in the members that hold these nodes: an edge, a node or none.
  using defect = static_vector<node_id, 2>;

  static constexpr std::uint32_t member_state = 0, rejected_state = 1;

  bool is_member(element_id t) const { return mesh_.stamps().is_marked(t, member_state); }
  tet joined_to(const triangle& base) const { return {node_, base[0], base[1], base[2]}; }

  void add_wall(element_id owner, unsigned k);
  void guard_hard_faces();
  bool drop_hidden_tets();
  void update_walls();
  std::optional<defect> find_inner_hard_edge();
  std::optional<defect> find_topology_defect();
  bool has_pinched_edge();
  std::optional<element_id> pick_tet(const defect& nodes) const;
  bool pair_new_faces();

  tet_mesh& mesh_;
  node_id node_ = no_id;
  id_list tets_;
  std::vector<wall> walls_;
  triangle_set inner_hard_faces_;  ///< These are walls of both their tetrahedra from the start.

  id_list stack_;
  stamp_array wall_nodes_;
  edge_set edges_;
  std::vector<wall_side> sides_;  ///< Three for each wall.
  id_list side_slots_;
  id_list used_slots_;  ///< The slots of `side_slots_` that hold a side.
};

}  // namespace quor::brickwork
