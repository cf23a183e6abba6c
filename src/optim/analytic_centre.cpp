#include "optim/analytic_centre.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/primitives.hpp"

namespace quor::brickwork {
namespace {

constexpr unsigned scan_steps = 6;
constexpr double step_precision = 0.05;  ///< Of the longest step allowed.
constexpr double finest_step = 1e-12;
constexpr double outside_penalty = 1e12;

struct sample {
  double at = 0, value = 0;
};

/// Halves the bracket round a minimum until it is no wider than `precision`, or the function is flat on it.
template <class Function>
double minimise_on_interval(const Function& f, double from, double to, double precision) {
  if (!(to > from)) return from;
  const auto between = [&](const sample& p, const sample& q) {
    const double at = (p.at + q.at) / 2;
    return sample{at, f(at)};
  };
  sample a{from, f(from)}, b{to, f(to)}, m = between(a, b);
  do {
    if (!(m.value < a.value && m.value < b.value)) {
      (a.value <= b.value ? b : a) = m;
      m = between(a, b);
    } else if (const sample left = between(a, m); left.value < m.value) {
      b = m;
      m = left;
    } else if (const sample right = between(m, b); right.value < m.value) {
      a = m;
      m = right;
    } else {
      a = left;
      b = right;
    }
  } while ((m.value != a.value || m.value != b.value) && b.at - a.at > precision);

  if (a.value < m.value && a.value < b.value) return a.at;
  if (b.value < m.value && b.value < a.value) return b.at;
  return m.at;
}

}  // namespace

centred_point analytic_centre::optimise_node_position(point_span points, std::span<const triangle> triangles,
                                                      const vec3& start) {
  const vec3 centre = set_face_planes(points, triangles);
  if (!(spread_ > 0)) return {start, -DBL_MAX};

  vec3 x = start - centre;
  descent way;
  double first_inside = 0;
  for (std::size_t iteration = 0; iteration <= planes_.size(); ++iteration) {
    way = descent_at(x);
    const double length2 = squared_norm(way.direction);
    if (first_inside == 0 && way.smallest > 0 && way.smallest < DBL_MAX) first_inside = length2;
    const double step = best_step(x, way);
    x += step * way.direction;
    if (step * step * length2 <= first_inside * tolerance_ * tolerance_) break;
  }
  return {x + centre, way.smallest};
}

vec3 analytic_centre::set_face_planes(point_span points, std::span<const triangle> triangles) {
  const auto corner_sum = [&](const triangle& t) { return points[t[0]] + points[t[1]] + points[t[2]]; };
  const double count = static_cast<double>(triangles.size());
  vec3 centre;
  for (const triangle& t : triangles) centre += corner_sum(t);
  centre /= 3 * count;

  spread_ = 0;
  planes_.clear();
  for (const triangle& t : triangles) {
    spread_ += squared_distance(centre, corner_sum(t) / 3);
    const vec3 normal = triangle_normal(points, t);
    const double norm2 = squared_norm(normal);
    planes_.push_back({normal, dot(normal, centre - points[t[0]]), norm2, norm2 > 0 ? 1 / norm2 : 0});
  }
  spread_ *= 1 / count;
  return centre;
}

/// Inside, down the gradient of the barrier; outside, along the normal of the plane violated most.
analytic_centre::descent analytic_centre::descent_at(const vec3& x) const {
  descent way{{}, DBL_MAX};
  for (const plane& p : planes_) {
    const double height = p(x);
    const double distance2 = height * std::abs(height) * p.inverse_norm2;
    way.smallest = std::min(way.smallest, distance2);
    if (height > 0 && way.smallest > 0)
      way.direction += p.normal / height;
    else if (height <= 0 && distance2 == way.smallest)
      way.direction = p.normal;
  }
  return way;
}

/// The step at which a plane comes as near as the nearest is now; outside, at which the point reaches a plane.
double analytic_centre::max_step_along_direction(const vec3& x, const descent& way) const {
  double bound = DBL_MAX;
  for (const plane& p : planes_) {
    const double slope = dot(p.normal, way.direction);
    if (!(slope < 0)) continue;
    const double least_height = way.smallest >= 0 ? std::sqrt(p.norm2 * way.smallest) : 0;
    bound = std::min(bound, (least_height - p(x)) / slope);
  }
  return bound >= 0 && bound < DBL_MAX ? bound : 0;
}

/// A coarse scan of the steps allowed, refined round the best of them.
double analytic_centre::best_step(const vec3& x, const descent& way) const {
  const double longest = max_step_along_direction(x, way);
  if (longest == 0) return 0;
  const auto objective = [&](double step) { return barrier(x + step * way.direction); };
  const double stride = longest * (1.0 / scan_steps);
  sample best{0, objective(0)};
  double step = 0;
  for (unsigned i = 0; i < scan_steps; ++i) {
    step += stride;
    if (const double value = objective(step); value < best.value) best = {step, value};
  }
  return minimise_on_interval(objective, std::max(best.at - stride, 0.0), std::min(best.at + stride, longest),
                              std::max(step_precision * longest, finest_step));
}

/// Minus the sum of the logarithms of the distances; outside, a penalty that falls as the point comes back.
double analytic_centre::barrier(const vec3& x) const {
  const double scale = 1 / spread_;
  double lowest = DBL_MAX, product = 1;
  for (const plane& p : planes_) {
    const double height = p(x);
    lowest = std::min(lowest, height);
    product *= height * height * p.inverse_norm2 * scale;
  }
  if (lowest > DBL_MIN && product > DBL_MIN) return -0.5 * std::log(product);
  return (std::abs(lowest) + 1) * outside_penalty;
}

}  // namespace quor::brickwork
