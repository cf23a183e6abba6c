#include "kernel/point_locator.hpp"

#include <limits>

#include "geometry/primitives.hpp"

namespace quor::brickwork {
namespace {

/// Tells which faces of a tetrahedron have a point on their outer side.
class face_test {
public:
  face_test(point_span points, const tet& t, const vec3& p, double tolerance)
      : arms_{points[t[0]] - p, points[t[1]] - p, points[t[2]] - p, points[t[3]] - p},
        volume6_(tet_volume6(points, t)),
        margin_(tolerance * volume6_) {}

  bool degenerate() const { return !(volume6_ > 0 && volume6_ < std::numeric_limits<double>::infinity()); }

  bool is_exit(unsigned k) const {
    const local_list& f = table_of(shape::T4).faces[k];
    return det3(arms_[f[0]], arms_[f[1]], arms_[f[2]]) > margin_;
  }

  /// Tries the faces in turn, `last` last.
  std::optional<unsigned> find_exit_face(unsigned last) const {
    for (unsigned step = 1; step <= 4; ++step)
      if (const unsigned k = (last + step) % 4; is_exit(k)) return k;
    return std::nullopt;
  }

private:
  std::array<vec3, 4> arms_;
  double volume6_, margin_;
};

enum class walk_end { found, left_mesh, lost };

/// Moves `at` towards `p`. The first face tried is random, so that the walk does not keep to a cycle.
walk_end walk_to_point(const tet_mesh& mesh, const vec3& p, element_id& at, mersenne_twister& random) {
  for (id_type steps_left = mesh.element_count(); steps_left > 0; --steps_left) {
    const tet_mesh::neighbour_row across = mesh.neighbours(at);
    mesh.prefetch_neighbours(at);
    const face_test test(mesh.points(), mesh.element(at), p, location_tolerance);
    const unsigned last = random.next() % 4;
    if (test.degenerate()) return walk_end::lost;
    const std::optional<unsigned> exit = test.find_exit_face(last);
    if (!exit) return walk_end::found;

    // At the boundary, the walk goes on through the second or else the third face after the exit face, if that is an
    // exit with a neighbour. The face right after it is not tried.
    at = across[*exit];
    for (unsigned step : {2U, 3U})
      if (const unsigned k = (*exit + step) % 4; at == no_id && test.is_exit(k)) at = across[k];
    if (at == no_id) return walk_end::left_mesh;
  }
  return walk_end::lost;
}

}  // namespace

bool tet_holds_point(point_span points, const tet& t, const vec3& p, double tolerance) {
  const face_test test(points, t, p, tolerance);
  return !test.degenerate() && !test.find_exit_face(0) && is_finite(p);
}

std::optional<element_id> locate_point_brute_force(point_span points, std::span<const tet> tets, const vec3& p,
                                                   double tolerance) {
  for (element_id t = 0; t < count_of(tets); ++t)
    if (tet_holds_point(points, tets[t], p, tolerance)) return t;
  return std::nullopt;
}

point_locator::point_locator(const tet_mesh& mesh) : mesh_(mesh), index_(mesh.points()) {}

void point_locator::reset(const vec3& low, const vec3& high, id_span nodes) {
  index_.reset_box(low, high);
  for (node_id node : nodes) index_.insert(node);
}

std::optional<element_id> point_locator::locate_point(const vec3& p, mersenne_twister& random, locate_options options) {
  return locate(p, random, options, false);
}

std::optional<element_id> point_locator::locate_point_tagged(const vec3& p, mersenne_twister& random,
                                                             locate_options options) {
  return locate(p, random, options, true);
}

std::optional<element_id> point_locator::locate(const vec3& p, mersenne_twister& random, locate_options options,
                                                bool tagged) {
  // No comparison would put such a point outside any tetrahedron.
  if (!is_finite(p)) return std::nullopt;

  element_id at = options.start;
  const auto walk = [&] {
    const walk_end end = walk_to_point(mesh_, p, at, random);
    return end == walk_end::found && tagged && !mesh_.is_inside(at) ? walk_end::left_mesh : end;
  };

  if (at == no_id) {
    const auto near = index_.nearest_node(p, mesh_.node_elements());
    if (!near) return std::nullopt;
    at = mesh_.node_element(*near);
  }
  walk_end end = walk();

  if (end == walk_end::left_mesh && options.retry) {
    const auto nearest = index_.exact_nearest_node(p, mesh_.node_elements());
    if (!nearest) return std::nullopt;
    tet_ball_hashed(mesh_, *nearest, ball_, ball_walk_);
    for (std::size_t i = 0; i < ball_.size() && end == walk_end::left_mesh; ++i) {
      at = ball_[i];
      end = walk();
    }
  }
  if (end != walk_end::found) return std::nullopt;
  return at;
}

}  // namespace quor::brickwork
