/*
 * Stores faces in slots numbered by id, with hash tables that lead from a face, an edge or a
 * diagonal back to them. Adding a face fills its slot before its nodes, sides and diagonals are
 * registered; removal undoes these and marks the slot last, because the side chains are found from
 * the stored face. Edge queries walk a chain of side codes, where division by 4 gives the face id.
 * Compaction renumbers the slots and rebuilds the tables, so ids kept by callers become stale.
 */
#include "mesh/face_registry.hpp"

#include "geometry/angles.hpp"

namespace quor::brickwork {

id_list face_registry::used_nodes() const {
  id_list nodes;
  // `nodes_` is indexed by node id and keeps entries for nodes no longer in use, so the count
  // decides.
  for (node_id node = 0; node < nodes_.size(); ++node)
    if (nodes_[node].uses > 0) nodes.push_back(node);
  return nodes;
}

bool face_registry::side_of_quad(const edge& e) const {
  for (side_code side = first_side(e); side != no_id; side = next_sides_[side])
    if (!is_triangle(faces_[side / 4])) return true;
  return false;
}

void face_registry::faces_of_edge(const edge& e, id_list& faces) const {
  for (side_code side = first_side(e); side != no_id; side = next_sides_[side]) faces.push_back(side / 4);
}

static_vector<face_across, 4> face_registry::best_face_across_edges(point_span points, const face& f) const {
  static_vector<face_across, 4> across;
  for (unsigned side = 0; side < node_count(f); ++side) across.push_back(best_face_across(points, f, side));
  return across;
}

face_across face_registry::best_face_across(point_span points, const face& f, unsigned side) const {
  face_across best;
  bool best_is_consistent = false;
  for (side_code code = first_side(face_side(f, side)); code != no_id; code = next_sides_[code]) {
    const face& other = faces_[code / 4];
    if (compare_tri_or_quad(f, other) != 0) continue;
    const auto [angle, consistent] = dihedral_angle(points, f, side, other);
    // The two sides of a wall lie at one angle, and rounding must not choose between them.
    if (!consistent && ids_.contains(reversed(other))) continue;
    if (angle < best.angle || (angle == best.angle && !best_is_consistent)) {
      // An inconsistent face lowers the angle but leaves the id alone. After consistent face 5 at
      // 1.2 and an inconsistent one at 0.9, the result is id 5 with angle 0.9; a consistent face 7
      // at 0.9 would then replace the id.
      best = {consistent ? code / 4 : best.id, angle};
      best_is_consistent = consistent;
    }
  }
  return best;
}

face_registry::addition face_registry::add_face(const face& f) {
  // The free id is only looked at here and popped once the insertion succeeds, so a duplicate face
  // does not use it up.
  const face_id id = free_ids_.empty() ? id_count() : free_ids_.back();
  if (const auto [entry, inserted] = ids_.insert({f, id}); !inserted) return {entry->value, false};

  if (free_ids_.empty()) {
    faces_.push_back(f);
    next_sides_.resize(4 * faces_.size());
  } else {
    faces_[id] = f;
    free_ids_.pop_back();
  }
  register_face_nodes(faces_[id]);
  register_face_sides(id);
  return {id, true};
}

id_type face_registry::add_faces(const face_registry& other) {
  // Counting by the change in size leaves out faces that were already present.
  const id_type before = size();
  for (face_id id = 0; id < other.id_count(); ++id)
    if (other.is_live(id)) add_face(other[id]);
  return size() - before;
}

void face_registry::add_common_faces(const face_registry& source, const face_registry& filter) {
  for (face_id id = 0; id < source.id_count(); ++id)
    if (source.is_live(id) && filter.find_face(source[id])) add_face(source[id]);
}

void face_registry::assign_faces(std::span<const face> faces) {
  clear_faces();
  faces_.reserve(faces.size());
  ids_.reserve(faces.size());
  for (const face& f : faces) add_face(f);
}

bool face_registry::remove_face(face f) {
  const auto id = find_face(f);
  if (!id) return false;
  free_ids_.push_back(*id);
  ids_.erase(f);
  unregister_face_sides(*id);
  for (node_id node : nodes_of(f))
    if (--nodes_[node].uses == 0) nodes_[node] = {};
  // This mark makes the slot dead for `is_live` and `compact`. It has to follow
  // `unregister_face_sides`, which still reads the first node.
  faces_[*id][0] = no_id;
  return true;
}

// The face is taken by value because a reference into the registry would start with `no_id` after
// the first removal, and its reverse would no longer name the twin.
unsigned face_registry::remove_face_and_twin(face f) {
  const id_type before = size();
  remove_face(f);
  remove_face(reversed(f));
  return before - size();
}

id_type face_registry::remove_faces(const face_registry& other) {
  const id_type before = size();
  for (face_id id = 0; id < other.id_count(); ++id)
    if (other.is_live(id)) remove_face(other[id]);
  return before - size();
}

void face_registry::compact() {
  if (free_ids_.empty()) return;
  std::erase_if(faces_, [](const face& f) { return f[0] == no_id; });
  // `nodes_` is kept, since renumbering changes neither uses nor partners. `next_sides_` can keep
  // old links too, because registering a side overwrites its entry.
  clear_indexes();
  for (face_id id = 0; id < id_count(); ++id) {
    ids_.insert({faces_[id], id});
    register_face_sides(id);
  }
}

void face_registry::clear_faces() {
  faces_.clear();
  nodes_.clear();
  clear_indexes();
}

void face_registry::clear_indexes() {
  free_ids_.clear();
  ids_.clear();
  first_sides_.clear();
  diagonals_.clear();
}

void face_registry::register_face_nodes(const face& f) {
  const unsigned count = node_count(f);
  for (unsigned k = 0; k < count; ++k) {
    if (f[k] >= nodes_.size()) nodes_.resize(f[k] + 1);
    node_entry& entry = nodes_[f[k]];
    ++entry.uses;
    // Both neighbours around the face are recorded. In quadrangle (5,6,7,8), node 5 notes 6 and 8
    // along its sides and 7 across the diagonal.
    entry.along_sides |= filter_of(f[(k + 1) % count]) | filter_of(f[(k + count - 1) % count]);
    if (count == 4) entry.across_diagonals |= filter_of(f[(k + 2) % 4]);
  }
}

void face_registry::register_face_sides(face_id id) {
  const face& f = faces_[id];
  for (unsigned k = 0; k < node_count(f); ++k) {
    const side_code side = 4 * id + k;
    // `link` points at the place that holds the next code, either the table's head or an entry of
    // `next_sides_`, so inserting at the front needs no special case. The walk ends because
    // `no_id` is above the side codes. Adding 9 to the chain 4, 12 makes 4 lead to 9 and 9 to 12.
    side_code* link = &first_sides_.insert({face_side(f, k), no_id}).entry->value;
    while (*link < side) link = &next_sides_[*link];
    next_sides_[side] = std::exchange(*link, side);
  }
  if (is_triangle(f)) return;
  diagonals_.insert({{f[0], f[2]}, id});
  diagonals_.insert({{f[1], f[3]}, id});
}

void face_registry::unregister_face_sides(face_id id) {
  const face& f = faces_[id];
  for (unsigned k = 0; k < node_count(f); ++k) {
    const side_code side = 4 * id + k;
    side_code& first = first_sides_.find(face_side(f, k))->value;
    // The side must be in the chain, as the walk has no check for its end.
    side_code* link = &first;
    while (*link != side) link = &next_sides_[*link];
    *link = next_sides_[side];
    // An emptied chain gives up its table entry, so edges without faces do not pile up.
    if (first == no_id) first_sides_.erase(face_side(f, k));
  }
  if (is_triangle(f)) return;
  // A reversed twin has the same two diagonals. If it is still live it takes over their entries,
  // or `find_diagonal_face` would miss it.
  const auto* twin = ids_.find(reversed(f));
  for (const edge& diagonal : {edge{f[0], f[2]}, edge{f[1], f[3]}}) {
    diagonals_.erase(diagonal);
    if (twin != nullptr) diagonals_.insert({diagonal, twin->value});
  }
}

}  // namespace quor::brickwork
