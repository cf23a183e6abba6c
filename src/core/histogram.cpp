/*
 * Counts numbers into the bins between ascending bounds and keeps totals beside them; until
 * `reinit` has set the bins, only the totals move.
 */
#include <algorithm>
#include <cmath>

#include <quor/sundry/histogram.hpp>

namespace quor::sundry {

void histogram::reinit(std::span<const double> bounds) {
  const std::size_t bin_count = bounds.empty() ? 0 : bounds.size() - 1;
  clear_hits();
  // Both allocations come first, so that a failed one leaves bins and bounds that match.
  bounds_.reserve(bounds.size());
  hits_.reserve(bin_count);
  bounds_.assign(bounds.begin(), bounds.end());
  // The bins that stay were zeroed above, and resizing zeroes those that it adds.
  hits_.resize(bin_count);
}

void histogram::clear_hits() noexcept {
  std::ranges::fill(hits_, 0);
  totals_ = {};
}

void histogram::process(double value) noexcept {
  ++totals_.count;
  if (std::isnan(value)) {
    ++totals_.smaller;
    return;
  }
  const bool first = totals_.numbers++ == 0;
  // The first number replaces both extremes, so their reset values never take part.
  totals_.min = first ? value : std::min(totals_.min, value);
  totals_.max = first ? value : std::max(totals_.max, value);
  totals_.sum += value;

  if (hits_.empty()) return;
  if (value < bounds_.front()) {
    ++totals_.smaller;
  } else if (value > bounds_.back()) {
    ++totals_.larger;
  } else {
    // Leaving out the two outer bounds puts a value equal to the last one into the last bin: with
    // bounds 0, 1, 2, both 1 and 2 land in bin 1.
    const auto inner_bounds = std::span(bounds_).subspan(1, hits_.size() - 1);
    ++hits_[std::ranges::upper_bound(inner_bounds, value) - inner_bounds.begin()];
  }
}

void histogram::process(std::span<const double> values) noexcept {
  for (double value : values) process(value);
}

}  // namespace quor::sundry
