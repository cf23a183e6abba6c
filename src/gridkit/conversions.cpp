/*
 * Copies coordinates between a matrix with one column for each point and a list of vectors.
 */
#include "gridkit/conversions.hpp"

namespace quor::gridkit {

std::vector<vec3> to_points(const dense2D<double>& matrix) {
  std::vector<vec3> points(matrix.empty() ? 0 : matrix.cols());
  // Rows past the third are ignored; with two rows, z keeps its default of 0.
  const unsigned axes = std::min(matrix.rows(), 3U);
  for (unsigned j = 0; j < points.size(); ++j)
    for (unsigned axis = 0; axis < axes; ++axis) points[j][axis] = matrix(axis, j);
  return points;
}

bool assign(dense2D<double>& target, point_span points) {
  dense2D<double> matrix;
  if (!matrix.resize(3, points.size())) return false;
  for (unsigned j = 0; j < matrix.cols(); ++j)
    for (unsigned axis = 0; axis < 3; ++axis) matrix(axis, j) = points[j][axis];
  target = std::move(matrix);
  return true;
}

}  // namespace quor::gridkit
