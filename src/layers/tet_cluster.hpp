// The tetrahedra that fill a candidate element.
#pragma once

#include <optional>

#include "core/bit_vector.hpp"
#include "mesh/hard_entities.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

/// The faces of a candidate as triangles, each facing inwards.
using skin_triangles = static_vector<triangle, 12>;

/// Finds and judges one cluster at a time.
class tet_cluster {
public:
  /// `used` are the tetrahedra that cannot be had; `hard` is what the elements must keep.
  tet_cluster(const tet_mesh& tets, const bit_vector& used, const hard_entities<face>& hard)
      : tets_(tets), used_(used), hard_(hard) {}

  /// Whether the unused tetrahedra within the skin fill the candidate. Every triangle of it must be a face of the mesh.
  bool collect_inner_tets(const element& candidate, const skin_triangles& skin);

  /// The subdomain of the collected tetrahedra, unless they lie in several or merging them would swallow a hard node or
  /// edge.
  std::optional<tag_type> accept_cluster(const element& candidate) const;

  id_span inner_tets() const { return inner_; }

private:
  std::optional<element_id> find_seed(const skin_triangles& skin) const;
  bool flood(element_id seed, const skin_triangles& skin);
  bool cluster_faces_match(const element& candidate) const;
  bool swallows_hard_entity(const tet& t, const element& candidate) const;

  const tet_mesh& tets_;
  const bit_vector& used_;
  const hard_entities<face>& hard_;
  id_list inner_;
};

}  // namespace quor::brickwork
