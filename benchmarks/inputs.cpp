/*
 * Builds four kinds of benchmark input in memory. The closed surfaces come from grid_surface,
 * which covers the bare sides of solid cells; one of them is then pulled from its staircase shape
 * onto a smooth distance function. The mixed volume mesh creates its grid nodes first and appends
 * the centres of split cells after them, so ids computed from grid positions stay right. Random
 * draws come from generators with the default seed, so repeated calls give equal records.
 */
#include "inputs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "grid_surface.hpp"

namespace quor::brickwork {
namespace {

using point = std::array<double, 3>;
using node_list = std::vector<unsigned>;

/// From -1 to 1. The standard distributions differ from one library to the next.
double random_offset(std::mt19937& random) { return 2.0 * static_cast<double>(random()) / std::mt19937::max() - 1; }

// ---- The housing

/// The smaller of two distances, with a fillet where they are close.
double blend(double a, double b) {
  constexpr double fillet = 0.15;
  // This is 0 once the distances differ by 0.15 or more. For a == b it is 0.15, which lowers the
  // result by 0.0225 / 0.6 = 0.0375.
  const double overlap = std::max(fillet - std::abs(a - b), 0.0);
  return std::min(a, b) - overlap * overlap / (4 * fillet);
}

// The rounded intersection of two solids: the negations turn the minimum into a maximum.
double common(double a, double b) { return -blend(-a, -b); }

/// About the distance to the housing's surface, negative inside. The housing stands on z = 0 and is 1 high.
double housing_distance(const point& p) {
  const auto [x, y, z] = p;
  const double from_axis = std::hypot(x, z - 0.5);
  const double foot = common(common(std::abs(x) - 1, std::abs(y) - 0.5), std::abs(z - 0.1875) - 0.1875);
  const double boss = common(common(from_axis - 0.5625, std::abs(y) - 0.375), 0.125 - z);
  // The last term is positive within 0.22 of the axis, so intersecting with it cuts the bore
  // through foot and boss alike.
  return common(blend(foot, boss), 0.22 - from_axis);
}

// One Newton step along a slope taken from forward differences: a distance of 0.1 with a slope of
// length 2 moves the point by 0.05. The slope must not vanish at `p`, since its squared length is
// the divisor.
point onto_housing(point p) {
  constexpr double step = 1e-6;
  const double distance = housing_distance(p);
  point slope;
  for (unsigned axis = 0; axis < 3; ++axis) {
    point beside = p;
    beside[axis] += step;
    slope[axis] = (housing_distance(beside) - distance) / step;
  }
  const double steepness = slope[0] * slope[0] + slope[1] * slope[1] + slope[2] * slope[2];
  for (unsigned axis = 0; axis < 3; ++axis) p[axis] -= distance * slope[axis] / steepness;
  return p;
}

/// Moves each node to the mean of the faces around it, and from there onto the housing.
void relax(mesher::data_type& data) {
  std::vector<point> sums(data.pos.cols());
  std::vector<unsigned> counts(data.pos.cols());
  for (unsigned j = 0; j < data.connectB.cols(); ++j)
    for (unsigned node : data.connectB.col(j))
      for (unsigned other : data.connectB.col(j)) {
        for (unsigned axis = 0; axis < 3; ++axis) sums[node][axis] += data.pos(axis, other);
        ++counts[node];
      }
  // The sums are complete before the first node moves, so the node order does not matter. Each
  // node needs a face, or its count would be 0; grid_surface makes nodes only as face corners.
  for (unsigned node = 0; node < data.pos.cols(); ++node) {
    for (double& coordinate : sums[node]) coordinate /= counts[node];
    std::ranges::copy(onto_housing(sums[node]), data.pos.col(node).begin());
  }
}

// ---- The block

void add_element(mesher::data_type& data, node_list nodes) {
  nodes.resize(8, -1U);
  data.connectM.push_back(nodes);
}

/// A pyramid or a tetrahedron on a base that turns counter-clockwise seen from the apex.
void add_cone(mesher::data_type& data, node_list base, unsigned apex) {
  // A tetrahedron's base is stored clockwise seen from its fourth node, the reverse of a
  // pyramid's.
  if (base.size() == 3) std::ranges::reverse(base);
  base.push_back(apex);
  add_element(data, base);
}

/// A hexahedron or a wedge, or in its place a cone from each of its faces to its centre.
void add_prism(mesher::data_type& data, const node_list& base, unsigned rise, bool as_cones) {
  node_list top = base, nodes = base;
  for (unsigned& node : top) nodes.push_back(node += rise);
  if (!as_cones) return add_element(data, nodes);

  point centre{};
  for (unsigned node : nodes)
    for (unsigned axis = 0; axis < 3; ++axis) centre[axis] += data.pos(axis, node) / static_cast<double>(nodes.size());
  const unsigned apex = data.pos.cols();
  data.pos.push_back(centre);

  add_cone(data, base, apex);
  // The centre sees the top from below, so its order is reversed to turn counter-clockwise from
  // there.
  add_cone(data, {top.rbegin(), top.rend()}, apex);
  for (unsigned k = 0; k < base.size(); ++k) {
    const auto next = (k + 1) % base.size();
    add_cone(data, {base[k], top[k], top[next], base[next]}, apex);
  }
}

// Node (i, j, k) gets the id i + j * (n + 1) + k * (n + 1)², which shaken_block relies on. Nodes
// on the outside of the block stay in place.
void add_shaken_nodes(mesher::data_type& data, int n) {
  constexpr double amplitude = 0.15;
  std::mt19937 random;
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const double reach = std::min({i, j, k}) > 0 && std::max({i, j, k}) < n ? amplitude : 0;
        const auto shaken = [&](int coordinate) { return coordinate + reach * random_offset(random); };
        // Braces evaluate from left to right, which fixes the draws that x, y and z receive.
        data.pos.push_back({shaken(i), shaken(j), shaken(k)});
      }
}

}  // namespace

