#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include <quor/export.hpp>

namespace quor::sundry {

/// Counts values into bins. A bin holds its lower bound and not its upper one, but the last bin holds both.
class QUOR_EXPORT histogram {
public:
  /// No bins.
  histogram() = default;
  /// One bin between each two of the ascending `bounds`.
  explicit histogram(std::span<const double> bounds) { reinit(bounds); }

  /// Takes new bounds and forgets all values.
  void reinit(std::span<const double> bounds);
  /// Forgets all values and keeps the bounds.
  void clear_hits() noexcept;

  /// Counts a value. A NaN counts as smaller than every bin and stays out of the minimum, maximum and mean.
  void process(double value) noexcept;
  /// Counts each of the values.
  void process(std::span<const double> values) noexcept;

  /// The number of bins.
  unsigned bins() const noexcept { return static_cast<unsigned>(hits_.size()); }
  /// The number of values in a bin.
  unsigned hits(unsigned bin) const { return hits_[bin]; }
  /// Where a bin starts; `lower_bin_bound(bins())` is where the last one ends.
  double lower_bin_bound(unsigned bin) const { return bounds_[bin]; }

  /// The number of values processed, those outside the bins included.
  unsigned total_hits() const noexcept { return totals_.count; }
  /// The number of values above the last bound.
  unsigned larger() const noexcept { return totals_.larger; }
  /// The number of values below the first bound.
  unsigned smaller() const noexcept { return totals_.smaller; }

  /// The smallest value processed, or 0 when there is none.
  double min_value() const noexcept { return totals_.min; }
  /// The largest value processed, or 0 when there is none.
  double max_value() const noexcept { return totals_.max; }
  /// The mean of the values processed, or 0 when there is none.
  double mean_value() const noexcept { return totals_.numbers == 0 ? 0 : totals_.sum / totals_.numbers; }

private:
  struct totals {
    unsigned count = 0, larger = 0, smaller = 0;
    unsigned numbers = 0;  ///< The values that were no NaN.
    double min = 0, max = 0, sum = 0;
  };

  std::vector<double> bounds_;
  std::vector<unsigned> hits_;
  totals totals_;
};

}  // namespace quor::sundry
