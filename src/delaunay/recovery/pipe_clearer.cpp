#include "delaunay/recovery/pipe_clearer.hpp"

#include <algorithm>
#include <cmath>

#include "core/guards.hpp"
#include "geometry/predicates.hpp"
#include "geometry/quality.hpp"

namespace quor::brickwork {
namespace {

/// Within this share of the edge from its start, slopes are too steep to be divided evenly: angles are.
constexpr double steep_share = 1.0 / 128;

/// The plane through the line ab and a point w. Coordinates in it are dot products, measured from a.
class bend_plane {
public:
  bend_plane(const vec3& a, const vec3& b, const vec3& w)
      : a_(a),
        along_(b - a),
        along2_(squared_norm(along_)),
        w_along_(dot(w - a, along_)),
        across_((w - a) - (w_along_ / along2_) * along_),
        across2_(squared_norm(across_)) {}

  double along(const vec3& p) const { return dot(p - a_, along_); }
  double across(const vec3& p) const { return dot(p - a_, across_); }
  bool is_near_start(const vec3& p) const { return !(along(p) > steep_share * along2_); }

  /// The point between `on_line` and w that is seen from a at the given slope.
  vec3 point_at_slope(const vec3& on_line, double slope) const {
    const double foot = along(on_line);
    const double reach = foot / (1 + slope * (foot - w_along_) / across2_);
    return a_ + (reach / along2_) * along_ + (slope * reach / across2_) * across_;
  }

private:
  vec3 a_, along_;
  double along2_, w_along_;
  vec3 across_;
  double across2_;
};

tet cone(node_id apex, const triangle& base) { return {apex, base[0], base[1], base[2]}; }

/// The three tetrahedra around the edge from `apex` to `through`, which passes through `base` or ends on it.
void append_fan(node_id apex, node_id through, const triangle& base, std::vector<tet>& tets) {
  for (unsigned k = 0; k < 3; ++k) tets.push_back({apex, through, base[k], base[(k + 1) % 3]});
}

/// The face of one of the tetrahedra that has these nodes.
tet_face find_face(const tet_mesh& mesh, id_span tets, const triangle& nodes) {
  for (element_id t : tets)
    for (unsigned slot = 0; slot < 4; ++slot)
      if (compare_triangles(nodes_of_face(mesh, {t, slot}), nodes) != 0) return {t, slot};
  return {no_id, 0};
}

}  // namespace

recovery_result pipe_clearer::remove_edge_crossings(const edge& missing, double tolerance, node_budget& allowance,
                                                    id_list& new_nodes, std::vector<triangle>& hard_faces) {
  if (site_.has_edge(missing)) return recovery_result::present;
  missing_ = missing;
  tolerance_ = tolerance;
  const auto unless_made = [&](recovery_result failure) {
    return site_.has_edge(missing) ? recovery_result::present : failure;
  };

  for (;;) {
    finder_.segment_pipe(missing, tolerance, pipe_);
    if (const auto failure = check_pipe(hard_faces)) return *failure;
    if (!flip_pipe_faces()) return recovery_result::unclear;
    if (pipe_.empty()) return unless_made(recovery_result::postponed);
    if (pipe_.size() - 1 > allowance.left()) return unless_made(recovery_result::postponed);

    const id_type fan = pipe_fan_count();
    const id_type count = fan > 1 ? fan - 1 : fan;
    allowance.spend(count);
    if (count == 0 || !place_fan_points(count) || !split_fan(new_nodes)) return unless_made(recovery_result::unclear);
  }
}

/// Nothing when the pipe leads from one end of the edge to the other and may be changed.
std::optional<recovery_result> pipe_clearer::check_pipe(std::vector<triangle>& hard_faces) const {
  if (pipe_.empty()) return std::nullopt;
  const tag_type tag = mesh_.tag(pipe_.front().owner);
  const auto is_fixed = [&](element_id t) { return mesh_.tag(t) != tag || site_.is_frozen(t); };

  element_id reached = pipe_.front().owner;
  for (const tet_face& f : pipe_) {
    if (f.owner != reached) return recovery_result::unclear;
    if (is_fixed(reached)) return recovery_result::blocked;
    if (const triangle nodes = nodes_of_face(mesh_, f); mesh_.hard_input.is_hard_face(nodes))
      hard_faces.push_back(nodes);
    reached = tet_behind(mesh_, f);
  }
  if (is_fixed(reached)) return recovery_result::blocked;
  if (apex_of(mesh_, twin_of(mesh_, pipe_.back())) != missing_[1]) return recovery_result::unclear;
  if (!hard_faces.empty()) return recovery_result::blocked;
  return std::nullopt;
}

bool pipe_clearer::commit() {
  return qualities_above(mesh_.points(), new_tets_, negligible_quality, qualities_) &&
         mesh_.replace_elements(old_ids_, new_tets_, qualities_, new_ids_);
}

// ---- Flips

/// False when the pipe is found not to be a chain between the ends of the edge.
bool pipe_clearer::flip_pipe_faces() {
  for (std::size_t i = 0; i < pipe_.size();) {
    const tet_face f = pipe_[i];
    const bool is_last = i + 1 == pipe_.size();
    if (i == 0 && apex_of(mesh_, f) != missing_[0]) return false;
    if (is_last ? apex_of(mesh_, twin_of(mesh_, f)) != missing_[1] : tet_behind(mesh_, f) != pipe_[i + 1].owner)
      return false;

    const triangle next = is_last ? triangle{} : nodes_of_face(mesh_, pipe_[i + 1]);
    if (!may_flip(i) || !flip_tets_23(f)) {
      ++i;
      continue;
    }
    pipe_.erase(pipe_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!is_last) {
      pipe_[i] = find_face(mesh_, new_ids_, next);
      if (pipe_[i].owner == no_id) return false;
    }
    if (i > 0) --i;
  }
  return true;
}

/// A flip in the middle shortens the pipe only where three faces in a row turn around one edge. The new edge must
/// keep clear of the missing one.
bool pipe_clearer::may_flip(std::size_t i) const {
  const edge new_edge{apex_of(mesh_, pipe_[i]), apex_of(mesh_, twin_of(mesh_, pipe_[i]))};
  if (new_edge[0] == missing_[0] || new_edge[1] == missing_[1]) return true;
  if (apex_of(mesh_, pipe_[i + 1]) != apex_of(mesh_, twin_of(mesh_, pipe_[i - 1]))) return false;
  return has_node(new_edge, missing_[0]) || has_node(new_edge, missing_[1]) ||
         closest_points_edges(mesh_.points(), missing_, new_edge).dist2 > tolerance_ * tolerance_;
}

bool pipe_clearer::flip_tets_23(const tet_face& f) {
  const tet_face twin = twin_of(mesh_, f);
  // With a common neighbour, the new edge is in the mesh already.
  for (element_id beside : mesh_.neighbours(f.owner))
    if (beside != no_id && contains(mesh_.neighbours(twin.owner), beside)) return false;

  old_ids_.assign({f.owner, twin.owner});
  new_tets_.clear();
  append_fan(apex_of(mesh_, f), apex_of(mesh_, twin), nodes_of_face(mesh_, f), new_tets_);
  return commit();
}

// ---- Steiner nodes

/// The number of tetrahedra in a row, from the second on and without the last, that hold the bend node.
id_type pipe_clearer::pipe_fan_count() const {
  const node_id bend = bend_node();
  id_type count = 0;
  while (count + 1 < pipe_.size() && has_node(mesh_.element(pipe_[count + 1].owner), bend)) ++count;
  return count;
}

/// On the second face, between the segment and the bend node: the last point that the start of the edge sees through
/// the first face.
std::optional<vec3> pipe_clearer::limit_of_sight() const {
  const auto crossing = edge_plane_point(mesh_.points(), nodes_of_face(mesh_, pipe_[1]), missing_);
  if (!crossing) return std::nullopt;
  const vec3& bend = mesh_.point(bend_node());
  double reach = no_parameter;
  for (unsigned slot = 0; slot < 4; ++slot) {
    if (slot == pipe_[0].slot) continue;
    const auto exit =
        segment_plane_point(mesh_.points(), nodes_of_face(mesh_, {pipe_[0].owner, slot}), crossing->point, bend);
    if (exit && exit->t > 0) reach = std::min(reach, exit->t);
  }
  if (reach == no_parameter) return std::nullopt;
  return crossing->point + std::min(reach, 1.0) * (bend - crossing->point);
}

/// Seen from the start of the edge, the points sink in even steps from the limit of sight towards the segment.
bool pipe_clearer::place_fan_points(id_type count) {
  const auto limit = limit_of_sight();
  if (!limit) return false;
  const bend_plane plane(mesh_.point(missing_[0]), mesh_.point(missing_[1]), mesh_.point(bend_node()));
  const bool by_angle = plane.is_near_start(*limit);
  const double across = plane.across(*limit), along = plane.along(*limit);
  const double highest = by_angle ? std::atan2(across, along) : across / along;
  if (!(highest > 0)) return false;

  const double step = highest / (count + 1);
  fan_points_.clear();
  for (id_type j = 1; j <= count; ++j) {
    const auto crossing = edge_plane_point(mesh_.points(), nodes_of_face(mesh_, pipe_[j]), missing_);
    if (!crossing) return false;
    const double height = highest - j * step;
    fan_points_.push_back(plane.point_at_slope(crossing->point, by_angle ? std::tan(height) : height));
    if (!is_finite(fan_points_.back())) return false;
  }
  return true;
}

bool pipe_clearer::split_fan(id_list& new_nodes) {
  const std::size_t known = new_nodes.size();
  undo_guard added([&] {
    mesh_.remove_nodes(id_span(new_nodes).subspan(known));
    new_nodes.resize(known);
  });
  for (const vec3& point : fan_points_) new_nodes.push_back(mesh_.add_node(point, 0));
  const id_span nodes = id_span(new_nodes).subspan(known);

  old_ids_.clear();
  new_tets_.clear();
  split_tet_face(pipe_[1], nodes.front());
  for (std::size_t j = 1; j < nodes.size(); ++j) {
    const tet_face entry = twin_of(mesh_, pipe_[j]), exit = pipe_[j + 1];
    if (j % 2 == 1)
      split_tet_two_faces(exit, nodes[j], entry, nodes[j - 1]);
    else
      split_tet_two_faces(entry, nodes[j - 1], exit, nodes[j]);
  }
  split_tet_face(twin_of(mesh_, pipe_[nodes.size()]), nodes.back());
  if (!commit()) return false;
  added.keep();
  site_.spare_nodes.spend(count_of(nodes));
  return true;
}

void pipe_clearer::split_tet_face(const tet_face& f, node_id node) {
  old_ids_.push_back(f.owner);
  for (unsigned slot = 0; slot < 4; ++slot)
    if (slot != f.slot) new_tets_.push_back(cone(node, nodes_of_face(mesh_, {f.owner, slot})));
}

void pipe_clearer::split_tet_two_faces(const tet_face& first, node_id on_first, const tet_face& second,
                                       node_id on_second) {
  old_ids_.push_back(first.owner);
  for (unsigned slot = 0; slot < 4; ++slot)
    if (slot != first.slot && slot != second.slot)
      new_tets_.push_back(cone(on_first, nodes_of_face(mesh_, {first.owner, slot})));
  append_fan(on_first, on_second, nodes_of_face(mesh_, second), new_tets_);
}

}  // namespace quor::brickwork
