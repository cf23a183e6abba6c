// Measures the elements of a store from its present coordinates.
#pragma once

#include <algorithm>

#include "geometry/quality.hpp"
#include "mesh/mesh_store.hpp"

namespace quor::brickwork {

/// Computes and stores the quality of each listed element. Returns the smallest, 1 for an empty list.
template <class Traits>
double min_quality(mesh_store<Traits>& mesh, id_span ids) {
  double worst = 1;
  for (element_id e : ids) {
    mesh.set_quality(e, shape_quality(mesh.points(), mesh.element(e)));
    worst = std::min(worst, mesh.quality(e));
  }
  return worst;
}

enum class measured_elements { live, inside };

/// Computes and stores the quality of the chosen elements; the others get 0. Returns the smallest quality computed, 1
/// if there is none.
template <class Traits>
double update_qualities(mesh_store<Traits>& mesh, measured_elements chosen) {
  double worst = 1;
  for (element_id e = 0; e < mesh.element_count(); ++e) {
    const bool measured = chosen == measured_elements::inside ? mesh.is_inside(e) : mesh.is_live(e);
    mesh.set_quality(e, measured ? shape_quality(mesh.points(), mesh.element(e)) : 0);
    if (measured) worst = std::min(worst, mesh.quality(e));
  }
  return worst;
}

/// Six times the volume of the elements inside the domain.
template <class Traits>
double volume6(const mesh_store<Traits>& mesh) {
  double sum = 0;
  for (element_id e = 0; e < mesh.element_count(); ++e)
    if (mesh.is_inside(e)) sum += element_volume6(mesh.points(), mesh.element(e));
  return sum;
}

}  // namespace quor::brickwork
