#include <cstdio>

#include <quor/brickwork/mesher.hpp>

int main() {
  using quor::brickwork::mesher;

  // A column for each node and for each face. A triangle among quadrangles has -1U as its fourth id.
  mesher::data_type data;
  data.pos = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  data.connectB = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};

  mesher cube_mesher;
  cube_mesher.settings.strictness = 2;  // Every quadrangle is kept, or the run fails.
  cube_mesher.run(data);

  if (data.error_raised() || data.warning_raised()) std::fprintf(stderr, "%s: %s", data.error_name, data.error_msg);
  if (data.error_raised()) return 1;

  quor::dense2D<double> nodes;
  quor::dense2D<unsigned> hexes, wedges, pyramids, tets;
  data.extract(nodes, hexes, wedges, pyramids, tets);
  for (unsigned j = 0; j < hexes.cols(); ++j) {
    std::printf("Hexahedron %u:", j);
    for (unsigned node : hexes.col(j)) std::printf(" %u", node);
    std::printf("\n");
  }
  std::printf("Volume %g, lowest quality %g\n", data.volume, data.Qmin);
}