mesher::data_type cube(int n) {
  return grid_surface({.cells = {n, n, n},
                       .is_solid = [](const grid_point&) { return true; },
                       .position =
                           [](const grid_point& p) {
                             return point{1.0 * p[0], 1.0 * p[1], 1.0 * p[2]};
                           }});
}

mesher::data_type housing(int n) {
  constexpr int relaxations = 6;
  const auto at = [n](const grid_point& p, double shift) {
    // A shift of 0.5 gives the centre of a cell, 0 a grid point. Being a double, it also prevents
    // integer division.
    return point{(p[0] + shift) / n - 1, (p[1] + shift) / n - 0.5, (p[2] + shift) / n};
  };
  auto data = grid_surface({.cells = {2 * n, n, 2 * n},
                            .is_solid = [&](const grid_point& cell) { return housing_distance(at(cell, 0.5)) < 0; },
                            .position = [&](const grid_point& p) { return at(p, 0); }});
  for (int pass = 0; pass < relaxations; ++pass) relax(data);
  return data;
}

mesher::data_type shaken_block(int n) {
  constexpr unsigned wedge_column_period = 5, cone_period = 11;
  mesher::data_type data;
  add_shaken_nodes(data, n);
  const unsigned cells = static_cast<unsigned>(n), row = cells + 1, rise = row * row;
  for (unsigned k = 0; k < cells; ++k)
    for (unsigned j = 0; j < cells; ++j)
      for (unsigned i = 0; i < cells; ++i) {
        const unsigned a = i + j * row + k * rise, b = a + 1, c = b + row, d = a + row;
        const bool as_cones = (i + 3 * j + 5 * k) % cone_period == 0;
        // The test leaves out `k`, so a whole column is split along the same diagonal and
        // triangles meet triangles between layers. Cell (3, 1, 1) passes both tests (3 + 2 = 5, 3
        // + 3 + 5 = 11): its two wedges become 4 tetrahedra and 6 pyramids.
        if ((i + 2 * j) % wedge_column_period == 0) {
          add_prism(data, {a, b, c}, rise, as_cones);
          add_prism(data, {a, c, d}, rise, as_cones);
        } else {
          add_prism(data, {a, b, c, d}, rise, as_cones);
        }
      }
  return data;
}

mesher::data_type cloud(int n) {
  mesher::data_type data;
  std::mt19937 random;
  for (int k = 0; k < n * n * n; ++k) {
    // The column count before the push is the id of the node about to be added.
    data.isolated_nodes.push_back(data.pos.cols());
    data.pos.push_back({random_offset(random), random_offset(random), random_offset(random)});
  }
  return data;
}

}  // namespace quor::brickwork
