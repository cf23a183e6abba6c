#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <span>
#include <stdexcept>
#include <utility>

#include <quor/numcore/dense1D.hpp>

namespace quor {

/// A column-major matrix on shared storage, with one column for each node, face or element.
///
/// It shares, duplicates and fails as `dense1D` does. Each column is contiguous; in a `sub_matrix` there may be gaps
/// between the columns.
template <class T>
class dense2D {
public:
  using value_type = T;

  /// A 0 x 0 matrix.
  dense2D() = default;
  /// A matrix whose entries are all `value`.
  dense2D(std::size_t rows, std::size_t cols, T value = {}) {
    if (!resize(rows, cols, value)) throw std::bad_alloc();
  }
  /// From a list of columns, all of one length: `{{0, 1, 2}, {2, 1, 3}}` is two triangles.
  dense2D(std::initializer_list<std::initializer_list<T>> columns) {
    for (const auto& column : columns) push_back(column);
  }

  /// Shares the entries.
  dense2D(const dense2D&) = default;
  /// Takes over the entries of `other`, which is left 0 x 0.
  dense2D(dense2D&& other) noexcept { swap(other); }
  /// Shares the entries of `other`.
  dense2D& operator=(dense2D other) noexcept {
    swap(other);
    return *this;
  }

  /// The length of a column.
  unsigned rows() const noexcept { return rows_; }
  /// The number of nodes, faces or elements.
  unsigned cols() const noexcept { return cols_; }
  /// Whether the matrix has no entry. It may still have rows or columns.
  bool empty() const noexcept { return rows_ == 0 || cols_ == 0; }

  /// An entry, counted from 0. Only an assertion checks the indices.
  T& operator()(std::size_t row, std::size_t col) noexcept {
    assert(row < rows_ && col < cols_);
    return items_[col * stride_ + row];
  }
  const T& operator()(std::size_t row, std::size_t col) const noexcept {
    assert(row < rows_ && col < cols_);
    return items_[col * stride_ + row];
  }

  /// Column `j`, valid until the matrix is resized.
  std::span<T> col(std::size_t j) noexcept {
    assert(j < cols_);
    return {items_.data() + j * stride_, rows_};
  }
  std::span<const T> col(std::size_t j) const noexcept {
    assert(j < cols_);
    return {items_.data() + j * stride_, rows_};
  }

  /// Makes room for `cols` columns of `rows` entries.
  bool reserve(std::size_t rows, std::size_t cols) noexcept { return fits(rows, cols) && items_.reserve(rows * cols); }

  /// Keeps the entries that lie in both shapes and sets the new ones to `value`.
  bool resize(std::size_t rows, std::size_t cols, T value = {}) noexcept {
    if (!fits(rows, cols)) return false;
    const bool same_layout = empty() || (rows == rows_ && rows == stride_);
    if (!(same_layout ? items_.resize(rows * cols, value) : repack(rows, cols, value))) return false;
    rows_ = stride_ = static_cast<unsigned>(rows);
    cols_ = static_cast<unsigned>(cols);
    return true;
  }

  /// Appends a column. A matrix without columns takes its length; for any other, a column of the wrong length throws
  /// `std::invalid_argument`.
  void push_back(std::span<const T> column) {
    if (cols_ != 0 && column.size() != rows_) throw std::invalid_argument("dense2D: column of the wrong length");
    const std::size_t rows = column.size(), cols = cols_;
    dense1D<T> old_storage;  // Keeps `column` alive when it is one of this matrix.
    if (rows != stride_ || rows * (cols + 1) > items_.capacity()) {
      old_storage = items_;
      if (!resize(rows, cols) || !reserve(rows, 2 * cols + 1)) throw std::bad_alloc();
    }
    if (!resize(rows, cols + 1)) throw std::bad_alloc();
    std::ranges::copy(column, col(cols).begin());
  }
  /// Appends a column given in braces, as in `pos.push_back({x, y, z})`.
  void push_back(std::initializer_list<T> column) { push_back(std::span(column.begin(), column.size())); }

  /// Takes a copy of `other` into new storage.
  bool copy(const dense2D& other) noexcept {
    dense2D duplicate = other;
    if (!duplicate.repack(other.rows_, other.cols_, {})) return false;
    swap(duplicate);
    return true;
  }

  /// Shares the entries of `other`, as assignment does.
  void shallow_copy(const dense2D& other) noexcept { *this = other; }

  /// Makes the matrix 0 x 0 and lets go of its storage.
  void clear() noexcept { *this = dense2D(); }

  /// Sets every entry, also for the matrices that share them.
  void fill(T value) noexcept {
    for (unsigned j = 0; j < cols_; ++j) std::ranges::fill(col(j), value);
  }

  /// A view of `rows` x `cols` entries from (`first_row`, `first_col`) on: writing through it changes this matrix.
  dense2D sub_matrix(unsigned first_row, unsigned first_col, unsigned rows, unsigned cols) const noexcept {
    dense2D view;
    view.rows_ = rows;
    view.cols_ = cols;
    if (view.empty()) return view;
    assert(std::size_t{first_row} + rows <= rows_ && std::size_t{first_col} + cols <= cols_);
    view.stride_ = stride_;
    view.items_ = items_.sub_vector(first_col * stride_ + first_row, (cols - 1) * stride_ + rows);
    return view;
  }

  /// A view of all entries, column after column. There must be no gaps between the columns.
  dense1D<T> as_vector() const noexcept {
    assert(items_.size() == std::size_t{rows_} * cols_);
    return items_;
  }

  /// Exchanges the entries, the storage and the shapes of the two matrices.
  void swap(dense2D& other) noexcept {
    items_.swap(other.items_);
    std::swap(rows_, other.rows_);
    std::swap(cols_, other.cols_);
    std::swap(stride_, other.stride_);
  }

  /// The same shape and the same entries.
  friend bool operator==(const dense2D& a, const dense2D& b) noexcept {
    if (a.rows_ != b.rows_ || a.cols_ != b.cols_) return false;
    for (unsigned j = 0; j < a.cols_; ++j)
      if (!std::ranges::equal(a.col(j), b.col(j))) return false;
    return true;
  }

private:
  static constexpr bool fits(std::size_t rows, std::size_t cols) noexcept {
    constexpr std::size_t most = dense1D<T>::max_size();
    return rows <= most && cols <= most && (cols == 0 || rows <= most / cols);
  }

  /// Moves the entries to new storage of the given shape, without gaps.
  bool repack(std::size_t rows, std::size_t cols, T value) noexcept {
    dense1D<T> packed;
    if (!packed.resize(rows * cols, value)) return false;
    const std::size_t kept_rows = std::min<std::size_t>(rows, rows_), kept_cols = std::min<std::size_t>(cols, cols_);
    for (std::size_t j = 0; j < kept_cols && kept_rows > 0; ++j)
      std::copy_n(col(j).begin(), kept_rows, &packed[j * rows]);
    items_ = std::move(packed);
    stride_ = static_cast<unsigned>(rows);
    return true;
  }

  dense1D<T> items_;
  unsigned rows_ = 0;
  unsigned cols_ = 0;
  unsigned stride_ = 0;  ///< From the start of one column to the start of the next.
};

}  // namespace quor
