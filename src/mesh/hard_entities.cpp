/*
 * Collects the nodes, edges and faces that a mesh must keep. A face passes its sides to
 * `add_hard_edge`, which in turn marks their nodes, while the `_unmarked` variants skip the levels
 * below. Queries test the node bits before any set, so an entity that was added unmarked is not
 * reported as hard until its nodes are marked. The diagonal counts follow `faces_`: `insert_face`
 * raises them and `erase_hard_face` lowers them, and the two must stay in balance.
 */
#include "mesh/hard_entities.hpp"

namespace quor::brickwork {
namespace {

bool repeats_a_node(id_span nodes) {
  for (std::size_t i = 1; i < nodes.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (nodes[i] == nodes[j]) return true;
  return false;
}

// A quadrangle 4, 7, 9, 12 gives 4-9 and 7-12; a triangle gives none.
static_vector<edge, 2> diagonals_of(id_span corners) {
  if (corners.size() == 3) return {};
  return {{corners[0], corners[2]}, {corners[1], corners[3]}};
}

}  // namespace

template <class Face>
std::optional<int> hard_entities<Face>::hard_face_orientation(const Face& f) const {
  const Face* stored = all_hard(nodes_of(f)) ? faces_.find(f) : nullptr;
  if (stored == nullptr) return std::nullopt;
  // A wall given from both sides has no preferred side, so this test must come before the
  // comparison with the stored copy.
  return opposite_faces_.contains(f) ? 0 : compare_tri_or_quad(f, *stored);
}

template <class Face>
void hard_entities<Face>::build(id_span nodes, std::span<const edge> edges, std::span<const Face> faces,
                                track_opposites track) {
  clear();
  // On a closed surface two faces share each side.
  edges_.reserve(faces.size() * std::tuple_size_v<Face> / 2 + edges.size());
  faces_.reserve(faces.size());
  for (node_id node : nodes) add_hard_node(node);
  for (const edge& e : edges) add_hard_edge(e, track);
  add_hard_faces(faces, track);
}

template <class Face>
bool hard_entities<Face>::add_hard_node(node_id node) {
  // A node that is already marked must not raise the count, which has to equal the number of set
  // bits.
  if (!node_bits_.insert(node)) return false;
  ++node_count_;
  return true;
}

template <class Face>
bool hard_entities<Face>::add_hard_edge(const edge& e, track_opposites track) {
  for (node_id node : e) add_hard_node(node);
  return add_hard_edge_unmarked(e, track);
}

template <class Face>
bool hard_entities<Face>::add_hard_edge_unmarked(const edge& e, track_opposites track) {
  if (e[0] == e[1]) return false;
  const auto [stored, inserted] = edges_.insert(e);
  // With tracking on, giving 3-7, 7-3 and 7-3 again returns true, true and false.
  return inserted || (track == track_opposites::yes && *stored != e && opposite_edges_.insert(e).inserted);
}

template <class Face>
bool hard_entities<Face>::add_hard_face(const Face& f, track_opposites track) {
  // Sides are added untracked: two neighbouring faces usually run along their common side in
  // opposite directions, which would otherwise enter it as an opposite edge.
  for (const edge& side : sides_of(f)) add_hard_edge(side);
  return add_hard_face_unmarked(f, track);
}

template <class Face>
bool hard_entities<Face>::add_hard_face_unmarked(const Face& f, track_opposites track) {
  return !repeats_a_node(nodes_of(f)) && insert_face(f, track);
}

template <class Face>
bool hard_entities<Face>::insert_face(const Face& f, track_opposites track) {
  const auto [stored, inserted] = faces_.insert(f);
  if (!inserted)
    return track == track_opposites::yes && compare_tri_or_quad(*stored, f) < 0 && opposite_faces_.insert(f).inserted;
  // Reached for the first copy of a face only. A new entry starts at 0 and becomes 1; a second
  // quadrangle on the same diagonal makes it 2.
  for (const edge& diagonal : diagonals_of(nodes_of(f))) ++diagonals_.insert({diagonal, 0}).entry->value;
  return true;
}

template <class Face>
id_type hard_entities<Face>::add_hard_faces(std::span<const Face> faces, track_opposites track) {
  id_type gained = 0;
  for (const Face& f : faces)
    if (add_hard_face(f, track)) ++gained;
  return gained;
}

template <class Face>
void hard_entities<Face>::merge(const hard_entities& other) {
  node_bits_ |= other.node_bits_;
  // Counted afresh because the two sets may overlap: nodes 1, 2 merged with 2, 3 make three, not
  // four.
  node_count_ = node_bits_.count();
  for (const edge& e : other.edges_) edges_.insert(e);
  for (const edge& e : other.opposite_edges_) opposite_edges_.insert(e);
  // Goes through `insert_face` so that diagonals are counted for newly gained faces alone; adding
  // up the two diagonal maps would count shared faces twice.
  for (const Face& f : other.faces_) insert_face(f, track_opposites::no);
  for (const Face& f : other.opposite_faces_) opposite_faces_.insert(f);
}

template <class Face>
bool hard_entities<Face>::erase_hard_edge(const edge& e) {
  opposite_edges_.erase(e);
  return edges_.erase(e);
}

template <class Face>
bool hard_entities<Face>::erase_hard_face(const Face& f) {
  // Without this test, a face that is not stored would lower counts that belong to others, or look
  // up a diagonal that has no entry.
  if (!faces_.contains(f)) return false;
  for (const edge& diagonal : diagonals_of(nodes_of(f)))
    if (--diagonals_.find(diagonal)->value == 0) diagonals_.erase(diagonal);
  opposite_faces_.erase(f);
  return faces_.erase(f);
}

template <class Face>
void hard_entities<Face>::clear() {
  clear_hard_nodes();
  clear_hard_edges();
  clear_hard_faces();
}

template <class Face>
void hard_entities<Face>::clear_hard_nodes() {
  node_bits_.clear();
  node_count_ = 0;
}

template <class Face>
void hard_entities<Face>::clear_hard_edges() {
  edges_.clear();
  opposite_edges_.clear();
}

// The diagonal counts go with the faces, but the sides stay in `edges_` and the nodes stay marked.
template <class Face>
void hard_entities<Face>::clear_hard_faces() {
  faces_.clear();
  opposite_faces_.clear();
  diagonals_.clear();
}

// The header declares these two as extern templates, so another face type needs its own line here.
template class hard_entities<triangle>;
template class hard_entities<face>;

}  // namespace quor::brickwork
