// Searches among the tetrahedra around a node, for callers to whom any match will do.
#pragma once

#include <optional>

#include "mesh/shell_step.hpp"

namespace quor::brickwork {

/// A tetrahedron around `node` for which `wanted(id)` holds. The search spreads from `start`, which holds the node or
/// is `no_id` for none, so it is short when a match is near. It takes a new stamp of the store.
std::optional<element_id> search_ball(const tet_mesh& mesh, node_id node, element_id start, auto wanted) {
  if (start == no_id) return std::nullopt;
  stamp_array::dense_walk visited = mesh.stamps().new_dense_walk(mesh.element_count());
  id_list& queue = mesh.walk_stack();
  std::size_t queued = 0;
  // Whether a neighbour is new cannot be predicted, so each is written down, and kept or not without a branch.
  const auto enqueue = [&](element_id t) {
    queue[queued] = t;
    queued += visited.visit(t) ? 1U : 0U;
  };
  const auto make_room = [&] {
    constexpr std::size_t growth_step = 64;
    if (queued + tet_mesh::max_faces > queue.size()) queue.resize(queued + growth_step);
  };

  make_room();
  enqueue(start);
  for (std::size_t i = 0; i < queued; ++i) {
    const element_id t = queue[i];
    if (wanted(t)) return t;
    make_room();
    const unsigned corner = slot_of(mesh.element(t), node);
    for (unsigned k = 1; k < tet_mesh::max_faces; ++k) {
      const element_id next = mesh.neighbour(t, corner ^ k);
      enqueue(next == no_id ? t : next);
    }
  }
  return std::nullopt;
}

}  // namespace quor::brickwork
