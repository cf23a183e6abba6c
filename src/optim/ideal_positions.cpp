#include "optim/ideal_positions.hpp"

#include <cmath>
#include <initializer_list>

#include "geometry/metric_length.hpp"
#include "geometry/primitives.hpp"
#include "geometry/surface_quality.hpp"

namespace quor::brickwork {
namespace {

constexpr double triangle_height_per_side = 0.8660254037844386;      // sqrt(3) / 2
constexpr double tet_height_per_perimeter = 0.2721655269759087;      // sqrt(2 / 3) / 3
constexpr double pyramid_height_per_perimeter = 0.1767766952966369;  // sqrt(2) / 8

/// The part of `v` at right angles to `axis`, as a unit vector.
vec3 unit_across(const vec3& v, const vec3& axis) { return normalised(squared_norm(axis) * v - dot(axis, v) * axis); }

/// Builds regular faces and solids that have one node, the one being placed, as their last corner.
class corner_builder {
public:
  corner_builder(const placement_field& nodes, node_id placed) : nodes_(nodes), placed_(placed) {}

  vec3 tet_apex(const triangle& base) const {
    const double perimeter = length(base[0], base[1]) + length(base[1], base[2]) + length(base[2], base[0]);
    const double height = blended(perimeter, {base[0], base[1], base[2]}) * tet_height_per_perimeter;
    return triangle_centroid(nodes_.points, base) + normalised(triangle_normal(nodes_.points, base)) * height;
  }

  vec3 pyramid_apex(const face& base) const {
    const auto [a, b, c, d] = base;
    const double perimeter = length(a, b) + length(b, c) + length(c, d) + length(d, a);
    const double height = blended(perimeter, {a, b, c, d}) * pyramid_height_per_perimeter;
    return centroid(nodes_.points, nodes_of(base)) + normalised(face_normal(nodes_.points, base)) * height;
  }

  /// The corner that makes a face equilateral or square, in the plane that the face has now.
  vec3 face_corner(const face& f) const {
    const unsigned j = *node_index(f, placed_);
    if (is_triangle(f)) return triangle_corner_point(f[(j + 1) % 3], f[(j + 2) % 3]);
    return quad_corner_point(f[(j + 1) % 4], f[(j + 2) % 4], f[(j + 3) % 4]);
  }

private:
  vec3 triangle_corner_point(node_id b, node_id c) const {
    const vec3 side = at(c) - at(b);
    const double height = blended(2 * norm(side), {b, c}) / 2 * triangle_height_per_side;
    return midpoint(at(b), at(c)) + unit_across(at(placed_) - at(c), side) * height;
  }

  /// The mean of the corners of the squares on the two far sides.
  vec3 quad_corner_point(node_id b, node_id opposite, node_id c) const {
    const vec3 to_b = at(b) - at(opposite), to_c = at(c) - at(opposite);
    return midpoint(at(b) + unit_across(to_c, to_b) * blended(norm(to_b), {b}),
                    at(c) + unit_across(to_b, to_c) * blended(norm(to_c), {c}));
  }

  /// Blends a sum of lengths with the sum of those that the sizes ask for between the placed node and `ends`.
  double blended(double geometric, std::initializer_list<node_id> ends) const {
    if (nodes_.exponent >= 1) return geometric;
    double wanted = 0;
    for (node_id end : ends) wanted += log_mean_size(nodes_.sizes[end], nodes_.sizes[placed_]);
    return wanted * std::pow(geometric / wanted, nodes_.exponent);
  }

  const vec3& at(node_id node) const { return nodes_.points[node]; }
  double length(node_id a, node_id b) const { return distance(at(a), at(b)); }

  const placement_field& nodes_;
  node_id placed_;
};

}  // namespace

vec3 ideal_node_position(const placement_field& nodes, const tet& t, unsigned k) {
  return corner_builder(nodes, t[k]).tet_apex(element_face(t, k));
}

vec3 ideal_node_position(const placement_field& nodes, const element& e, unsigned k) {
  const shape kind = shape_of(e);
  if (kind == shape::T4) return ideal_node_position(nodes, as_tet(e), k);
  const corner_builder builder(nodes, e[k]);
  if (kind == shape::P5 && k == 4) return builder.pyramid_apex(element_face(e, 4));

  // The worse a face, the more its wish counts. A pyramid's base counts as much as its two triangles together.
  const double quad_weight = kind == shape::P5 ? 2 : 1;
  vec3 sum;
  double total_weight = 0;
  for (local_index i : node_faces(e, k)) {
    const face f = element_face(e, i);
    const double weight =
        is_triangle(f) ? 1 / quality_t3(nodes.points, as_triangle(f)) : quad_weight / quad_quality_3d(nodes.points, f);
    sum += weight * builder.face_corner(f);
    total_weight += weight;
  }
  return sum / total_weight;
}

vec3 planar_target_h8(point_span points, const element& hex, unsigned k) {
  struct plane {
    vec3 origin, u, v;
  };
  const shape_table& table = table_of(shape::H8);
  const auto plane_of = [&](unsigned i) {
    const local_list& f = table.faces[table.node_faces[k][i]];
    const auto corner = static_cast<unsigned>(std::ranges::find(f, k) - f.begin());
    const auto after = [&](unsigned places) { return points[hex[f[(corner + places) % 4]]]; };
    return plane{after(2), after(1) - after(2), after(3) - after(2)};
  };
  const plane first = plane_of(0), second = plane_of(1), third = plane_of(2);

  // A point of the third plane, origin + alpha u + beta v, lies on another where alpha x + beta y = z.
  const auto equation = [&](const plane& other) {
    const vec3 normal = cross(other.u, other.v);
    return vec3{dot(normal, third.u), dot(normal, third.v), dot(normal, other.origin - third.origin)};
  };
  const vec3 a = equation(first), b = equation(second);
  const double determinant = a.x * b.y - a.y * b.x;
  if (determinant == 0) return third.origin;
  return third.origin + (a.z * b.y - a.y * b.z) / determinant * third.u +
         (a.x * b.z - a.z * b.x) / determinant * third.v;
}

}  // namespace quor::brickwork
