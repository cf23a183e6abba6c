#include "hexdom/wall_quad_builder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/quality.hpp"
#include "mesh/element_sets.hpp"
#include "mesh/node_keys.hpp"

namespace quor::brickwork {
namespace {

constexpr unsigned most_star_trials = 6;
constexpr double regular_quality = 1;
constexpr unsigned pyramid_base = 4, pyramid_apex = 4;

element star_element(const face& f, node_id centre) {
  return is_triangle(f) ? tet_record(f[2], f[1], f[0], centre) : pyramid_record(f[0], f[1], f[2], f[3], centre);
}

double star_quality(point_span points, const face& f, const vec3& centre) {
  return is_triangle(f) ? quality_t4_apex(points, reversed(as_triangle(f)), centre)
                        : quality_p5_apex(points, f, centre);
}

/// A point barely off the quadrangle that sees all four of its corners from inside, however it is warped.
vec3 point_beside(point_span points, const face& quad) {
  constexpr double relative_offset = 1e-10;
  constexpr unsigned most_nudges = 11;
  const auto offset_along = [](const vec3& normal) {
    return normalised(normal) * (relative_offset * std::sqrt(norm(normal)));
  };
  const vec3 offset = offset_along(face_normal(points, quad));
  const vec3 first = midpoint(points[quad[0]], points[quad[2]]) + offset;
  const vec3 second = midpoint(points[quad[1]], points[quad[3]]) + offset;
  vec3 point = quality_p5_apex(points, quad, second) > quality_p5_apex(points, quad, first) ? second : first;

  for (unsigned nudge = 0; nudge < most_nudges && quality_p5_apex(points, quad, point) < negligible_quality; ++nudge) {
    const triangle hiding = std::ranges::max(std::array{corner_triangle(quad, 0), corner_triangle(quad, 1),
                                                        corner_triangle(quad, 2), corner_triangle(quad, 3)},
                                             {}, [&](const triangle& t) { return quality_t4_apex(points, t, point); });
    point += offset_along(triangle_normal(points, hiding));
  }
  return point;
}

}  // namespace

bool wall_quad_builder::enforce_wall_quad(wall_side& side, id_span excluded, std::vector<element>& elements,
                                          std::optional<trial_node<mixed_mesh>>& centre) {
  if (side.shell.empty() || !mesh_.same_color(side.shell) || !collect_cavity(side)) return false;
  if (side.shell.size() == 2) {
    auto merged = merge_into_pyramid(side);
    if (!merged) merged = merge_into_wedge(side);
    if (merged) {
      elements.push_back(*merged);
      return true;
    }
  }

  const auto point = place_star_centre(side, excluded);
  if (!point) return false;
  double size_sum = 0;
  for (node_id node : side.quad) size_sum += mesh_.size(node);
  centre.emplace(mesh_, *point, size_sum / 4);
  for (const cavity_face& f : cavity_) elements.push_back(star_element(f.nodes, centre->id()));
  return true;
}

// ---- Two elements into one

bool wall_quad_builder::is_good_enough(const element& merged, bool leans_on_hard_nodes) const {
  return shape_quality(mesh_.points(), merged) > (leans_on_hard_nodes ? limits_.good_quality : limits_.least_quality);
}

std::optional<element> wall_quad_builder::merge_into_pyramid(const wall_side& side) const {
  if (count_element_kinds(mesh_, side.shell).tets != 2) return std::nullopt;
  const auto shared = mesh_.adjacency().conforming_face_toward(side.shell[0], side.shell[1]);
  if (!shared) return std::nullopt;
  const face between = element_face(mesh_.element(side.shell[0]), *shared);
  const id_span nodes = nodes_of(between);
  const auto apex = std::ranges::find_if(nodes, [&](node_id node) { return !has_node(side.quad, node); });
  if (apex == nodes.end()) return std::nullopt;

  // The base starts at the end of the diagonal that the first tetrahedron's own corner of the wall follows.
  const node_id own_corner = mesh_.element(side.shell[0])[*shared];
  const unsigned from_first = *node_index(side.quad, side.diagonal[0]);
  const unsigned start = side.quad[(from_first + 1) % 4] == own_corner ? from_first : (from_first + 2) % 4;
  const element pyramid = star_element(starting_at(side.quad, start), *apex);
  if (!is_good_enough(pyramid, mesh_.hard_input.is_hard_node(*apex))) return std::nullopt;
  return pyramid;
}

/// A tetrahedron on a pyramid makes a wedge with two new quadrangles, so the other must be a missing wall as well.
std::optional<element> wall_quad_builder::merge_into_wedge(const wall_side& side) const {
  if (count_element_kinds(mesh_, side.shell) != shape_counts{.tets = 1, .pyramids = 1}) return std::nullopt;
  const bool tet_first = shape_of(mesh_.element(side.shell[0])) == shape::T4;
  const element_id tet_id = side.shell[tet_first ? 0 : 1], pyramid_id = side.shell[tet_first ? 1 : 0];
  const auto tet_face = mesh_.adjacency().conforming_face_toward(tet_id, pyramid_id);
  const auto k = mesh_.adjacency().conforming_face_toward(pyramid_id, tet_id);
  if (!tet_face || !k || *k == pyramid_base) return std::nullopt;

  const element &t = mesh_.element(tet_id), &p = mesh_.element(pyramid_id);
  const auto base = [&](unsigned step) { return p[(*k + step) % 4]; };
  const element wedge = wedge_record(base(2), p[pyramid_apex], base(3), base(1), t[*tet_face], base(0));
  const bool wall_is_face_2 = compare_quads(element_face(wedge, 2), side.quad) == 1;
  if (!wall_is_face_2 && compare_quads(element_face(wedge, 4), side.quad) != 1) return std::nullopt;

  const hard_entities<face>& hard = mesh_.hard_input;
  const face other = element_face(wedge, wall_is_face_2 ? 4 : 2);
  const bool other_is_bare = mesh_.neighbour(pyramid_id, (*k + (wall_is_face_2 ? 1 : 3)) % 4) == no_id &&
                             mesh_.neighbour(tet_id, *node_index(t, base(wall_is_face_2 ? 0 : 1))) == no_id;
  if (!other_is_bare || !hard.is_hard_face(other) || hard.is_hard_edge({other[0], other[2]}) ||
      hard.is_hard_edge({other[1], other[3]}))
    return std::nullopt;
  if (!is_good_enough(wedge, hard.count_hard_nodes(nodes_of(wedge)) >= 4)) return std::nullopt;
  return wedge;
}

// ---- A star in a cavity

/// False unless the outer faces at the diagonal are the two halves of the quadrangle and no wall lies inside. The
/// faces are walked bucket by bucket and along each chain, which orders the cavity, and with it the star's elements
/// and which of equally bad faces the shell grows across.
bool wall_quad_builder::collect_cavity(const wall_side& side) {
  constexpr unsigned stride = mixed_mesh::max_faces;
  // The table keeps its 32 buckets however large the shell grows.
  constexpr std::size_t expected_faces = 16;
  const auto face_at = [&](id_type code) {
    return element_face(mesh_.element(side.shell[code / stride]), code % stride);
  };
  faces_.reset(expected_faces);
  for (id_type i = 0; i < side.shell.size(); ++i)
    for (unsigned k = 0, n = face_count(mesh_.element(side.shell[i])); k < n; ++k)
      faces_.insert(node_tuple_hash(face_at(i * stride + k)), i * stride + k);

  const unsigned corner = *node_index(side.quad, side.diagonal[0]);
  const auto is_half = [&](const face& f, unsigned c) {
    return compare_tri_or_quad(f, face_part(side.quad, c % 4)) == 1;
  };
  unsigned halves = 0;
  cavity_.clear();
  for (std::uint32_t bucket = 0; bucket < faces_.bucket_count(); ++bucket)
    for (auto at = faces_.first(bucket); at != open_hash_table::chain_end; at = faces_.next(at)) {
      const id_type code = faces_.value(at);
      const face nodes = face_at(code);
      // Two elements of the shell on one side of a face, or three on one face, make no cavity.
      std::optional<open_hash_table::position> twin;
      for (auto later = faces_.next(at); later != open_hash_table::chain_end; later = faces_.next(later)) {
        const int order = compare_tri_or_quad(nodes, face_at(faces_.value(later)));
        if (order == 0) continue;
        if (order > 0 || twin) return false;
        twin = later;
      }
      if (twin) {
        faces_.erase(*twin);
        if (mesh_.hard_input.is_hard_face(nodes)) return false;
      } else if (!face_edge_index(nodes, side.diagonal)) {
        cavity_.push_back({nodes, mesh_.neighbour(side.shell[code / stride], code % stride)});
      } else {
        if (!is_half(nodes, corner) && !is_half(nodes, corner + 2)) return false;
        ++halves;
      }
    }
  cavity_.push_back({side.quad, no_id});
  return halves == 2;
}

bool wall_quad_builder::swallows_hard_entity(id_span shell) const {
  const auto on_surface = [&](auto&& holds) {
    return std::ranges::any_of(cavity_, [&](const cavity_face& f) { return holds(f.nodes); });
  };
  for (element_id e : shell) {
    for (node_id node : nodes_of(mesh_.element(e)))
      if (mesh_.hard_input.is_hard_node(node) && !on_surface([&](const face& f) { return has_node(f, node); }))
        return true;
    for (const edge& ends : edges_of(mesh_.element(e)))
      if (mesh_.hard_input.is_hard_edge(ends) &&
          !on_surface([&](const face& f) { return face_edge_index(f, ends).has_value(); }))
        return true;
  }
  return false;
}

bool wall_quad_builder::grow_across(const cavity_face& worst, wall_side& side, id_span excluded) {
  if (!may_grow_ || worst.beyond == no_id || contains(excluded, worst.beyond)) return false;
  side.shell.push_back(worst.beyond);
  return mesh_.same_color(side.shell) && collect_cavity(side) && !swallows_hard_entity(side.shell);
}

vec3 wall_quad_builder::centre_of_cavity() {
  triangles_.clear();
  for (const cavity_face& f : cavity_)
    for (unsigned corner = 0; corner < (is_triangle(f.nodes) ? 1 : 4); ++corner)
      triangles_.push_back(corner_triangle(f.nodes, corner));
  vec3 point = point_beside(mesh_.points(), cavity_.back().nodes);
  constexpr unsigned centring_runs = 2;
  for (unsigned run = 0; run < centring_runs; ++run)
    point = centring_.optimise_node_position(mesh_.points(), triangles_, point).position;
  return point;
}

/// Grows the shell across the face of the worst element until the star is good. Failing that, the best star will do
/// that has no hard node but the wall's, since smoothing can still improve it.
std::optional<vec3> wall_quad_builder::place_star_centre(wall_side& side, id_span excluded) {
  double best_quality = limits_.least_quality;
  std::optional<vec3> best_point;
  std::size_t best_shell_size = 0;
  id_list nodes;
  for (unsigned trial = 0; trial < most_star_trials; ++trial) {
    const vec3 point = centre_of_cavity();
    const auto quality_on = [&](const cavity_face& f) { return star_quality(mesh_.points(), f.nodes, point); };
    const cavity_face worst = std::ranges::min(std::span(cavity_).first(cavity_.size() - 1), {}, quality_on);
    const double quality = std::min(quality_on(worst), quality_on(cavity_.back()));
    if (quality > limits_.good_quality) return point;

    nodes_of_elements(mesh_, side.shell, nodes);
    if (quality > best_quality && mesh_.hard_input.count_hard_nodes(nodes) == 4) {
      best_quality = quality;
      best_point = point;
      best_shell_size = side.shell.size();
    }
    // Only the pyramid on the wall can be at fault when every other element is regular; a larger cavity cannot help.
    if (quality_on(worst) == regular_quality || !grow_across(worst, side, excluded)) break;
  }
  side.shell.resize(best_shell_size);
  return best_point && collect_cavity(side) ? best_point : std::nullopt;
}

}  // namespace quor::brickwork
