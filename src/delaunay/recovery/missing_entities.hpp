// What the input asks for, and what of it the mesh lacks.
#pragma once

#include <span>
#include <vector>

#include "delaunay/recovery/recovery_site.hpp"

namespace quor::brickwork {

struct boundary_entities {
  std::span<const triangle> faces;
  std::span<const edge> edges;
  id_span nodes;
};

/// The first entries of each list of faces or edges are set aside as blocked; the others are open.
struct missing_entities {
  std::vector<triangle> faces;
  std::vector<edge> edges;
  id_list nodes;  ///< Those of the missing faces and edges too, each once.
  id_type faces_set_aside = 0, edges_set_aside = 0;

  std::span<triangle> open_faces() { return std::span(faces).subspan(faces_set_aside); }
  std::span<edge> open_edges() { return std::span(edges).subspan(edges_set_aside); }
  id_type face_and_edge_count() const { return count_of(faces) + count_of(edges); }
  id_type set_aside_count() const { return faces_set_aside + edges_set_aside; }
};

/// In the order of the input.
missing_entities list_missing_entities(const recovery_site& site, const boundary_entities& input);

/// Records the missing faces and edges as conflicts. So are then the hard edges at each conflicting node, and the hard
/// faces at each conflicting edge.
void record_missing_entities(recovery_site& site, const missing_entities& missing);

}  // namespace quor::brickwork
