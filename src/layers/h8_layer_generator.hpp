// Fills a tetrahedrised domain with layers of elements, from its walls inwards.
#pragma once

#include <memory>

#include "delaunay/layer_generator.hpp"
#include "layers/boundary_front.hpp"
#include "layers/layer_settings.hpp"
#include "mesh/mixed_mesh.hpp"

namespace quor::brickwork {

/// Each wave merges the tetrahedra that fill the candidate elements of the wave before, moves the front across them,
/// and proposes new candidates on it. When there are none, the remaining tetrahedra join the mixed mesh as they are.
///
/// From the first wave on, `mesh` stands on the kernel's nodes, and its hard entities are those that the kernel has
/// recovered. After the last, it fills the domain and is linked, though not yet conformal.
/// The mesh, the kernel and the arrays of `boundary` must outlive the generator.
class h8_layer_generator final : public layer_generator {
public:
  h8_layer_generator(mixed_mesh& mesh, const layer_settings& settings, const input_boundary& boundary);
  ~h8_layer_generator() override;

  bool refine_wave(delaunay_mgr& kernel, id_list& nodes, const run_context& context) override;
  void convert_unrefined(delaunay_mgr& kernel, const run_context& context) override;

private:
  class waves;

  mixed_mesh& mesh_;
  layer_settings settings_;
  input_boundary boundary_;
  std::unique_ptr<waves> waves_;  ///< Null before the first wave and after the last.
};

}  // namespace quor::brickwork
