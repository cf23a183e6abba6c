// The surface of a part that is made of the cells of a grid.
#pragma once

#include <array>
#include <functional>
#include <map>

#include <quor/brickwork/mesher.hpp>

using grid_point = std::array<int, 3>;

struct grid_part {
  grid_point cells;                                                  ///< The number of cells along each axis.
  std::function<bool(const grid_point&)> is_solid;                   ///< Whether a cell belongs to the part.
  std::function<std::array<double, 3>(const grid_point&)> position;  ///< Where a grid point lies.
  bool is_ring = false;                                              ///< Whether the second axis closes on itself.

  grid_point wrapped(grid_point p) const {
    if (is_ring) p[1] = (p[1] + cells[1]) % cells[1];
    return p;
  }

  bool holds(const grid_point& cell) const {
    for (int axis = 0; axis < 3; ++axis)
      if (cell[axis] < 0 || cell[axis] >= cells[axis]) return false;
    return is_solid(cell);
  }
};

/// A record with one quadrangle for each side of a solid cell that no other covers, all oriented alike.
inline quor::brickwork::mesher::data_type grid_surface(const grid_part& part) {
  quor::brickwork::mesher::data_type data;
  std::map<grid_point, unsigned> ids;

  const auto node_at = [&](const grid_point& p) {
    const auto [entry, is_new] = ids.try_emplace(p, data.pos.cols());
    if (is_new) data.pos.push_back(part.position(p));
    return entry->second;
  };
  const auto add_side_if_bare = [&](const grid_point& cell, int axis, int side) {
    grid_point beyond = cell;
    beyond[axis] += 2 * side - 1;
    if (part.holds(part.wrapped(beyond))) return;
    const auto corner = [&](int u, int v) {
      grid_point p = cell;
      p[axis] += side;
      p[(axis + 1 + side) % 3] += u;
      p[(axis + 2 - side) % 3] += v;
      return node_at(part.wrapped(p));
    };
    data.connectB.push_back({corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)});
  };

  for (int k = 0; k < part.cells[2]; ++k)
    for (int j = 0; j < part.cells[1]; ++j)
      for (int i = 0; i < part.cells[0]; ++i)
        if (part.is_solid({i, j, k}))
          for (int side = 0; side < 6; ++side) add_side_if_bare({i, j, k}, side / 2, side % 2);
  return data;
}
