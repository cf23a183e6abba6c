// A mesh under the pattern optimiser.
#pragma once

#include <algorithm>
#include <numeric>

#include "core/mersenne_twister.hpp"
#include "hexdom/patterns/candidates.hpp"
#include "hexdom/patterns/catalogue.hpp"
#include "hexdom/patterns/pattern_optimiser.hpp"
#include "optim/edge_fixtures.hpp"

namespace quor::brickwork {

/// The tetrahedron or pyramid on a face that turns counter-clockwise seen from the apex.
inline element cone(const face& f, node_id apex) {
  // The two records wind their bases in opposite ways: the face 0, 1, 2 under apex 8 gives
  // tet_record(2, 1, 0, 8), the square 0, 1, 2, 3 gives pyramid_record(0, 1, 2, 3, 8).
  return is_triangle(f) ? tet_record(f[2], f[1], f[0], apex) : pyramid_record(f[0], f[1], f[2], f[3], apex);
}

inline element positive_tet(point_span points, node_id a, node_id b, node_id c, node_id d) {
  // Swapping two nodes flips the sign of the volume. Four nodes in one plane have no positive
  // order and come back swapped.
  return volume(points, tet_record(a, b, c, d)) > 0 ? tet_record(a, b, c, d) : tet_record(b, a, c, d);
}

inline bool has_face(const element& e, const face& f) {
  // Any result but zero counts, so a face is found from either of the two elements that share it,
  // though they turn it in opposite ways.
  return std::ranges::any_of(faces_of(e), [&](const face& own) { return compare_tri_or_quad(own, f) != 0; });
}

/// The same mesh with each element, a hexahedron excepted, in any of its local numberings.
inline plain_mesh renumbered(plain_mesh mesh, mersenne_twister& random) {
  for (element& e : mesh.elements) {
    if (shape_of(e) == shape::H8) continue;
    element turned = e;
    // Shuffles until the outer faces agree again, which leaves the rotations of the element. A
    // tetrahedron succeeds once in 2 tries on average, a pyramid once in 30, a wedge once in 120;
    // a hexahedron would need 1680.
    do {
      random.shuffle(std::span<node_id>(turned.data(), node_count(e)));
    } while (outer_faces_of(std::array<element, 1>{turned}) != outer_faces_of(std::array<element, 1>{e}));
    e = turned;
  }
  return mesh;
}

struct pattern_bench : mixed_bench {
  explicit pattern_bench(const plain_mesh& given, const load_options& options = {.hard_boundary = false})
      : mixed_bench(given, options) {}

  pattern_report run() {
    // The assignment inside the call relaxes the promise together with the adjacency. Neither is
    // set back to conformal by a later run.
    if (!settings.conformal) mesh.adjacency().set_conforming_mode(promise.conformal = false);
    pattern_optimiser patterns(opt);
    patterns.setup_pattern_pass(settings);
    return patterns.apply_best_patterns();
  }

  void exclude_from(element_id first) {
    for (element_id e = first; e < mesh.element_count(); ++e) opt.excluded_elements.set(e);
  }

  /// The candidate of this pattern that gains most, with its gain.
  std::pair<double, pattern_candidate> best_of(pattern code, asking who = asking::every_element) {
    // Starts from a gain of 0 and takes strictly greater ones, so a result of 0 means that no
    // candidate is worth taking, and the candidate beside it is then a blank.
    std::pair<double, pattern_candidate> best{};
    candidate_list found;
    for (element_id e = 0; e < mesh.element_count(); ++e) {
      element_candidates(mesh, e, who, found);
      for (pattern_candidate candidate : found)
        if (const double gain = candidate.code == code ? score_pattern({opt, settings}, candidate) : 0;
            gain > best.first)
          best = {gain, candidate};
    }
    return best;
  }
  double gain_of(pattern code) { return best_of(code).first; }

  pattern_settings settings;
};

}  // namespace quor::brickwork
