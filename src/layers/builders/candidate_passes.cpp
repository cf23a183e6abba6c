/*
 * Narrows a pool of candidates for one top of an element, in two ways: some passes drop those that
 * break a rule of the working front, others multiply weights by a factor, and a factor of 0 drops
 * the candidate as well. The passes share one pool and change it in place, so what one drops is
 * not measured by the next. Nodes given as arguments must already exist, because their positions
 * are read from the kernel; a candidate brings its own position and size, since a proposed one has
 * no node yet.
 */
#include "layers/builders/candidate_passes.hpp"

#include <algorithm>
#include <array>

#include "layers/candidate_checks.hpp"

namespace quor::brickwork {
namespace {

// Fixed, unlike the other shape exponents, so the layer weight does not soften it: a flatness of
// 0.9 gives about 0.66.
constexpr double flatness_exponent = 4;

/// Whether the path from `from` over `between` to `to` is nearly straight.
bool lies_between(const vec3& from, const vec3& between, const vec3& to) {
  const vec3 first = between - from, second = to - between;
  const double along = dot(first, second);
  // Comparing squares saves the roots but loses the sign, so `along > 0` must rule out a path that
  // doubles back. From (0,0,0) over (1,0,0), a path to (2,0.05,0) passes with 0.9925 < 1; one to
  // (2,0.2,0) fails with 1.03.
  return along > 0 &&
         squared_norm(first) * squared_norm(second) * (angle_tolerance_cos * angle_tolerance_cos) < along * along;
}

bool is_node_of(const face& f, const candidate_point& x) { return !x.is_proposed() && has_node(f, x.node); }

}  // namespace

// ---- Edges

void candidate_passes::quad_diagonal_exclusion_pass(node_id a) {
  pool_.drop_nodes_if([&](node_id x) { return site_.working_front.find_diagonal_face({a, x}).has_value(); });
}

bool candidate_passes::is_screened(node_id a, id_span near_nodes, const candidate_point& x) const {
  const point_span points = site_.kernel.points();
  return std::ranges::any_of(near_nodes, [&](node_id near) {
    // `a` may be in the list: its first step has no length, so `along` is 0 and it screens
    // nothing.
    return near != x.node && lies_between(points[a], points[near], x.point.position);
  });
}

void candidate_passes::clearance_pass(node_id a, id_span near_nodes) {
  pool_.drop_if([&](const candidate_point& x) { return !x.is_proposed() && is_screened(a, near_nodes, x); });
}

void candidate_passes::clearance_test(node_id a, id_span near_nodes) {
  pool_.drop_if([&](const candidate_point& x) { return is_screened(a, near_nodes, x); });
}

void candidate_passes::metric_distance_pass(node_id a) {
  pool_.reweigh([&](const candidate_point& x) {
    const double fit =
        folded_length(metric_length_ratio(point(a), x.point.position, site_.kernel.size(a), x.point.size));
    return site_.power(fit, 1 - site_.layer_weight);
  });
}

void candidate_passes::edge_weight_pass(node_id a) {
  // A proposed position has no id to look up, so it stays neutral at 1.
  pool_.reweigh([&](const candidate_point& x) { return x.is_proposed() ? 1 : base_.edge_weight({a, x.node}); });
}

/// 0 up to the angle tolerance, 1 at a right angle.
double candidate_passes::rise_factor(double sine) const {
  // Stretches the sines above the tolerance to the range 0 to 1: 0.55 becomes about 0.5. A
  // negative sine, from behind the face, ends as 0 and drops the candidate.
  const double rise = (sine - angle_tolerance_sin) * (1 / (1 - angle_tolerance_sin));
  return rise > 0 ? site_.power(rise, 2 * site_.layer_weight) : 0;
}

void candidate_passes::cone_pass(const vec3& apex, const facing& f) {
  pool_.reweigh([&](const candidate_point& x) {
    // A node of the face lies in its plane and would get 0, yet an element may rest against that
    // face, so it is exempt.
    return is_node_of(f.nodes, x) ? 1 : rise_factor(dot(normalised(x.point.position - apex), f.normal));
  });
}

void candidate_passes::side_cone_passes(unsigned corner) {
  // Side i of a quadrangle starts at corner i, but in a triangle it lies opposite corner i. Corner
  // 0 thus touches sides 0 and 3 of a quadrangle, and sides 1 and 2 of a triangle.
  const unsigned first_side = is_triangle(base_.nodes()) ? base_.next(corner) : corner;
  for (unsigned side : {first_side, base_.previous(corner)})
    if (const auto& beside = base_.side_face(side)) cone_pass(point(base_[corner]), *beside);
}

void candidate_passes::base_cone_pass(unsigned corner) { cone_pass(point(base_[corner]), base_.own_facing()); }

// ---- Diagonals

void candidate_passes::face_diagonal_pass(node_id a) {
  pool_.drop_nodes_if([&](node_id x) {
    // A side of front triangles alone is allowed here, whereas `body_diagonal_pass` rejects any
    // edge of the front.
    return site_.mesh.hard_input.is_hard_edge({a, x}) || site_.working_front.side_of_quad({a, x});
  });
}

void candidate_passes::body_diagonal_pass(node_id a) {
  pool_.drop_nodes_if([&](node_id x) {
    return site_.mesh.hard_input.is_hard_edge({a, x}) || site_.working_front.has_edge({a, x});
  });
}

void candidate_passes::diagonal_member_pass(node_id a, node_id b) {
  const candidate_checks checks(site_.working_front, site_.mesh.hard_input);
  pool_.drop_nodes_if([&](node_id x) { return !checks.diagonal_allows_node({a, x}, b); });
}

// ---- Faces

void candidate_passes::quad_member_pass(const edge& diagonal) {
  // The diagonal does not depend on x, so one lookup serves the pool. If a quadrangle is found,
  // proposed positions go too, as they cannot be among its corners.
  if (const auto quad = site_.working_front.find_diagonal_face(diagonal))
    pool_.drop_if([&](const candidate_point& x) { return !is_node_of(site_.working_front[*quad], x); });
}

void candidate_passes::close_quad_pass(const triangle& others) {
  const face_registry& front = site_.working_front;
  const auto owner = front.find_diagonal_face({others[0], others[2]});
  // Compares optionals: two empty ones are equal, so x stays when neither diagonal is taken, and
  // goes when just one is.
  pool_.drop_if([&](const candidate_point& x) { return front.find_diagonal_face({others[1], x.node}) != owner; });
}

void candidate_passes::flatness_pass(const triangle& others) {
  pool_.reweigh([&](const candidate_point& x) {
    const double flatness = quad_flatness(point(others[0]), point(others[1]), point(others[2]), x.point.position);
    return quality_factor(flatness, flatness_exponent);
  });
}

void candidate_passes::quad_quality_pass(const triangle& others) {
  pool_.reweigh([&](const candidate_point& x) {
    const double quality = quad_quality_3d(point(others[0]), point(others[1]), point(others[2]), x.point.position);
    return quality_factor(quality, 2 * site_.layer_weight);
  });
}

void candidate_passes::flatness_and_quad_quality_pass(const triangle& others) {
  pool_.reweigh_in_turn([&](const candidate_point& x) {
    const quad_measures quad = measure_quad_3d(point(others[0]), point(others[1]), point(others[2]), x.point.position);
    // The factors stay separate, because multiplying them together first could round differently
    // from two passes.
    return std::array{quality_factor(quad.flatness, flatness_exponent),
                      quality_factor(quad.quality, 2 * site_.layer_weight)};
  });
}

void candidate_passes::quad_face_weight_pass(const triangle& others) {
  pool_.reweigh([&](const candidate_point& x) {
    return x.is_proposed() ? 1 : base_.face_weight({others[0], others[1], others[2], x.node});
  });
}

void candidate_passes::face_penalty_pass(const facing& reference, const edge& side) {
  const vec3 &a = point(side[0]), &b = point(side[1]);
  // From the reference face's own normal, not its unit one: the two round differently.
  const vec3 upright_normal = normalised(cross(face_normal(site_.kernel.points(), reference.nodes), b - a));
  // Swapping the ends of `side` reverses both normals and leaves the sine as it was. For a side
  // along +x and a reference normal +z, the upright normal is +y; a triangle leaning at 45 degrees
  // has the sine 0.707 and a rise of about 0.67.
  pool_.reweigh([&](const candidate_point& x) {
    // Written as 1.0 because both returns of the lambda must have the same type.
    if (is_node_of(reference.nodes, x)) return 1.0;
    return rise_factor(dot(normalised(triangle_normal(b, a, x.point.position)), upright_normal));
  });
}

void candidate_passes::triangle_quality_pass(const edge& others) {
  pool_.reweigh([&](const candidate_point& x) {
    return quality_factor(quality_t3(point(others[0]), point(others[1]), x.point.position), 2 * site_.layer_weight);
  });
}

void candidate_passes::tri_face_weight_pass(const edge& others) {
  pool_.reweigh([&](const candidate_point& x) {
    // x comes last, so the order of `others` alone must orient the face into the element.
    return x.is_proposed() ? 1 : base_.face_weight(triangle_face(others[0], others[1], x.node));
  });
}

}  // namespace quor::brickwork
