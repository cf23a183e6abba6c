#include "layers/layer_points.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/id_lists.hpp"
#include "geometry/quality.hpp"

namespace quor::brickwork {
namespace {

/// A wedge or a hexahedron: the corners of the base, then those above them.
struct prism {
  std::array<vec3, 8> points;
  std::array<double, 8> sizes{};
  double quality = 0;

  sized_point corner(unsigned k) const { return {points[k], sizes[k]}; }
};

/// The points above the corners of one face.
struct face_proposal {
  std::array<layer_points::proposal, 4> tops;
  double volume6 = 0;
};

/// Finds the prism on a face whose vertical and top edges best follow the size field.
class extrusion {
public:
  extrusion(delaunay_mgr& kernel, const face& base, double shape_weight)
      : walker_(kernel.walker()),
        corners_(node_count(base)),
        normal_(normalised(face_normal(kernel.points(), base))),
        shape_weight_(shape_weight) {
    for (unsigned k = 0; k < corners_; ++k) {
      trial_.points[k] = kernel.point(base[k]);
      trial_.sizes[k] = kernel.size(base[k]);
      hints_[k] = walker_.tet_at_node(base[k], trial_.points[k]);
      mean_size_ += trial_.sizes[k];
    }
    mean_size_ /= corners_;
    std::fill_n(hints_.begin() + corners_, corners_, hints_[corners_ - 1]);
  }

  /// The top of the best prism, starting lower and lower until one stays within the size field.
  std::optional<face_proposal> layer_height() {
    constexpr double least_scale = 1.0 / 32;
    std::optional<prism> best = relax(1);
    for (double scale = 0.5; !best && scale >= least_scale; scale /= 2) best = relax(scale);
    if (!best || !(best->quality > negligible_quality)) return std::nullopt;

    const hex_points& p = best->points;
    face_proposal proposal{{}, corners_ == 4 ? hex_volume6(p) : wedge_volume6({p[0], p[1], p[2], p[3], p[4], p[5]})};
    if (!(proposal.volume6 > 0)) return std::nullopt;
    for (unsigned k = 0; k < corners_; ++k) proposal.tops[k] = best->corner(corners_ + k);
    return proposal;
  }

  /// Each corner raised by its own size.
  face_proposal normal_offset(double area2) {
    // Six times the volume of a prism is three times its doubled base area times its height.
    constexpr double volume6_per_area2 = 3;
    face_proposal proposal{{}, mean_size_ * area2 * volume6_per_area2};
    for (unsigned k = 0; k < corners_; ++k) {
      const vec3 top = trial_.points[k] + trial_.sizes[k] * normal_;
      if (const auto size = walker_.size_at_point_chain(top)) proposal.tops[k] = sized_point{top, *size};
    }
    return proposal;
  }

private:
  /// How the edges of the trial fit the sizes, and how its corners should move to fit them better.
  struct edge_pulls {
    double conformity = 1;
    double deviation = 0;
    std::array<vec3, 8> moves{};
  };

  std::optional<prism> relax(double scale) {
    constexpr unsigned most_iterations = 10;
    constexpr double poor_conformity = std::numbers::sqrt2 / 2, settled_deviation = 0.02;

    for (unsigned k = 0; k < corners_; ++k)
      trial_.points[corners_ + k] = trial_.points[k] + scale * mean_size_ * normal_;
    std::optional<prism> best;
    double base_conformity = 0, base_quality = 0, best_score = 1;
    for (unsigned iteration = 0; iteration < most_iterations && size_tops(); ++iteration) {
      const auto pulls = measure_edges();
      if (!pulls) break;
      trial_.quality = shape_quality(point_span(trial_.points).first(2 * corners_));
      if (!best || (pulls->conformity < poor_conformity && pulls->conformity > base_conformity)) {
        base_conformity = pulls->conformity;
        base_quality = trial_.quality;
        best_score = 1;
      } else {
        const double gain = pulls->conformity / base_conformity;
        const double score = gain * std::pow(trial_.quality / base_quality / gain, shape_weight_);
        if (!(score >= best_score)) break;
        best_score = score;
      }
      best = trial_;
      if (!(pulls->deviation > settled_deviation)) break;
      for (unsigned k = corners_; k < 2 * corners_; ++k) trial_.points[k] += pulls->moves[k];
    }
    return best;
  }

