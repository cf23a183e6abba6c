// The greedy pass that trades small groups of elements for nobler ones on the same nodes, best gain first.
#pragma once

#include <array>
#include <cstdint>

#include "optim/optimiser.hpp"

namespace quor::brickwork {

enum class pattern : std::uint8_t {
  remove_flat_tet,
  turn_pyramid,
  turn_pyramid_pair,
  split_pyramid,
  split_wedge,
  pyramid_of_tets,
  wedge_of_pyramid_and_tet,
  hex_of_wedges,
  wedge_of_tets,
  hex_of_tets,
  hex_of_pyramids,
  hex_of_pyramids_and_tets,
  wedge_around_node,
  hex_around_node,
  capped_hex_around_node,
  hex_around_edge,
};
inline constexpr unsigned pattern_count = static_cast<unsigned>(pattern::hex_around_edge) + 1;

struct pattern_settings {
  bool remove_nodes = true;        ///< Allows the patterns that remove an inner node.
  bool transform_elements = true;  ///< Allows all the others.
  bool conformal = true;           ///< No pattern may leave a quadrangle against two triangles.
  double matched_face_gain = 2;    ///< The worth of a quadrangle that meets a quadrangle, or the boundary.
  double hard_face_gain = 4;       ///< The same, when it is a hard face.
  double min_quality = 0.01;
  double min_quality_ratio = 1e-12;  ///< Of the worst new element to the worst old one.
  double gain_threshold = 1.01;      ///< A pattern must gain more than this.
  id_type operation_limit = no_id;
};

struct pattern_report {
  double best_gain = 0;  ///< 0 when nothing was applied.
  std::array<id_type, pattern_count> counts{};

  id_type count(pattern p) const { return counts[static_cast<unsigned>(p)]; }
};

/// Works with the optimiser's `params` and `criteria`, and respects its `excluded_elements` and `changed_nodes`.
class pattern_optimiser {
public:
  explicit pattern_optimiser(optimiser_h8& optimiser) : optimiser_(optimiser) {}

  void setup_pattern_pass(const pattern_settings& settings) { settings_ = settings; }

  /// One pass over the mesh, which goes on around each change until no pattern gains enough.
  pattern_report apply_best_patterns();

private:
  optimiser_h8& optimiser_;
  pattern_settings settings_;
};

}  // namespace quor::brickwork
