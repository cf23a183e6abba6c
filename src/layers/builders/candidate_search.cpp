#include "layers/builders/candidate_search.hpp"

#include <algorithm>
#include <bit>

#include "core/id_lists.hpp"
#include "geometry/near_nodes.hpp"
#include "layers/candidate_checks.hpp"

namespace quor::brickwork {
namespace {

/// Four corners, four sides and the whole face.
constexpr std::size_t tops_per_face = 9;

/// The layer points are a whole edge away from the front. A top above several corners comes down by these shares, to
/// the height of the regular triangle, tetrahedron and pyramid.
constexpr std::array<double, 5> descent_by_corner_count{0, 0, 0.1339745962155614, 0.18350341907227385,
                                                        0.2928932188134524};

/// How many of the nearest nodes become candidates, beside the side nodes. The build that is kept looks further than a
/// trial, and a top of a hexahedron or a wedge further than an apex.
unsigned nearest_count(const base_face& base, footing above) {
  constexpr unsigned apex_trial = 2, apex_commit = 6, top_trial = 4, top_commit = 8;
  if (above == footing::whole_base) return base.is_commit() ? apex_commit : apex_trial;
  return base.is_commit() ? top_commit : top_trial;
}

struct top_proposals {
  std::optional<sized_point> node_mean, corner_mean;
  sized_point search_centre;
};

void add(sized_point& sum, const sized_point& term) {
  sum.position += term.position;
  sum.size += term.size;
}

/// The layer points of `count` corners from `first` on. A mean needs them all.
top_proposals propose_top(const base_face& base, unsigned first, unsigned count) {
  const layer_site& site = base.site();
  sized_point feet, corner_sum, node_sum;
  bool has_corner_points = true, has_node_points = true;
  for (unsigned k = 0; k < count; ++k) {
    const unsigned corner = base.turn(first, k);
    const sized_point foot{site.kernel.point(base[corner]), site.kernel.size(base[corner])};
    const auto& corner_point = site.points.corner_point(base.id(), corner);
    const auto node_point = site.points.node_point(base[corner]);
    add(feet, foot);
    add(corner_sum, corner_point ? *corner_point : sized_point{foot.position + foot.size * base.own_facing().normal});
    if (node_point) add(node_sum, *node_point);
    has_corner_points &= corner_point.has_value();
    has_node_points &= node_point.has_value();
  }

  const auto lowered_mean = [&](const sized_point& sum) {
    const vec3 mean = sum.position / count;
    return sized_point{mean + descent_by_corner_count[count] * (feet.position / count - mean), sum.size / count};
  };
  top_proposals proposals{.search_centre = lowered_mean(corner_sum)};
  if (has_node_points) proposals.node_mean = lowered_mean(node_sum);
  if (has_corner_points)
    proposals.corner_mean = proposals.search_centre;
  else
    proposals.search_centre =
        proposals.node_mean.value_or(sized_point{proposals.search_centre.position, feet.size / count});
  return proposals;
}

bounding_box search_box(const sized_point& centre) {
  const vec3 reach{centre.size, centre.size, centre.size};
  return {centre.position - reach, centre.position + reach};
}

/// The front has passed over the node, so that no further element can reach it.
bool is_buried(const layer_site& site, node_id node) {
  return site.mesh.is_attached(node) && site.working_front.node_uses(node) == 0;
}

}  // namespace

candidate_search::candidate_search(const layer_site& site)
    : site_(site), new_nodes_(site.kernel.points()), memory_ids_(tops_per_face * site.front.id_count(), no_id) {
  new_nodes_.reset_box(site.kernel.box.low, site.kernel.box.high);
}

id_span candidate_search::fill_pool(const base_face& base, footing above, unsigned index, candidate_pool& pool,
                                    mersenne_twister& random) {
  const delaunay_mgr& kernel = site_.kernel;
  const unsigned corner_count = above == footing::corner ? 1 : above == footing::side ? 2 : base.corner_count();
  const top_proposals proposals = propose_top(base, index, corner_count);
  memory& known = memory_of(base, above, index, proposals.search_centre);
  neighbour_nodes(base, known, proposals.search_centre, nearest_count(base, above));

  const auto is_usable = [&](const std::optional<sized_point>& point) {
    return point && has_room_for(*point, base.tag(), near_nodes_, ball_factor, random);
  };
  pool.clear();
  if (is_usable(proposals.node_mean))
    pool.push_candidate_point({.weight = node_point_weight, .point = *proposals.node_mean, .is_node_mean = true});
  if (is_usable(proposals.corner_mean))
    pool.push_candidate_point({.weight = corner_point_weight, .point = *proposals.corner_mean});
  for (node_id node : near_nodes_)
    if (!is_buried(site_, node))
      pool.push_candidate_point(
          {.weight = node_weight, .point = {kernel.point(node), kernel.size(node)}, .node = node});
  return near_nodes_;
}

bool candidate_search::has_room_for(const sized_point& point, tag_type tag, id_span near_nodes, double radius,
                                    mersenne_twister& random) const {
  return locate_candidate_point(site_.kernel, random, point, tag, near_nodes, radius).has_value();
}

candidate_search::memory& candidate_search::memory_of(const base_face& base, footing above, unsigned index,
                                                      const sized_point& centre) {
  id_type& id = memory_ids_[tops_per_face * base.id() + 4 * static_cast<std::size_t>(above) + index];
  if (id == no_id) {
    node_range nodes = tet_nodes_in_box(centre);
    const auto is_base_node = [&](node_id node) { return has_node(base.nodes(), node); };
    if (std::ranges::any_of(remembered(nodes), is_base_node)) {
      // The box may be shared with other faces: this face keeps a copy without its own nodes.
      const id_type first = count_of(remembered_nodes_);
      for (id_type k = nodes.first; k < nodes.first + nodes.count; ++k)
        if (const node_id node = remembered_nodes_[k]; !is_base_node(node)) remembered_nodes_.push_back(node);
      nodes = {first, count_of(remembered_nodes_) - first};
    }
    memories_.push_back({.nodes = nodes});
    id = count_of(memories_) - 1;
  }
  return memories_[id];
}

candidate_search::node_range candidate_search::tet_nodes_in_box(const sized_point& centre) {
  constexpr std::uint64_t golden_ratio = 0x9E3779B97F4A7C15;
  const std::array bits{std::bit_cast<std::uint64_t>(centre.position.x),
                        std::bit_cast<std::uint64_t>(centre.position.y),
                        std::bit_cast<std::uint64_t>(centre.position.z), std::bit_cast<std::uint64_t>(centre.size)};
  std::uint64_t hash = 0;
  for (std::uint64_t word : bits) hash = (hash ^ word) * golden_ratio;
  known_box& known = known_boxes_[hash >> (64 - known_box_bits)];
  if (known.nodes && known.centre == bits) return *known.nodes;

  const id_type first = count_of(remembered_nodes_);
  const bounding_box box = search_box(centre);
  site_.kernel.locator.index().live_nodes_in_box(box.low, box.high, site_.kernel.node_elements(), remembered_nodes_);
  known = {bits, node_range{first, count_of(remembered_nodes_) - first}};
  return *known.nodes;
}

/// The `count` nodes of the search box that are nearest to its centre, then the side nodes; never a node of the base.
void candidate_search::neighbour_nodes(const base_face& base, const memory& known, const sized_point& centre,
                                       unsigned count) {
  near_nodes_.clear();
  append(near_nodes_, remembered(known.nodes));
  const bounding_box box = search_box(centre);
  new_nodes_.nodes_in_box(box.low, box.high, near_nodes_);
  std::erase_if(near_nodes_, [&](node_id node) { return contains(base.side_nodes(), node); });

  if (near_nodes_.size() > count)
    nearest_k_nodes(centre.position, count);
  else
    std::ranges::sort(near_nodes_);
  append(near_nodes_, base.side_nodes());
}

void candidate_search::nearest_k_nodes(const vec3& centre, unsigned count) {
  by_distance_.clear();
  for (node_id node : near_nodes_) by_distance_.emplace_back(squared_distance(centre, site_.kernel.point(node)), node);
  std::sort(by_distance_.begin(), by_distance_.end());
  near_nodes_.resize(count);
  for (unsigned k = 0; k < count; ++k) near_nodes_[k] = by_distance_[k].second;
}

}  // namespace quor::brickwork
