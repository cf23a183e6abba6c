// Where the candidates for a top come from: the layer points, and the nodes that are near them.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "layers/builders/base_face.hpp"
#include "layers/builders/candidate_pool.hpp"

namespace quor::brickwork {

/// No node is proposed within this metric distance of an existing one.
inline constexpr double ball_factor = 0.6;

/// The weights with which candidates start.
inline constexpr double node_weight = 1.0, node_point_weight = 0.9, corner_point_weight = 0.8;

/// The part of the base that a top stands above.
enum class footing { corner, side, whole_base };

/// Serves one layer. A face is built on many times while the tetrahedra stay as they are, so what they have answered
/// about it is remembered.
class candidate_search {
public:
  explicit candidate_search(const layer_site& site);

  /// Replaces the content of `pool` by the candidates above corner or side `index` (0 for the whole face).
  /// Gives the nodes that are near them, valid until the next call.
  id_span fill_pool(const base_face& base, footing above, unsigned index, candidate_pool& pool);

  /// Whether a node could be made at `point`: in the unmeshed part of the subdomain, and clear of `near_nodes`.
  bool has_room_for(const sized_point& point, tag_type tag, id_span near_nodes, double radius);

  void index_new_node(node_id node) { new_nodes_.insert(node); }

private:
  /// What the tetrahedra have answered about one top of one face.
  struct memory {
    id_type first_node = 0, node_count = 0;  ///< The nodes in its search box, as a range of `remembered_nodes_`.
    std::optional<bool> node_mean_is_inside, corner_mean_is_inside;
  };

  memory& memory_of(const base_face& base, footing above, unsigned index, const sized_point& centre);
  void neighbour_nodes(const base_face& base, const memory& known, const sized_point& centre, unsigned count);
  void nearest_k_nodes(const vec3& centre, unsigned count);

  const layer_site& site_;
  node_octree new_nodes_;
  mersenne_twister random_;

  id_list memory_ids_;  ///< For each top of each face of the front; `no_id` until it is first asked for.
  std::vector<memory> memories_;
  id_list remembered_nodes_;

  id_list near_nodes_;
  std::vector<std::pair<double, node_id>> by_distance_;
};

}  // namespace quor::brickwork
