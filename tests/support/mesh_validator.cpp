/*
 * Judges a mesh by its nodes alone. The faces of all elements go into one set, faces seen from
 * opposite sides cancel, and what remains is the outer boundary, from which volume and promised
 * faces are checked. Elements are tested before that, since the volume reads points by node id.
 * For a store, the result is then held against the store's own links.
 */
#include "support/mesh_validator.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "geometry/quality.hpp"

namespace quor::brickwork {
namespace {

using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

// Relative to the promised volume: a promise of 27 allows an error of 2.7e-8.
constexpr double volume_tolerance = 1e-9;

template <class Record>
std::string text_of(const Record& record) {
  return testing::PrintToString(id_list(record.begin(), record.begin() + node_count(record)));
}

// Gives a face one spelling per side. Rotation keeps the turning direction, so (5, 2, 9) and (9,
// 5, 2) both become (2, 9, 5), while the same triangle from the other side becomes (2, 5, 9).
face from_lowest_node(face f) {
  const auto end = f.begin() + node_count(f);
  std::rotate(f.begin(), std::min_element(f.begin(), end), end);
  return f;
}

face twin_of(const face& f) { return from_lowest_node(reversed(f)); }
face half_of(const face& quad, unsigned corner) {
  return from_lowest_node(triangle_face(corner_triangle(quad, corner)));
}

struct face_census {
  std::set<face> outer;
  std::optional<face> doubled;  ///< A face with two elements on one side.
  std::optional<face> halved;   ///< A quadrangle that is met by halves.

