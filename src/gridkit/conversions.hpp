// Between the dense arrays of the public records and the vectors used inside the library.
//
// A `dense1D` needs no conversion to be read: it is a contiguous range, so it passes for a span.
// `assign` gives its target new storage, so that it never writes into an array that another record shares.
// It returns false when memory runs out, and leaves the target as it was.
#pragma once

#include <algorithm>
#include <ranges>
#include <utility>
#include <vector>

#include <quor/numcore/dense2D.hpp>

#include "gridkit/types.hpp"

namespace quor::gridkit {

/// The number of slots in an edge, a triangle, a face, an element or any other array of ids.
template <class Record>
inline constexpr unsigned slot_count = Record{}.size();

/// A missing third row reads as 0.
std::vector<vec3> to_points(const dense2D<double>& matrix);

/// Column `j`, with `no_id` in the slots for which the matrix has no row.
template <class Record>
Record record_at(const dense2D<unsigned>& matrix, unsigned j) {
  Record record;
  record.fill(no_id);
  std::copy_n(matrix.col(j).begin(), std::min(matrix.rows(), slot_count<Record>), record.begin());
  return record;
}

template <class Record>
std::vector<Record> to_records(const dense2D<unsigned>& matrix) {
  std::vector<Record> records(matrix.empty() ? 0 : matrix.cols());
  for (unsigned j = 0; j < records.size(); ++j) records[j] = record_at<Record>(matrix, j);
  return records;
}

template <class T>
std::vector<T> to_vector(const dense1D<T>& list) {
  return {list.begin(), list.end()};
}

[[nodiscard]] bool assign(dense2D<double>& target, point_span points);

/// One column for each record, one row for each slot.
template <std::ranges::contiguous_range Records>
[[nodiscard]] bool assign(dense2D<unsigned>& target, const Records& records) {
  dense2D<unsigned> matrix;
  if (!matrix.resize(slot_count<std::ranges::range_value_t<Records>>, records.size())) return false;
  for (unsigned j = 0; j < matrix.cols(); ++j) std::ranges::copy(records[j], matrix.col(j).begin());
  target = std::move(matrix);
  return true;
}

template <class T>
[[nodiscard]] bool assign(dense1D<T>& target, std::type_identity_t<std::span<const T>> items) {
  return target.copy(items);
}

}  // namespace quor::gridkit
