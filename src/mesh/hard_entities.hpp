#pragma once

#include <span>

#include "core/bit_vector.hpp"
#include "mesh/node_keys.hpp"

namespace quor::brickwork {

/// Whether an edge or a face that is given again, the other way round, is noted as opposite.
enum class track_opposites : bool { no, yes };

/// The nodes, edges and faces that a mesh must keep. `Face` is `triangle` or `face`.
/// Queries ignore direction and orientation, and reject most candidates by their nodes alone.
template <class Face>
class hard_entities {
public:
  using face_type = Face;

  bool is_hard_node(node_id node) const { return node_bits_.test(node); }
  bool is_hard_edge(const edge& e) const { return all_hard(e) && edges_.contains(e); }
  bool is_hard_face(const Face& f) const { return all_hard(nodes_of(f)) && faces_.contains(f); }
  /// Whether the pair is a diagonal of a hard quadrangle.
  bool is_hard_diagonal(const edge& e) const { return all_hard(e) && diagonals_.contains(e); }

  bool all_hard(id_span nodes) const {
    for (node_id node : nodes)
      if (!is_hard_node(node)) return false;
    return true;
  }

  unsigned count_hard_nodes(id_span nodes) const {
    unsigned count = 0;
    for (node_id node : nodes) count += is_hard_node(node) ? 1U : 0U;
    return count;
  }

  /// 1 for a hard face as it was given, -1 for its reverse, 0 for a wall that was given from both sides.
  std::optional<int> hard_face_orientation(const Face& f) const;

  const bit_vector& node_bits() const { return node_bits_; }
  id_type hard_node_count() const { return node_count_; }
  const edge_set& edges() const { return edges_; }
  /// The edges that `add_hard_edge` was given in both directions. The sides of faces never count.
  const edge_set& opposite_edges() const { return opposite_edges_; }
  const node_key_set<Face>& faces() const { return faces_; }
  /// The faces that were given in both orientations: the two-sided walls.
  const node_key_set<Face>& opposite_faces() const { return opposite_faces_; }

  /// Replaces the content.
  void build(id_span nodes, std::span<const edge> edges, std::span<const Face> faces, track_opposites track);

  /// Tells whether the node is new.
  bool add_hard_node(node_id node);
  /// Adds the edge and its nodes; of an edge from a node to itself, only the node. Tells whether an edge set grew.
  bool add_hard_edge(const edge& e, track_opposites track = track_opposites::no);
  bool add_hard_edge_unmarked(const edge& e, track_opposites track = track_opposites::no);
  /// Adds the face, its sides and its nodes; of a face that repeats a node, only the sides and the nodes.
  /// Tells whether a face set grew.
  bool add_hard_face(const Face& f, track_opposites track = track_opposites::no);
  /// Adds the face alone, unless it repeats a node.
  bool add_hard_face_unmarked(const Face& f, track_opposites track = track_opposites::no);
  /// Gives the number of entries that the two face sets gained.
  id_type add_hard_faces(std::span<const Face> faces, track_opposites track = track_opposites::no);
  void merge(const hard_entities& other);

  /// Takes the edge out of both edge sets and tells whether it was hard. Its nodes stay.
  bool erase_hard_edge(const edge& e);
  /// Takes the face out of both face sets and tells whether it was hard. Its sides and nodes stay.
  bool erase_hard_face(const Face& f);

  void clear();
  void clear_hard_nodes();
  void clear_hard_edges();
  void clear_hard_faces();

private:
  bool insert_face(const Face& f, track_opposites track);

  bit_vector node_bits_;
  id_type node_count_ = 0;
  edge_set edges_, opposite_edges_;
  node_key_set<Face> faces_, opposite_faces_;
  edge_map<unsigned> diagonals_;  ///< How many hard quadrangles have the diagonal.
};

extern template class hard_entities<triangle>;
extern template class hard_entities<face>;

}  // namespace quor::brickwork
