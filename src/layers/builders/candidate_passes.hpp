#pragma once

#include <algorithm>

#include "layers/builders/base_face.hpp"
#include "layers/builders/candidate_pool.hpp"
#include "layers/builders/candidate_shapes.hpp"

namespace quor::brickwork {

/// The tests that thin out and weigh a pool. Below, x is the candidate and "front" is the working front.
/// Shapes are weighed with the exponent w, the layer weight (2w for a face or an angle), and lengths with 1 - w.
class candidate_passes {
public:
  candidate_passes(const base_face& base, candidate_pool& pool) : base_(base), site_(base.site()), pool_(pool) {}

  // ---- The pair (a, x) as an edge of the element

  /// It must not be the diagonal of a front quadrangle.
  void quad_diagonal_exclusion_pass(node_id a);
  /// It must not run past one of the listed nodes. Only existing nodes are tested: a proposed position stays.
  void clearance_pass(node_id a, id_span near_nodes);
  /// The same test for every candidate, proposed positions too.
  void clearance_test(node_id a, id_span near_nodes);
  /// It should have the length that the sizes ask for.
  void metric_distance_pass(node_id a);
  void edge_weight_pass(node_id a);
  /// It must rise from the faces of the front beside this corner of the base, and should stand square on them.
  void side_cone_passes(unsigned corner);
  /// The same for the base.
  void base_cone_pass(unsigned corner);

  // ---- The pair (a, x) as a diagonal of the element

  /// Across a quadrangle: it must be neither a hard edge nor a side of a front quadrangle.
  void face_diagonal_pass(node_id a);
  /// Through a hexahedron: it must be neither a hard edge nor a side of a front face.
  void body_diagonal_pass(node_id a);
  /// A front quadrangle that has it as a diagonal must also hold `b`.
  void diagonal_member_pass(node_id a, node_id b);

  // ---- The face that x completes, as its last node

  /// If the front has a quadrangle with this diagonal, x must be one of its nodes.
  void quad_member_pass(const edge& diagonal);
  /// The two diagonals must belong to the same front quadrangle, or both to none.
  void close_quad_pass(const triangle& others);
  /// It should be plane.
  void flatness_pass(const triangle& others);
  void quad_quality_pass(const triangle& others);
  /// The flatness pass and then the quality pass, with one measure of each quadrangle.
  void flatness_and_quad_quality_pass(const triangle& others);
  void quad_face_weight_pass(const triangle& others);

  /// The triangle (b, a, x) must rise from `reference`, which has the side (a, b), and should stand square on it.
  void face_penalty_pass(const facing& reference, const edge& side);
  void triangle_quality_pass(const edge& others);
  void tri_face_weight_pass(const edge& others);

  // ---- The whole element

  /// The last pass of a pool: `quality_with(position)` is that of the finished element. Since a quality is at most 1,
  /// a candidate that is already no heavier than an earlier winner is dropped unmeasured.
  void element_quality_pass(auto quality_with) {
    double best = 0;
    pool_.reweigh([&](const candidate_point& x) {
      if (x.weight <= best) return 0.0;
      const double factor = quality_factor(quality_with(x.point.position), site_.layer_weight);
      best = std::max(best, x.weight * factor);
      return factor;
    });
  }

private:
  double quality_factor(double quality, double exponent) const {
    return quality >= quality_floor ? site_.power(quality, exponent) : 0;
  }
  double rise_factor(double sine) const;
  bool is_screened(node_id a, id_span near_nodes, const candidate_point& x) const;
  void cone_pass(const vec3& apex, const facing& f);
  const vec3& point(node_id node) const { return site_.kernel.point(node); }

  const base_face& base_;
  const layer_site& site_;
  candidate_pool& pool_;
};

}  // namespace quor::brickwork
