/*
 * Fills the skin of a candidate with tetrahedra, spreading from one unused tetrahedron across
 * every face that is not on the skin, and then judges the cluster by its subdomain and by the hard
 * nodes and edges it would lose. The cluster stays in `inner_` until the next collection, so
 * collecting comes before accepting.
 */
#include "layers/tet_cluster.hpp"

#include <algorithm>

#include "mesh/carrying_tets.hpp"

namespace quor::brickwork {
namespace {

bool holds(const skin_triangles& skin, const triangle& t) {
  // Equal sums are only a cheap filter: (2, 5, 9) and (3, 4, 9) both give 16, so the full
  // comparison still decides.
  const auto sum = [](const triangle& nodes) { return nodes[0] + nodes[1] + nodes[2]; };
  return std::ranges::any_of(skin,
                             [&](const triangle& own) { return sum(own) == sum(t) && compare_triangles(own, t) == 1; });
}

}  // namespace

bool tet_cluster::collect_inner_tets(const element& candidate, const skin_triangles& skin) {
  const auto seed = find_seed(skin);
  if (!seed || !flood(*seed, skin)) return false;

  // A flat tetrahedron on one of the quadrangles may already belong to what lies on its other side.
  const std::size_t taken = std::erase_if(inner_, [&](element_id t) { return used_.test(t); });
  // With nothing erased, the fill has already met the whole skin. After an erasure the border is
  // another one and is compared afresh, with either diagonal allowed on a quadrangle.
  return taken == 0 || cluster_faces_match(candidate);
}

std::optional<element_id> tet_cluster::find_seed(const skin_triangles& skin) const {
  for (const triangle& t : skin)
    if (const auto seed = tet_in_front_of(tets_, t); seed && !used_.test(*seed)) return seed;
  return std::nullopt;
}

/// Leaves the stamp on the tetrahedra that it reaches.
bool tet_cluster::flood(element_id seed, const skin_triangles& skin) {
  stamp_array& reached = tets_.stamps();
  reached.new_stamp();
  inner_.clear();
  reached.append_unique(inner_, seed);
  unsigned met = 0;
  for (std::size_t i = 0; i < inner_.size(); ++i) {
    const element_id t = inner_[i];
    for (unsigned k = 0; k < tet_mesh::max_faces; ++k) {
      const element_id across = tets_.neighbour(t, k);
      // Tested before the neighbour, so that a skin triangle on the border of the mesh is not
      // taken for a leak.
      if (holds(skin, element_face(tets_.element(t), k))) {
        // A skin that is met more often than it has triangles does not bound the cluster: the fill has got out.
        if (++met > skin.size()) return false;
      } else if (across == no_id) {
        return false;
      } else {
        reached.append_unique(inner_, across);
      }
    }
  }
  return met == skin.size();
}

bool tet_cluster::cluster_faces_match(const element& candidate) const {
  skin_triangles bounding;
  for (element_id t : inner_) {
    for (unsigned k = 0; k < tet_mesh::max_faces; ++k) {
      const element_id across = tets_.neighbour(t, k);
      // An erased tetrahedron keeps its stamp but is used, so the faces towards it count as
      // bounding.
      if (tets_.stamps().is_marked(across) && !used_.test(across)) continue;
      if (bounding.full()) return false;
      bounding.push_back(element_face(tets_.element(t), k));
    }
  }

  unsigned matched = 0;
  for (const face& f : faces_of(candidate)) {
    const auto has_halves = [&](unsigned corner) {
      return holds(bounding, corner_triangle(f, corner)) && holds(bounding, corner_triangle(f, corner + 2));
    };
    if (is_triangle(f) ? !holds(bounding, as_triangle(f)) : !has_halves(0) && !has_halves(1)) return false;
    // A triangle counts 1 and a quadrangle 2, so an H8 needs exactly 12 bounding triangles; a
    // surplus one means that the cluster has a further border.
    matched += node_count(f) - 2;
  }
  return matched == bounding.size();
}

std::optional<tag_type> tet_cluster::accept_cluster(const element& candidate) const {
  if (inner_.empty() || !tets_.is_inside(inner_.front()) || !tets_.same_color(inner_)) return std::nullopt;
  for (element_id t : inner_)
    if (swallows_hard_entity(tets_.element(t), candidate)) return std::nullopt;
  return tets_.tag(inner_.front());
}

bool tet_cluster::swallows_hard_entity(const tet& t, const element& candidate) const {
  if (hard_.count_hard_nodes(t) == 0) return false;
  const auto lost_node = [&](node_id node) { return hard_.is_hard_node(node) && !has_node(candidate, node); };
  const auto lost_edge = [&](const edge& e) {
    // Keeping both ends is not enough: a hard edge along a diagonal of the candidate is lost too.
    return hard_.is_hard_edge(e) && !element_edge_index(candidate, e[0], e[1]);
  };
  return std::ranges::any_of(t, lost_node) || std::ranges::any_of(edges_of(t), lost_edge);
}

}  // namespace quor::brickwork