  bool size_tops() {
    for (unsigned k = corners_; k < 2 * corners_; ++k) {
      const auto size = walker_.size_at_point_chain(trial_.points[k], hints_[k]);
      if (!size) return false;
      trial_.sizes[k] = *size;
    }
    return true;
  }

  std::optional<edge_pulls> measure_edges() {
    edge_pulls pulls;
    for (unsigned k = 0; k < corners_; ++k)
      if (!pull(k, corners_ + k, pulls)) return std::nullopt;
    for (unsigned k = 0; k < corners_; ++k)
      if (!pull(corners_ + k, corners_ + (k + 1) % corners_, pulls)) return std::nullopt;
    return pulls;
  }

  /// The ends of the edge that lie on the top share its correction.
  bool pull(unsigned from, unsigned to, edge_pulls& pulls) {
    // As shares of the edge: the most that one iteration corrects it by, either way, and the move of each end that
    // lies on the top. A top edge moves both its ends, an upright edge only one.
    constexpr double most_shortening = -0.5, most_lengthening = 1;
    constexpr double upright_share = 0.5, top_edge_share = 0.25;

    const auto length = metric_length(from, to);
    if (!length) return false;
    const double inverse = *length > 0 ? 1 / *length : segment_walker::no_limit;
    pulls.conformity = std::min({pulls.conformity, *length, inverse});
    pulls.deviation = std::max(pulls.deviation, std::abs(inverse - 1));
    const vec3 stretch = std::clamp(std::sqrt(inverse) - 1, most_shortening, most_lengthening) *
                         (trial_.points[to] - trial_.points[from]);
    if (from < corners_) {
      pulls.moves[to] += upright_share * stretch;
    } else {
      pulls.moves[from] -= top_edge_share * stretch;
      pulls.moves[to] += top_edge_share * stretch;
    }
    return true;
  }

  std::optional<double> metric_length(unsigned from, unsigned to) {
    if (!walker_.no_walk()) return walker_.walked_length(trial_.corner(from), hints_[from], trial_.corner(to));
    return metric_length_ratio(trial_.points[from], trial_.points[to], trial_.sizes[from], trial_.sizes[to]);
  }

  segment_walker& walker_;
  unsigned corners_;
  vec3 normal_;
  double shape_weight_;
  double mean_size_ = 0;
  prism trial_;
  std::array<element_id, 8> hints_{};
};

face_proposal propose_tops(delaunay_mgr& kernel, const face& base, double shape_weight) {
  extrusion raised(kernel, base, shape_weight);
  const auto fitted = raised.layer_height();
  return fitted ? *fitted : raised.normal_offset(face_area2(kernel.points(), base));
}

struct weighted_sum {
  vec3 position;
  double weight = 0;
};

}  // namespace

layer_points make_layer_nodes(delaunay_mgr& kernel, const face_registry& front, double shape_weight) {
  assert(front.size() == front.id_count());
  layer_points layer;
  layer.front_nodes.reserve(front.size());
  for (node_id node : front.used_nodes()) layer.front_nodes.insert(node);
  layer.corner_points.reserve(4 * std::size_t{front.size()});

  // A small prism outweighs a large one, so that a node does not overshoot its finest face.
  std::vector<weighted_sum> sums(layer.front_nodes.size());
  for (face_id f = 0; f < front.size(); ++f) {
    const face_proposal proposal = propose_tops(kernel, front[f], shape_weight);
    append(layer.corner_points, proposal.tops);
    if (!(proposal.volume6 > 0)) continue;
    const double weight = 1 / proposal.volume6;
    for (unsigned k = 0; k < proposal.tops.size(); ++k) {
      const layer_points::proposal& top = proposal.tops[k];
      if (!top) continue;
      weighted_sum& sum = sums[*layer.front_nodes.index_of(front[f][k])];
      sum.position += weight * top->position;
      sum.weight += weight;
    }
  }

  layer.node_points.resize(sums.size());
  for (std::size_t j = 0; j < sums.size(); ++j) {
    if (!(sums[j].weight > 0)) continue;
    const vec3 mean = sums[j].position / sums[j].weight;
    if (const auto size = kernel.walker().size_at_point_chain(mean)) layer.node_points[j] = sized_point{mean, *size};
  }
  return layer;
}

}  // namespace quor::brickwork
