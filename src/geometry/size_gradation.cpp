#include "geometry/size_gradation.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <queue>

#include "geometry/halving_search.hpp"
#include "geometry/metric_length.hpp"

namespace quor::brickwork {
namespace {

constexpr double unbounded = std::numeric_limits<double>::max();
constexpr double least_fraction = 0.001;  // of the way to the neighbour's size
constexpr double least_size_ratio = 1.000000000001;
constexpr unsigned penalty_scan_steps = 6;

enum class trend : std::uint8_t { none, growing, shrinking };

/// An edge that grows too fast, to be eased by changing the size of `node`.
struct steep_edge {
  float growth;
  id_type stamp;  ///< The number of changes made before it was measured.
  id_type node, neighbour;

  /// By growth alone: of equals, the heap's own order decides.
  friend bool operator<(const steep_edge& a, const steep_edge& b) { return a.growth < b.growth; }
};

/// The sizes between that of a node and that of its neighbour.
struct size_move {
  double from, to;

  trend direction() const { return to > from ? trend::growing : trend::shrinking; }
  double at(double fraction) const { return from + fraction * (to - from); }
};

bool is_usable(double size) { return size > 0 && size < unbounded; }

class size_grader {
public:
  size_grader(point_span points, const grading_graph& graph, double limit, std::span<double> sizes)
      : points_(points),
        graph_(graph),
        limit_(limit),
        sizes_(sizes),
        changed_at_(graph.neighbours.size()),
        trends_(graph.neighbours.size()) {}

  id_type grade() {
    for (id_type node = 0; node < graph_.neighbours.size(); ++node)
      if (graph_.free.test(node)) queue_steep_edges(node);

    id_type changed_nodes = 0;
    while (!queue_.empty()) {
      const steep_edge steepest = queue_.top();
      queue_.pop();
      if (changed_at_[steepest.node] > steepest.stamp || changed_at_[steepest.neighbour] > steepest.stamp) continue;
      if (!ease(steepest.node, steepest.neighbour)) continue;
      if (changed_at_[steepest.node] == 0) ++changed_nodes;
      changed_at_[steepest.node] = ++changes_;
      queue_steep_edges(steepest.node);
    }
    return changed_nodes;
  }

private:
  struct constraint {
    double size, distance;
  };

  double& size_of(id_type node) const { return sizes_[graph_.global_ids[node]]; }
  double length(id_type a, id_type b) const {
    return distance(points_[graph_.global_ids[a]], points_[graph_.global_ids[b]]);
  }

  /// After a change, a free neighbour gets a new entry too: its earlier one is stale.
  void queue_steep_edges(id_type node) {
    for (id_type neighbour : graph_.neighbours[node]) {
      if (size_of(node) == size_of(neighbour)) continue;
      const double rate = growth_rate(size_of(node), size_of(neighbour), length(node, neighbour));
      if (!(rate > limit_)) continue;
      const auto growth = static_cast<float>(std::min<double>(rate, std::numeric_limits<float>::max()));
      queue_.push({growth, changes_, node, neighbour});
      if (changes_ > 0 && graph_.free.test(neighbour)) queue_.push({growth, changes_, neighbour, node});
    }
  }

  /// Moves the size of `node` towards its neighbour's, and tells whether it changed.
  bool ease(id_type node, id_type neighbour) {
    const size_move move{size_of(node), size_of(neighbour)};
    if (trends_[node] != trend::none && trends_[node] != move.direction()) return false;
    const double needed = 1 - std::log(1 + limit_) * length(node, neighbour) / std::abs(move.to - move.from);
    if (!(needed > least_fraction)) return false;

    gather_constraints(node);
    const std::optional<double> fraction = allowed_fraction(move, needed);
    if (!fraction) return false;
    const double size = move.at(*fraction);
    if (!is_usable(size) || std::max(size, move.from) / std::min(size, move.from) <= least_size_ratio) return false;
    size_of(node) = size;
    trends_[node] = move.direction();
    return true;
  }

  void gather_constraints(id_type node) {
    constraints_.clear();
    for (id_type neighbour : graph_.neighbours[node])
      if (!graph_.free.test(neighbour)) constraints_.push_back({size_of(neighbour), length(node, neighbour)});
  }

  /// The part of the move, at most `needed`, that suits the fixed neighbours best. None when staying suits them as
  /// well.
  std::optional<double> allowed_fraction(const size_move& move, double needed) const {
    if (constraints_.empty()) return needed;
    const double present = penalty(move.from);
    if (present <= 0) return std::nullopt;
    if (present >= unbounded) return needed;

    const auto merit = [&](double fraction) { return -penalty(move.at(fraction)); };
    const search_sample best =
        halving_search(merit, bracket_maximum(merit, {0, needed / penalty_scan_steps, penalty_scan_steps}, needed),
                       {.value = 0, .interval = least_fraction});
    if (best.at > least_fraction && -best.value < present) return best.at;
    return std::nullopt;
  }

  /// The sum of the squared excesses of growth towards the fixed neighbours.
  double penalty(double size) const {
    if (!is_usable(size)) return 0;
    double sum = 0;
    for (const constraint& fixed : constraints_) {
      const double excess = growth_rate(size, fixed.size, fixed.distance) - limit_;
      if (excess >= std::sqrt(unbounded)) return unbounded;
      if (excess > 0) sum += excess * excess;
    }
    return sum;
  }

  point_span points_;
  const grading_graph& graph_;
  double limit_;
  std::span<double> sizes_;
  id_type changes_ = 0;
  id_list changed_at_;  ///< The number of each node's latest change; 0 when it has had none.
  std::vector<trend> trends_;
  std::priority_queue<steep_edge> queue_;
  std::vector<constraint> constraints_;
};

}  // namespace

double growth_rate(double a, double b, double length) {
  constexpr double least_metric_length = 1e-12, largest_exponent = 700;
  const double mean = log_mean_size(a, b);
  if (mean <= 0 || length / mean < least_metric_length) return a == b ? 0 : unbounded;
  const double metric_length = length / mean;
  if (metric_length >= unbounded) return 0;
  const double ratio = std::max(length / a, length / b) / std::min(length / a, length / b);
  const double exponent = std::log(ratio) / metric_length;
  return exponent < largest_exponent ? std::exp(exponent) - 1 : unbounded;
}

id_type grade_node_sizes(point_span points, const grading_graph& graph, double limit, std::span<double> sizes) {
  if (limit >= unbounded) return 0;
  return size_grader(points, graph, limit, sizes).grade();
}

}  // namespace quor::brickwork
