// The regular elements, and repeatable disturbances of them.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "geometry/shapes.hpp"
#include "geometry/vec3.hpp"

namespace quor::brickwork {

struct sample_solid {
  std::vector<vec3> points;
  element nodes;
  double volume;
};

/// One of each shape, with all edges of length 1.
inline std::vector<sample_solid> regular_solids() {
  const double h = std::sqrt(0.75);
  return {
      {{{0, 0, 0}, {0.5, h, 0}, {1, 0, 0}, {0.5, h / 3, std::sqrt(2.0 / 3)}},
       tet_record(0, 1, 2, 3),
       std::sqrt(2.0) / 12},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, std::sqrt(0.5)}},
       pyramid_record(0, 1, 2, 3, 4),
       std::sqrt(2.0) / 6},
      {{{0, 0, 0}, {1, 0, 0}, {0.5, h, 0}, {0, 0, 1}, {1, 0, 1}, {0.5, h, 1}}, wedge_record(0, 1, 2, 3, 4, 5), h / 2},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
       {0, 1, 2, 3, 4, 5, 6, 7},
       1}};
}

/// Numbers in [-1, 1], and points with such coordinates.
class scatter {
public:
  double number() { return static_cast<double>(generator_()) / 0x7FFFFFFF.8p0 - 1; }
  vec3 point() { return {number(), number(), number()}; }

private:
  std::mt19937 generator_{1};
};

}  // namespace quor::brickwork
