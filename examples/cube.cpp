// Builds the surface of a cube, saves it, loads it again and prints the record.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <quor/brickwork/mesher.hpp>

using quor::brickwork::mesher;

namespace {

using grid_point = std::array<int, 3>;

/// The unit cube, with `n` x `n` quadrangles on each side, all facing outwards.
mesher::data_type cube_surface(int n) {
  mesher::data_type data;
  std::map<grid_point, unsigned> ids;
  const auto node_at = [&](const grid_point& p) {
    const auto [entry, is_new] = ids.try_emplace(p, data.pos.cols());
    if (is_new) data.pos.push_back({1.0 * p[0] / n, 1.0 * p[1] / n, 1.0 * p[2] / n});
    return entry->second;
  };

  for (int axis = 0; axis < 3; ++axis) {
    const auto node = [&](int level, int u, int v) {
      grid_point p{};
      p[axis] = level;
      p[(axis + 1) % 3] = u;
      p[(axis + 2) % 3] = v;
      return node_at(p);
    };
    for (int u = 0; u < n; ++u)
      for (int v = 0; v < n; ++v) {
        data.connectB.push_back({node(0, u, v), node(0, u, v + 1), node(0, u + 1, v + 1), node(0, u + 1, v)});
        data.connectB.push_back({node(n, u, v), node(n, u + 1, v), node(n, u + 1, v + 1), node(n, u, v + 1)});
      }
  }
  return data;
}

void print(void* /*pass_thru*/, unsigned /*level*/, const char* text) { std::fputs(text, stdout); }

}  // namespace

int main() {
  const char* path = "cube.txt";
  mesher::data_type data;
  if (!cube_surface(8).save(path) || data.load(path) < 0) {
    std::fprintf(stderr, "Cannot write and read %s.\n", path);
    return EXIT_FAILURE;
  }
  std::printf("%s holds %u nodes and %u quadrangles.\n", path, data.pos.cols(), data.connectB.cols());

  data.print_info(print);
  return data.error_raised() ? EXIT_FAILURE : EXIT_SUCCESS;
}
