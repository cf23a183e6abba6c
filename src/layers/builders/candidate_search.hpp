// Where the candidates for a top come from: the layer points, and the nodes that are near them.
#pragma once

#include <array>
#include <cstdint>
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

/// Serves the builders of one layer. A face is built on many times while the tetrahedra stay as they are, so the nodes
/// that they have near each of its tops are remembered. Where a node could be made is asked anew at every build, with
/// the asking builder's own generator.
class candidate_search {
public:
  explicit candidate_search(const layer_site& site);

  /// Replaces the content of `pool` by the candidates above corner or side `index` (0 for the whole face).
  /// Gives the nodes that are near them, valid until the next call.
  id_span fill_pool(const base_face& base, footing above, unsigned index, candidate_pool& pool,
                    mersenne_twister& random);

  /// Whether a node could be made at `point`: in the unmeshed part of the subdomain, and clear of `near_nodes`.
  bool has_room_for(const sized_point& point, tag_type tag, id_span near_nodes, double radius,
                    mersenne_twister& random) const;

  void index_new_node(node_id node) { new_nodes_.insert(node); }

private:
  /// A range of `remembered_nodes_`.
  struct node_range {
    id_type first = 0, count = 0;
  };

  /// The nodes of the tetrahedra in the search box of one top of one face, but not in the face.
  struct memory {
    node_range nodes;
  };

  /// A search box, by the bits of its centre, and the nodes of the tetrahedra in it.
  struct known_box {
    std::array<std::uint64_t, 4> centre{};
    std::optional<node_range> nodes;
  };
  static constexpr unsigned known_box_bits = 10;

  memory& memory_of(const base_face& base, footing above, unsigned index, const sized_point& centre);
  node_range tet_nodes_in_box(const sized_point& centre);
  id_span remembered(const node_range& nodes) const {
    return id_span(remembered_nodes_).subspan(nodes.first, nodes.count);
  }
  void neighbour_nodes(const base_face& base, const memory& known, const sized_point& centre, unsigned count);
  void nearest_k_nodes(const vec3& centre, unsigned count);

  const layer_site& site_;
  node_octree new_nodes_;

  id_list memory_ids_;  ///< For each top of each face of the front; `no_id` until it is first asked for.
  std::vector<memory> memories_;
  id_list remembered_nodes_;
  /// Some of the search boxes asked about so far, by a hash of their centres. Faces that meet often ask about the same
  /// box, and the tetrahedra do not change while a layer forms.
  std::array<known_box, std::size_t{1} << known_box_bits> known_boxes_{};

  id_list near_nodes_;
  std::vector<std::pair<double, node_id>> by_distance_;
};

}  // namespace quor::brickwork