  // A second insertion of the same spelling means the same side of the same face, hence two
  // elements that overlap there.
  void add(const face& f) {
    if (!outer.insert(f).second) doubled = f;
  }
  void cancel_twins() {
    // The search needs a copy: if it looked in the shrinking set, the second face of a pair would
    // no longer find its twin.
    const std::set<face> all = outer;
    std::erase_if(outer, [&](const face& f) { return all.contains(twin_of(f)); });
  }
};

/// Cuts each unmatched quadrangle of which a half is met by an unmatched triangle, or by half of another quadrangle.
void cut_half_met_quads(face_census& census) {
  // The loop below changes `census.outer`, so every quadrangle is judged against this fixed state,
  // whatever the order.
  const std::set<face> unmatched = census.outer;
  std::set<face> triangles;
  // A quadrangle offers all four of its possible halves, because its cut is not yet known. A
  // triangle is inserted four times, which a set ignores.
  for (const face& f : unmatched)
    for (unsigned corner = 0; corner < 4; ++corner) triangles.insert(is_triangle(f) ? f : half_of(f, corner));

  for (const face& f : unmatched) {
    if (is_triangle(f)) continue;
    // With a tetrahedron on all four nodes, both diagonals may seem to be met. Whole triangles tell which one is.
    const auto support = [&](unsigned diagonal) {
      unsigned sum = 0;
      for (const face& half : {twin_of(half_of(f, diagonal)), twin_of(half_of(f, diagonal + 2))})
        sum += unmatched.contains(half) ? 3 : triangles.contains(half);
      return sum;
    };
    const unsigned diagonal = support(1) > support(0) ? 1 : 0;
    // Nothing meets either half, so this is a true outer quadrangle and stays whole.
    if (support(diagonal) == 0) continue;
    census.halved = f;
    census.outer.erase(f);
    // Both halves are added even if only one is met. The other then remains as an outer triangle.
    census.add(half_of(f, diagonal));
    census.add(half_of(f, diagonal + 2));
  }
}

face_census take_census(std::span<const element> elements) {
  face_census census;
  for (const element& e : elements)
    for (const face& f : faces_of(e)) census.add(from_lowest_node(f));
  census.cancel_twins();
  cut_half_met_quads(census);
  // The second pass cancels the new halves against the triangles, or halves, that they meet.
  census.cancel_twins();
  return census;
}

AssertionResult are_positive(point_span points, std::span<const element> elements) {
  for (const element& e : elements) {
    // The ids must be checked first, as quality and volume both index `points`.
    if (std::ranges::max(nodes_of(e)) >= points.size()) return AssertionFailure() << "no such node in " << text_of(e);
    // Written as a negated comparison so that a NaN fails as well.
    if (const double quality = shape_quality(points, e); !(quality > 0 && volume(points, e) > 0))
      return AssertionFailure() << "element " << text_of(e) << " has quality " << quality;
  }
  return AssertionSuccess();
}

// Compares in both directions: each promised face must be outer, and each outer face must be
// promised. Either orientation will do.
AssertionResult has_boundary(const std::set<face>& outer, std::span<const face> promised) {
  std::set<face> either_way;
  for (const face& f : promised) {
    if (!outer.contains(from_lowest_node(f)) && !outer.contains(twin_of(f)))
      return AssertionFailure() << "face " << text_of(f) << " is not on the boundary";
    either_way.insert({from_lowest_node(f), twin_of(f)});
  }
  for (const face& f : outer)
    if (!either_way.contains(f)) return AssertionFailure() << "face " << text_of(f) << " has nothing across it";
  return AssertionSuccess();
}

template <class Mesh>
bool is_bare(const Mesh& mesh, element_id across) {
  return across == no_id || !mesh.is_inside(across);
}

unsigned bare_parts(const tet_mesh& mesh, element_id t, unsigned k) { return is_bare(mesh, mesh.neighbour(t, k)); }

// A face adds at most 1. With one half bare the census holds one outer triangle, with both bare
// one whole quadrangle, so the counts agree either way.
unsigned bare_parts(const mixed_mesh& mesh, element_id e, unsigned k) {
  const face_link link = mesh.adjacency().neighbours(e, k);
  return is_bare(mesh, link.first) || is_bare(mesh, link.second);
}

template <class Mesh>
AssertionResult is_valid_store(const Mesh& mesh, const mesh_promise& promise) {
  if (const auto fault = mesh.find_inconsistency()) return AssertionFailure() << *fault;
  const std::vector<element> elements = inside_elements(mesh);
  if (AssertionResult valid = is_valid_mesh(mesh.points(), elements, promise); !valid) return valid;

  // Two faces that meet without being linked raise this count by 2 above the number of outer
  // faces.
  std::size_t unlinked = 0;
  for (element_id e = 0; e < mesh.element_count(); ++e)
    for (unsigned k = 0; mesh.is_inside(e) && k < face_count(mesh.element(e)); ++k) unlinked += bare_parts(mesh, e, k);
  if (const std::size_t outer = outer_faces_of(elements).size(); unlinked != outer)
    return AssertionFailure() << unlinked << " faces have no link, but " << outer << " are outer faces";
  return AssertionSuccess();
}

}  // namespace

std::vector<face> outer_faces_of(std::span<const element> elements) {
  const std::set<face> outer = take_census(elements).outer;
  return {outer.begin(), outer.end()};
}

// Sums signed tetrahedra from a common origin to a fan of triangles around each face's centroid,
// so a warped quadrangle needs no choice of diagonal. The terms are subtracted because the faces
// turn counter-clockwise seen from inside. No faces give 0.
double enclosed_volume(point_span points, std::span<const face> outer_faces) {
  double volume6 = 0;
  for (const face& f : outer_faces) {
    const vec3 origin = points[outer_faces.front()[0]], centre = centroid(points, nodes_of(f));
    for (const auto& [from, to] : sides_of(f)) volume6 -= tet_volume6(points[from], points[to], centre, origin);
  }
  return volume6 / 6;
}

std::vector<element> inside_elements(const tet_mesh& mesh) {
  std::vector<element> elements;
  for (element_id t = 0; t < mesh.element_count(); ++t)
    if (mesh.is_inside(t)) elements.push_back(tet_record(mesh.element(t)));
  return elements;
}

std::vector<element> inside_elements(const mixed_mesh& mesh) {
  std::vector<element> elements;
  for (element_id e = 0; e < mesh.element_count(); ++e)
    if (mesh.is_inside(e)) elements.push_back(mesh.element(e));
  return elements;
}

// Stops at the first failure. An absent volume or boundary is not checked, but overlapping
// elements fail under any promise.
AssertionResult is_valid_mesh(point_span points, std::span<const element> elements, const mesh_promise& promise) {
  if (AssertionResult positive = are_positive(points, elements); !positive) return positive;

  const face_census census = take_census(elements);
  if (census.doubled) return AssertionFailure() << "two elements lie on one side of " << text_of(*census.doubled);
  if (census.halved && promise.conformal)
    return AssertionFailure() << "quadrangle " << text_of(*census.halved) << " is met by halves";

  if (promise.volume) {
    const double found = enclosed_volume(points, std::vector(census.outer.begin(), census.outer.end()));
    if (!(std::abs(found - *promise.volume) <= volume_tolerance * *promise.volume))
      return AssertionFailure() << "the volume is " << found << ", not " << *promise.volume;
  }
  return promise.boundary ? has_boundary(census.outer, *promise.boundary) : AssertionSuccess();
}

AssertionResult is_valid_mesh(const tet_mesh& mesh, const mesh_promise& promise) {
  return is_valid_store(mesh, promise);
}

AssertionResult is_valid_mesh(const mixed_mesh& mesh, const mesh_promise& promise) {
  return is_valid_store(mesh, promise);
}

}  // namespace quor::brickwork
