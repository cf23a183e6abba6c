/*
 * Gathers the surroundings of a front face on which an element is to be built, and weighs the
 * edges and faces that such an element would use. Preparation looks across each side of the base
 * and keeps the neighbours that stand close enough, with the nodes and edges they bring; the
 * weights later draw on these, on the working front and on the hard entities.
 */
#include "layers/builders/base_face.hpp"

#include <algorithm>
#include <numbers>

#include "core/id_lists.hpp"
#include "geometry/surface_quality.hpp"

namespace quor::brickwork {
namespace {

constexpr double largest_side_angle = std::numbers::pi / 4;
constexpr double smallest_side_angle = -std::numbers::pi + 1e-12;

constexpr double front_weight = 2;
constexpr double unhard_weight = 0.75;

facing facing_of(const layer_site& site, const face& f) {
  return {f, normalised(face_normal(site.kernel.points(), f))};
}

bool is_plane(const layer_site& site, const face& f) {
  return is_triangle(f) || quad_flatness(site.kernel.points(), f) > plane_flatness;
}

}  // namespace

// Keeps a pointer to the site, which must therefore outlive the base face.
base_face::base_face(const layer_site& site, face_id id, tag_type tag, build_kind kind)
    : site_(&site),
      id_(id),
      tag_(tag),
      kind_(kind),
      own_(facing_of(site, site.front[id])),
      wants_flat_faces_(site.layer_nodes && is_plane(site, own_.nodes)) {}

std::optional<base_face> base_face::prepare_base_face(const layer_site& site, face_id id, tag_type tag,
                                                      build_kind kind) {
  base_face base(site, id, tag, kind);
  const auto across = site.working_front.best_face_across_edges(site.kernel.points(), base.nodes());
  for (unsigned side = 0; side < across.size(); ++side) {
    // A side without a near neighbour just stays empty; only a neighbour that add_side_face
    // rejects makes the whole base unusable.
    if (across[side].id == no_id || across[side].angle > largest_side_angle) continue;
    if (!base.add_side_face(side, across[side])) return std::nullopt;
  }
  std::ranges::sort(base.side_nodes_);
  return base;
}

bool base_face::add_side_face(unsigned side, const face_across& across) {
  const face& other = site_->working_front[across.id];
  const auto is_base_node = [&](node_id node) { return has_node(nodes(), node); };
  // A proper neighbour shares just the two nodes of the common edge. The negated comparison also
  // turns away an angle that is not a number.
  if (!(across.angle > smallest_side_angle) || std::ranges::count_if(nodes_of(other), is_base_node) > 2) return false;

  side_faces_[side] = facing_of(*site_, other);
  // A neighbour that does not lean in past the tolerance is kept as a side face, but offers no
  // nodes or edges.
  if (across.angle > -angle_tolerance) return true;

  for (node_id node : nodes_of(other))
    if (!is_base_node(node) && !contains(side_nodes(), node)) side_nodes_.push_back(node);
  // Unlike the nodes, edges may be entered twice: one shared by two side faces is counted as two
  // uses in edge_weight.
  for (const edge& e : sides_of(other))
    if (!std::ranges::all_of(e, is_base_node)) side_edges_.push_back(e);
  return true;
}

double base_face::edge_weight(const edge& e) const {
  const auto uses = std::ranges::count_if(side_edges_, [&](const edge& s) { return either_orientation::equal(s, e); });
  // Two side faces meeting in this edge give 4, one use or an edge of the front gives 2.
  if (uses == 2) return front_weight * front_weight;
  if (uses > 0 || site_->working_front.has_edge(e)) return front_weight;
  const auto& hard = site_->mesh.hard_input;
  // Joining hard nodes by an edge that is not hard itself lowers the weight to 0.75.
  return hard.all_hard(e) && !hard.is_hard_edge(e) ? unhard_weight : 1;
}

double base_face::face_weight(const face& f) const {
  const auto is_same = [&](const auto& side) { return side && compare_tri_or_quad(side->nodes, f) != 0; };
  if (std::ranges::any_of(side_faces_, is_same) || site_->working_front.find_face(f)) return front_weight;
  const auto& hard = site_->mesh.hard_input;
  return hard.all_hard(nodes_of(f)) && !hard.is_hard_face(f) ? unhard_weight : 1;
}

}  // namespace quor::brickwork
