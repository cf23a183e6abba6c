#pragma once

#include <memory>
#include <span>

#include "kernel/point_locator.hpp"
#include "kernel/segment_walker.hpp"
#include "mesh/tet_mesh.hpp"

namespace quor::brickwork {

/// Tetrahedra that carry a size field. They stand on a copy of the nodes, under the same ids, so that the field stays
/// as it is whatever becomes of the working mesh.
class background_mesh {
public:
  /// Null when there is no tetrahedron, when one is flat or inverted, or when they do not fit together.
  /// `tags` has one entry for each tetrahedron, or none if they all belong to the domain.
  static std::unique_ptr<background_mesh> load(point_span points, size_span sizes, std::span<const tet> tets,
                                               std::span<const tag_type> tags, segment_walker* fallback = nullptr);

  /// An empty one.
  explicit background_mesh(segment_walker* fallback) : walker_(locator_, {.fallback = fallback}) {}

  segment_walker& walker() { return walker_; }

private:
  void index_nodes();

  tet_mesh mesh_;
  point_locator locator_{mesh_};
  segment_walker walker_;
};

}  // namespace quor::brickwork
