/*
 * Records what lies across each face of a mixed mesh, keeping a split row beside the mesh store
 * for elements with quadrangles whose halves are linked separately. The linking operations find
 * the faces that hold the given triangles, check both sides, and then write each direction through
 * `set_neighbour`. That method puts corners 0 and 1 in the store and corners 2 and 3 in the split
 * row, and the queries recombine them by code. An element without a row reads as having only whole
 * faces.
 */
#include "mesh/face_adjacency.hpp"

#include <algorithm>

namespace quor::brickwork {
namespace {

bool are_twins(const face_match& a, const face_match& b) { return compare_tri_or_quad(a.nodes, b.nodes) < 0; }

bool is_corner(const std::optional<face_match>& match) { return match && match->part != whole_face; }

}  // namespace

void face_adjacency::set_conforming_mode(bool conforming) {
  conforming_mode_ = conforming;
  // With the rows gone, each face reads as whole and its store neighbour stands for all of it. A
  // high neighbour still recorded here would be lost.
  if (conforming) release_storage(splits_);
}

void face_adjacency::renumber(id_span new_ids) {
  splits_.resize(std::min(splits_.size(), new_ids.size()));
  compact_values(splits_, new_ids);
  // The rows follow their elements, but the ids held inside them need mapping too. Neighbours in
  // the store are not touched here.
  for (split_row& row : splits_) renumber_ids(row.high_neighbours, new_ids);
}

void face_adjacency::clear() {
  release_storage(splits_);
  conforming_mode_ = false;
}

// ---- Queries

std::optional<unsigned> face_adjacency::conforming_face_toward(element_id e, element_id other) const {
  for (unsigned f = 0, n = face_count(mesh_.element(e)); f < n; ++f)
    if (neighbour(e, f) == other && is_conforming(e, f)) return f;
  return std::nullopt;
}

bool face_adjacency::is_linked(element_id e, unsigned f) const {
  const face_link link = neighbours(e, f);
  // The optional is tested for presence, so a match on face 0 counts. An element that meets `e`
  // only through a split face does not.
  const auto faces_back = [&](element_id other) { return other != no_id && conforming_face_toward(other, e); };
  return !link.is_split() || (faces_back(link.first) && faces_back(link.second));
}

std::array<triangle, 2> face_adjacency::split_quad_by_code(element_id e, unsigned f) const {
  const face nodes = element_face(mesh_.element(e), f);
  if (is_triangle(nodes)) return {as_triangle(nodes), as_triangle(nodes)};
  // Code c gives corners c and c + 2. For code 3 the second is 5, which `corner_triangle` has to
  // wrap.
  const unsigned corner = is_conforming(e, f) ? 0 : code(e, f);
  return {corner_triangle(nodes, corner), corner_triangle(nodes, corner + 2)};
}

void face_adjacency::neighbours_of_elements(id_span ids, id_list& found) const {
  // `ids` must not view `found`, which is emptied before `ids` is read.
  found.clear();
  for (element_id e : ids)
    for (unsigned f = 0; f < mixed_traits::max_faces; ++f) {
      const face_link link = neighbours(e, f);
      if (link.first != no_id) found.push_back(link.first);
      if (link.second != no_id && link.second != link.first) found.push_back(link.second);
    }
  sort_unique(found);
}

void face_adjacency::collect_face_neighbours(id_span ids, id_list& found) const {
  neighbours_of_elements(ids, found);
  append(found, ids);
  sort_unique(found);
}

std::optional<face_adjacency::face_pair> face_adjacency::match_face_pair(element_id e, element_id other,
                                                                         const triangle& t) const {
  const auto own = match_element_face(mesh_.element(e), t, 1), facing = match_element_face(mesh_.element(other), t, -1);
  if (!own || !facing) return std::nullopt;
  return face_pair{*own, *facing};
}

// ---- Linking

void face_adjacency::set_conforming(element_id e, unsigned f, element_id other) {
  mesh_.set_neighbour(e, f, other);
  // No row has to be made, since a missing one already reads as whole. An old high neighbour may
  // stay in the row, as only a split code makes it readable.
  if (e < splits_.size()) splits_[e].codes[f] = whole_face;
}

void face_adjacency::set_neighbour(element_id e, unsigned f, corner_code part, element_id other) {
  if (part == whole_face) return set_conforming(e, f, other);
  if (e >= splits_.size()) splits_.resize(std::size_t{e} + 1);
  split_row& row = splits_[e];
  // Until now the store's id covered both halves, so it is copied for the half that is not being
  // set. If the old neighbour is 7, linking corner 0 to 9 leaves 9 in the store and 7 as high
  // neighbour; linking corner 2 to 9 leaves 7 in the store and 9 high.
  if (row.codes[f] == whole_face) row.high_neighbours[f] = neighbour(e, f);
  row.codes[f] = part;
  if (part < 2)
    mesh_.set_neighbour(e, f, other);
  else
    row.high_neighbours[f] = other;
}

void face_adjacency::reset_element(element_id e) {
  for (unsigned f = 0; f < mixed_traits::max_faces; ++f) set_conforming(e, f, no_id);
}

bool face_adjacency::link_across(element_id e, const triangle& t, element_id other) {
  const auto faces = match_face_pair(e, other, t);
  if (!faces) return false;
  // The whole faces are compared, not just the parts on `t`, so two matching quadrangles get one
  // whole link although `t` covers half of them. When a triangle meets a quadrangle, its own part
  // is `whole_face` and only the quadrangle records a corner.
  const bool whole = are_twins(faces->own, faces->other);
  if (!whole && conforming_mode_) return false;
  set_neighbour(e, faces->own.local_face, whole ? whole_face : faces->own.part, other);
  set_neighbour(other, faces->other.local_face, whole ? whole_face : faces->other.part, e);
  return true;
}

bool face_adjacency::link_triangles_to_quad(element_id e1, element_id e2, const triangle& t1, const triangle& t2,
                                            element_id quad_element) {
  const auto own1 = match_element_face(mesh_.element(e1), t1, 1), own2 = match_element_face(mesh_.element(e2), t2, 1);
  if (!own1 || !own2) return false;
  // Both triangles lie on one quadrangle here, which may match a whole face of the other element
  // and then needs no split.
  if (e1 == e2 && own1->local_face == own2->local_face)
    return link_split_quad(e1, own1->local_face, t1, quad_element, t2, quad_element);
  return link_halves({e1, *own1, t1, quad_element}, {e2, *own2, t2, quad_element});
}

bool face_adjacency::link_split_quad(element_id e, unsigned f, const triangle& t1, element_id a, const triangle& t2,
                                     element_id b) {
  const auto own1 = match_element_face(mesh_.element(e), t1, 1), own2 = match_element_face(mesh_.element(e), t2, 1);
  if (!own1 || !own2 || own1->local_face != f || own2->local_face != f) return false;
  // Without this case an outer face would be recorded as split, with two empty halves.
  if (a == no_id && b == no_id) {
    set_conforming(e, f, no_id);
    return true;
  }
  // One element behind both halves does not prove a whole link: it may hold them as two triangles.
  // Only reversed whole faces are linked as one.
  if (a == b)
    if (const auto faces = match_face_pair(e, a, t1); faces && are_twins(faces->own, faces->other))
      return link_across(e, t1, a);
  return link_halves({e, *own1, t1, a}, {e, *own2, t2, b});
}

bool face_adjacency::link_halves(const half_link& first, const half_link& second) {
  const std::array halves{first, second};
  std::array<std::optional<face_match>, 2> facing;
  // This pass only checks. Both halves must pass before the first write, or a failure on the
  // second would leave the first linked.
  for (unsigned i = 0; i < 2; ++i) {
    if (halves[i].other != no_id) {
      facing[i] = match_element_face(mesh_.element(halves[i].other), halves[i].nodes, -1);
      if (!facing[i]) return false;
    }
    if (conforming_mode_ && (is_corner(halves[i].own) || is_corner(facing[i]))) return false;
  }
  // The half written last gives the face its code. For corners 0 and 2, the first write puts its
  // element in the store under code 0; the second fills the high neighbour and changes the code to
  // 2.
  for (unsigned i = 0; i < 2; ++i) {
    const half_link& half = halves[i];
    set_neighbour(half.owner, half.own.local_face, half.own.part, half.other);
    if (facing[i]) set_neighbour(half.other, facing[i]->local_face, facing[i]->part, half.owner);
  }
  return true;
}

}  // namespace quor::brickwork
