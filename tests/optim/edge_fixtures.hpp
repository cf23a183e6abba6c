// Small meshes on which the operators are tried, and a background mesh that gives them sizes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/id_lists.hpp"
#include "kernel/delaunay_mgr.hpp"
#include "kernel/point_locator.hpp"
#include "kernel/segment_walker.hpp"
#include "mesh/walks.hpp"
#include "optim/edge_passes.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {

/// The cell at the centre of a block of three cells a side.
inline constexpr unsigned middle_cell = 13;

/// The edge of a spindle, from its top to its bottom.
inline constexpr edge spindle_axis{0, 1};

/// `n` tetrahedra around the edge from (0, 0, height) to (0, 0, -height). Their ring, from node 2 on, has radius 1.
inline plain_mesh make_spindle(unsigned n, double height) {
  plain_mesh spindle{.points = {{0, 0, height}, {0, 0, -height}}, .elements = {}};
  for (unsigned k = 0; k < n; ++k) {
    const double angle = -2 * std::numbers::pi * k / n;
    spindle.points.push_back({std::cos(angle), std::sin(angle), 0});
    spindle.elements.push_back(tet_record(1, 0, 2 + k, 2 + (k + 1) % n));
  }
  return spindle;
}

/// A size field that is linear, so that every interpolation must reproduce it.
inline double graded_size(const vec3& p) { return 0.2 + 0.8 * p.x; }

/// Tetrahedra on the block of n cells a side, with the size `size_at` gives each node, and the walker that reads them.
/// The locator's box reaches one cell beyond the block.
struct background_block {
  background_block(unsigned n, double (*size_at)(const vec3&)) {
    load_mesh(mesh, make_block(shape::T4, n));
    for (node_id node = 0; node < mesh.node_count(); ++node) mesh.set_size(node, size_at(mesh.point(node)));
    const double beyond = n + 1.0;
    locator.reset({-1, -1, -1}, {beyond, beyond, beyond}, all_ids(mesh.node_count()));
  }
  tet_mesh mesh;
  point_locator locator{mesh};
  segment_walker walker{locator};
};

/// A loaded mesh with its optimiser, and what it must keep.
template <class Store, class Optimiser>
struct workbench {
  explicit workbench(const plain_mesh& given, const load_options& options = {}) {
    load_mesh(mesh, given, options);
    promise = promise_of(mesh);
    opt.collect_fixed_nodes();
  }

  /// Runs the edge optimiser on an edge or a face diagonal.
  std::optional<double> optimise(const edge& e, const edge_rules& rules) {
    for (element_id id = 0; id < mesh.element_count(); ++id)
      if (const auto k = edge_or_diagonal_index(mesh.element(id), e[0], e[1]); k && mesh.is_live(id))
        return optimise_edge(opt, {id, *k}, rules, new_nodes);
    ADD_FAILURE() << "no element joins nodes " << e[0] << " and " << e[1];
    return std::nullopt;
  }

  shape_counts counts() const { return count_element_kinds(inside_elements(mesh)); }
  double worst_quality() const { return min_quality(mesh.points(), inside_elements(mesh)); }

  /// Valid, with the volume and boundary that it had, and no stale quality.
  testing::AssertionResult is_sound() const {
    for (element_id e = 0; e < mesh.element_count(); ++e)
      if (mesh.is_inside(e) && std::abs(mesh.quality(e) - shape_quality(mesh.points(), mesh.element(e))) > 1e-12)
        return testing::AssertionFailure() << "element " << e << " has a stale quality";
    return is_valid_mesh(mesh, promise);
  }

  root_context context;
  Store store;
  typename Optimiser::mesh_type& mesh = store;
  Optimiser opt{store, context};
  mesh_promise promise;
  id_list new_nodes;
};

using tet_bench = workbench<delaunay_mgr, optimiser_th4>;
using mixed_bench = workbench<mixed_mesh, optimiser_h8>;

}  // namespace quor::brickwork
