// The growth of the cavity and its replacement. Its correction is in cavity_correction.cpp.
#include "kernel/insertion_cavity.hpp"

#include "geometry/local_coords.hpp"

namespace quor::brickwork {
namespace {

/// The squared distance of `p` from the circumcentre over the squared circumradius. It is 0 for a flat or inverted
/// tetrahedron, which any cavity is thus glad to take.
double circumsphere_ratio(point_span points, const tet& t, const vec3& p) {
  constexpr double huge = std::numeric_limits<double>::max();
  const auto [apex, a, b, c] = corners_of<4>(points, t);
  const circumcircle base = triangle_circumcentre(a, b, c);
  if (base.degenerate()) return 0;
  const vec3 normal = triangle_normal(a, b, c), to_apex = apex - base.centre;
  const double height = dot(to_apex, normal);
  if (!(height > 0)) return 0;

  const double lift = (squared_norm(to_apex) - base.squared_radius) / (2 * height);
  const double squared_radius = base.squared_radius + lift * lift * squared_norm(normal);
  return squared_radius == 0 ? huge : squared_distance(p, base.centre + lift * normal) / squared_radius;
}

}  // namespace

void insertion_cavity::grow(node_id node, id_span seeds, const bit_vector* frozen, double tolerance) {
  stamp_array& stamps = mesh_.stamps();
  const point_span points = mesh_.points();
  node_ = node;
  tets_.clear();
  stamps.new_stamp(2);
  for (element_id seed : seeds)
    if (stamps.visit(seed, member_state)) tets_.push_back(seed);

  stack_.assign(tets_.begin(), tets_.end());
  while (!stack_.empty()) {
    const element_id t = stack_.back();
    stack_.pop_back();
    for (element_id next : mesh_.neighbours(t)) {
      if (next == no_id || is_member(next) || stamps.is_marked(next, rejected_state)) continue;
      if (frozen && frozen->test(next)) continue;
      if (circumsphere_ratio(points, mesh_.element(next), points[node]) < 1 + tolerance) {
        stamps.mark(next, member_state);
        tets_.push_back(next);
        stack_.push_back(next);
      } else {
        stamps.mark(next, rejected_state);
      }
    }
  }
}

bool insertion_cavity::pair_new_faces() {
  new_faces_.reset(3 * walls_.size());
  for (id_type i = 0; i < count_of(walls_); ++i)
    for (unsigned k = 1; k < 4; ++k)
      if (!new_faces_.insert(element_face(joined_to(walls_[i].nodes), k), 4 * i + k)) return false;
  return true;
}

bool insertion_cavity::fill(id_list& new_tets) {
  new_tets.clear();
  if (!pair_new_faces()) return false;

  // Old ids are about to stand for new tetrahedra, so the slots that name them are looked up first.
  stack_.clear();
  for (const wall& w : walls_) stack_.push_back(w.across == no_id ? no_id : mesh_.neighbour_slot(w.across, w.owner));

  const tag_type tag = mesh_.tag(tets_.front());
  for (std::size_t i = 0; i < walls_.size(); ++i) {
    const wall& w = walls_[i];
    const bool reused = i < tets_.size();
    if (reused) mesh_.rewrite_element(tets_[i], joined_to(w.nodes), w.quality);
    const element_id t = reused ? tets_[i] : mesh_.add_element(joined_to(w.nodes), tag, w.quality);
    new_tets.push_back(t);
    mesh_.set_neighbours(t, {w.across, no_id, no_id, no_id});
    if (w.across != no_id) mesh_.set_neighbour(w.across, stack_[i], t);
    mesh_.link_element_nodes(t);
  }
  for (std::size_t i = walls_.size(); i < tets_.size(); ++i) mesh_.free_element(tets_[i]);

  for (const auto& pair : new_faces_.entries()) {
    mesh_.set_neighbour(new_tets[pair.first / 4], pair.first % 4, new_tets[pair.second / 4]);
    mesh_.set_neighbour(new_tets[pair.second / 4], pair.second % 4, new_tets[pair.first / 4]);
  }
  return true;
}

}  // namespace quor::brickwork
