#include "kernel/segment_walker.hpp"

#include <algorithm>

#include "geometry/predicates.hpp"
#include "kernel/size_interpolation.hpp"

namespace quor::brickwork {
namespace {

double end_size_length(const sized_point& from, const sized_point& to) {
  return metric_length_ratio(from.position, to.position, from.size, to.size);
}

/// The metric length of a chain of points.
class metric_path {
public:
  explicit metric_path(const sized_point& start) : last_(start) {}

  double length() const { return length_; }

  void append(const sized_point& next) {
    length_ += end_size_length(last_, next);
    last_ = next;
  }

private:
  sized_point last_;
  double length_ = 0;
};

/// Where a walk along a segment stands.
struct walk_position {
  vec3 point;
  element_id tet;
  unsigned entry_face = tet_mesh::max_faces;
};

struct face_crossing {
  unsigned face;
  vec3 point;
  std::optional<double> size;
};

/// The face through which the rest of the segment leaves the tetrahedron. There is none when it does so at once.
std::optional<face_crossing> find_crossing(const tet_mesh& mesh, const walk_position& at, const vec3& start,
                                           const vec3& end, const vec3& end_weights, unsigned last_face) {
  // A face that has the end well on its inner side is not worth the costly test.
  constexpr double well_inside = 1e-9;
  const std::array<double, 4> end_weight{end_weights.x, end_weights.y, end_weights.z,
                                         1 - (end_weights.x + end_weights.y + end_weights.z)};
  const auto progress = [&](const vec3& p) { return dot(p - start, end - start); };

  for (unsigned step = 1; step <= 4; ++step) {
    const unsigned k = (last_face + step) % 4;
    if (k == at.entry_face || end_weight[k] > well_inside) continue;
    const triangle side = element_face(mesh.element(at.tet), k);
    const auto hit = segment_triangle_hit(mesh.points(), side, at.point, end, relative_tolerance(location_tolerance));
    if (hit.hit && hit.within && hit.t > location_tolerance && progress(hit.point) > progress(at.point))
      return face_crossing{k, hit.point, interpolate_size_on_triangle(mesh.sizes(), side, hit.u, hit.v)};
  }
  return std::nullopt;
}

}  // namespace

// ---- Sizes at points

bool segment_walker::knows_node(node_id node) const { return locator_.mesh().is_attached(node); }

element_id segment_walker::tet_at_node(node_id node, const vec3& position) {
  if (knows_node(node) && locator_.mesh().point(node) == position) return locator_.mesh().node_element(node);
  return locator_.locate_point(position, locate_random_).value_or(no_id);
}

std::optional<double> segment_walker::size_at_point(const vec3& p, element_id& hint) {
  const tet_mesh& mesh = locator_.mesh();
  const auto weights = [&] { return tet_local_coords(mesh.points(), mesh.element(hint), p); };

  hint = locator_.locate_point(p, locate_random_, {.start = hint}).value_or(no_id);
  if (hint == no_id) return std::nullopt;
  if (!mesh.is_inside(hint)) {
    // Only a point on the surface of this tetrahedron may belong to the domain as well.
    const location place = locate_in_unit_tet(weights(), -location_tolerance);
    if (place == location::inside || place == location::undefined) return std::nullopt;
    hint = locator_.locate_point_tagged(p, locate_random_, {.start = hint, .retry = true}).value_or(no_id);
    if (hint == no_id) return std::nullopt;
  }
  // The sum runs over nodes 1, 2 and 0, in this order, which decides its rounding.
  const auto [a, b, c, d] = mesh.element(hint);
  const vec3 w = weights();
  return interpolate_size_on_tet(mesh.sizes(), {b, c, a, d}, {w.y, w.z, w.x});
}

std::optional<double> segment_walker::size_at_point_chain(const vec3& p, element_id& hint) {
  if (const auto size = size_at_point(p, hint)) return size;
  hint = no_id;
  return options_.fallback ? options_.fallback->size_at_point_chain(p) : std::nullopt;
}

// ---- Lengths of segments

std::optional<double> segment_walker::segment_metric_length(const vec3& p, const vec3& q, double limit) {
  element_id p_tet = no_id, q_tet = no_id;
  const auto p_size = size_at_point_chain(p, p_tet);
  if (!p_size) return std::nullopt;
  auto q_size = size_at_point(q, q_tet);

  const sized_point from{p, *p_size};
  if (p_tet != no_id && q_size) {
    if (no_walk() || p_tet == q_tet) return end_size_length(from, {q, *q_size});
    if (const auto length = walk_segment(from, p_tet, {q, *q_size}, limit)) return length;
  }

  q_tet = p_tet;
  if (!q_size) q_size = size_at_point_chain(q, q_tet);
  if (!q_size) return std::nullopt;
  const sized_point to{q, *q_size};
  return sample_segment(from, p_tet, to, limit).value_or(end_size_length(from, to));
}

std::optional<double> segment_walker::walked_length(const sized_point& from, element_id& from_tet,
                                                    const sized_point& to) {
  if (no_walk()) return end_size_length(from, to);
  if (from_tet == no_id) from_tet = locator_.locate_point(from.position, locate_random_).value_or(no_id);
  if (from_tet != no_id)
    if (const auto length = walk_segment(from, from_tet, to, no_limit)) return length;
  return sample_segment(from, from_tet, to, no_limit);
}

std::optional<double> segment_walker::walk_segment(const sized_point& from, element_id start, const sized_point& to,
                                                   double limit) {
  // A walk that is stuck on a node or an edge moves on by this share of the segment, and finds its tetrahedron anew.
  constexpr double nudge = 1e-10;
  constexpr unsigned nudges_at_start = 2, nudges_after_step = 5;

  const tet_mesh& mesh = locator_.mesh();
  if (squared_distance(from.position, to.position) == 0) return 0.0;
  if (!mesh.is_inside(start)) return std::nullopt;

  metric_path path(from);
  walk_position at{from.position, start};
  for (unsigned nudges_left = nudges_at_start;;) {
    const unsigned last_face = walk_random_.next() % 4;
    const vec3 end_weights = tet_local_coords(mesh.points(), mesh.element(at.tet), to.position);
    if (locate_in_unit_tet(end_weights, location_tolerance) == location::inside) break;

    const auto crossing = find_crossing(mesh, at, from.position, to.position, end_weights, last_face);
    if (crossing && crossing->size) {
      path.append({crossing->point, *crossing->size});
      if (path.length() >= limit) {
        // A sum that lands on the limit exactly is not beyond it yet, so it still takes the straight step to `to`.
        if (!(path.length() > limit)) path.append(to);
        return path.length();
      }
      const element_id next = mesh.neighbour(at.tet, crossing->face);
      if (next == no_id || !mesh.is_inside(next)) return std::nullopt;
      at = {crossing->point, next, mesh.neighbour_slot(next, at.tet)};
      nudges_left = nudges_after_step;
      continue;
    }

    if (nudges_left-- == 0) return std::nullopt;
    const vec3 nudged = at.point + nudge * (to.position - from.position);
    const auto found = locator_.locate_point(nudged, walk_random_, {.start = at.tet});
    if (!found) return std::nullopt;
    at = {nudged, *found};
  }
  path.append(to);
  return path.length();
}

std::optional<double> segment_walker::sample_segment(const sized_point& from, element_id hint, const sized_point& to,
                                                     double limit) {
  // Two samples to the size, but not without end under a size that is absurdly small.
  constexpr double most_sizes = 10'000;
  const double estimate = end_size_length(from, to);
  const unsigned pieces = estimate >= 2 ? 2 * static_cast<unsigned>(std::min(estimate, most_sizes)) : 2;

  metric_path path(from);
  for (unsigned i = 1; i <= pieces && !(path.length() > limit); ++i) {
    const vec3 sample =
        i == pieces ? to.position : from.position + (static_cast<double>(i) / pieces) * (to.position - from.position);
    const auto size = size_at_point_chain(sample, hint);
    if (!size) return std::nullopt;
    path.append({sample, *size});
  }
  return path.length();
}

}  // namespace quor::brickwork
