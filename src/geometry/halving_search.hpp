#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

namespace quor::brickwork {

struct search_bracket {
  double from, to;
};

struct search_sample {
  double at, value;
};

struct search_tolerances {
  double value;     ///< The spread of the bracket's values, relative to the largest in magnitude.
  double interval;  ///< The width of the bracket.
};

/// Looks for the maximum of `function` by halving the bracket until either tolerance is met.
search_sample halving_search(const auto& function, search_bracket bracket, search_tolerances tolerances) {
  const auto sample = [&](double at) { return search_sample{at, function(at)}; };
  const auto between = [&](const search_sample& a, const search_sample& b) { return sample((a.at + b.at) / 2); };
  if (!(bracket.from < bracket.to)) return sample(bracket.from);

  search_sample low = sample(bracket.from), high = sample(bracket.to), middle = between(low, high);
  const auto keep_lower_half = [&](const search_sample& inside) { high = std::exchange(middle, inside); };
  const auto keep_upper_half = [&](const search_sample& inside) { low = std::exchange(middle, inside); };

  // A bracket a few roundings wide stops shrinking.
  constexpr unsigned most_halvings = 64;
  for (unsigned halving = 0; halving < most_halvings; ++halving) {
    if (middle.value > low.value && middle.value > high.value) {
      if (const search_sample left = between(low, middle); left.value > middle.value) {
        keep_lower_half(left);
      } else if (const search_sample right = between(middle, high); right.value > middle.value) {
        keep_upper_half(right);
      } else {
        low = left;
        high = right;
      }
    } else if (high.value > low.value) {
      keep_upper_half(between(middle, high));
    } else {
      keep_lower_half(between(low, middle));
    }
    const double spread = std::max(std::abs(middle.value - low.value), std::abs(middle.value - high.value));
    const double largest = std::max({std::abs(low.value), std::abs(middle.value), std::abs(high.value)});
    if (spread <= tolerances.value * largest || high.at - low.at <= tolerances.interval) break;
  }
  if (low.value > middle.value && low.value > high.value) return low;
  if (high.value > middle.value && high.value > low.value) return high;
  return middle;
}

/// Samples taken `step` apart from `from` on: `steps` + 1 of them.
struct sample_scan {
  double from, step;
  unsigned steps;
};

/// One step to either side of the first best sample, within [`scan.from`, `to`].
search_bracket bracket_maximum(const auto& function, const sample_scan& scan, double to) {
  search_sample best{scan.from, function(scan.from)};
  double at = scan.from;
  for (unsigned k = 0; k < scan.steps; ++k) {
    at += scan.step;
    if (const double value = function(at); value > best.value) best = {at, value};
  }
  return {std::max(scan.from, best.at - scan.step), std::min(to, best.at + scan.step)};
}

}  // namespace quor::brickwork
