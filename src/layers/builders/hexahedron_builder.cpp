#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "layers/builders/candidate_passes.hpp"
#include "layers/builders/element_builder.hpp"
#include "layers/builders/top_choice.hpp"
#include "optim/ideal_positions.hpp"

namespace quor::brickwork {
namespace {

/// What `ball_factor` shrinks to for a position that continues perfectly plane faces.
constexpr double fallback_floor = 0.01;

/// A hexahedron that rests against one lateral face of the front, or two that meet, says where its other tops belong.
/// Those positions join the builder's pools, and their corners are chosen anew. Side k joins corners k and k + 1.
class derived_tops {
public:
  derived_tops(element_builder& builder, const base_face& base, top_choice& choice)
      : builder_(builder), base_(base), site_(base.site()), choice_(choice), tops_(choice.tops()) {}

  /// Tells whether a pool has gained a candidate.
  bool try_h8_from_opposite_quad() {
    if (site_.working_front.find_face_or_twin(tops_) || !find_lateral_faces()) return false;

    for (unsigned corner = 0; corner < 4; ++corner)
      if (!rests_on(corner) && !rests_on(corner + 3)) add_averaged_top(corner);

    // A lateral face that is not plane, in the choice so far or here, leaves nothing to continue.
    const double flatness = choice_.wants_flat_faces() ? least_flatness() : 0;
    if (!(flatness > plane_flatness)) {
      choice_.give_up_flat_faces();
      return added_;
    }
    least_radius_ = ball_factor + (fallback_floor - ball_factor) * 10 * (flatness - plane_flatness);
    for (unsigned side = 0; side < 4; ++side) {
      if (!rests_on(side) || rests_on(side + 3)) continue;
      if (rests_on(side + 1))
        add_planar_top((side + 3) % 4);
      else
        add_translated_tops(side);
    }
    return added_;
  }

private:
  enum class contact { none, this_layer, earlier_layer };

  node_id top(unsigned corner) const { return tops_[corner % 4]; }
  vec3 top_point(unsigned corner) const { return site_.kernel.point(top(corner)); }
  vec3 base_point(unsigned corner) const { return site_.kernel.point(base_[corner]); }
  face lateral_face(unsigned side) const { return {base_[side + 1], base_[side], top(side), top(side + 1)}; }
  bool rests_on(unsigned side) const { return contacts_[side % 4] != contact::none; }

  /// True when there is one, or two that meet.
  bool find_lateral_faces() {
    for (unsigned side = 0; side < 4; ++side) {
      if (top(side) == no_id || top(side + 1) == no_id) continue;
      if (site_.front.find_face(lateral_face(side)))
        contacts_[side] = contact::earlier_layer;
      else if (site_.working_front.find_face(lateral_face(side)))
        contacts_[side] = contact::this_layer;
    }
    const bool is_wedged_in = (rests_on(0) && rests_on(2)) || (rests_on(1) && rests_on(3));
    return !is_wedged_in && (rests_on(0) || rests_on(1) || rests_on(2) || rests_on(3));
  }

  double least_flatness() const {
    double least = quad_flatness(site_.kernel.points(), base_.nodes());
    for (unsigned side = 0; side < 4; ++side)
      if (rests_on(side)) least = std::min(least, quad_flatness(site_.kernel.points(), lateral_face(side)));
    return least;
  }

  /// The lateral faces of earlier layers have layer points of their own, which aim at the same top as the base's does.
  void add_averaged_top(unsigned corner) {
    static_vector<node_id, 3> sources{base_[corner]};
    if (contacts_[(corner + 1) % 4] == contact::earlier_layer) sources.push_back(top(corner + 1));
    if (contacts_[(corner + 2) % 4] == contact::earlier_layer) sources.push_back(top(corner + 3));
    if (sources.size() == 1) return;

    sized_point sum;
    unsigned count = 0;
    for (node_id source : sources) {
      const auto point = site_.points.node_point(source);
      if (!point) continue;
      sum = {sum.position + point->position, sum.size + point->size};
      ++count;
    }
    if (count == 0) return;

    const sized_point mean{sum.position / count, sum.size / count};
    if (!builder_.has_room_for(mean, base_.tag(), builder_.near_nodes, ball_factor)) return;
    auto candidate = score_corner_point(corner, mean);
    if (!candidate) return;
    candidate->is_node_mean = true;
    builder_.pools[corner].drop_if([](const candidate_point& x) { return x.is_node_mean; });
    add(corner, *candidate);
  }

  /// Moves the upright edges of the one lateral face across the base. Both tops are added, or neither; both are
  /// located before either is weighed.
  void add_translated_tops(unsigned side) {
    const double shortest_across =
        std::min({distance(top_point(side), top_point(side + 1)), distance(base_point(side), base_point(side + 1)),
                  distance(base_point(side + 2), base_point(side + 3))});
    const auto translated = [&](unsigned from, unsigned to) {
      const vec3 upright = top_point(from) - base_point(from);
      const double shortest = std::min({shortest_across, norm(upright), distance(base_point(from), base_point(to))});
      return plane_point(base_point(to) + upright, shortest);
    };
    const auto first = translated(side + 1, side + 2);
    if (!first) return;
    const auto second = translated(side, side + 3);
    if (!second) return;
    const auto first_top = score_corner_point((side + 2) % 4, *first);
    const auto second_top = score_corner_point((side + 3) % 4, *second);
    if (!first_top || !second_top) return;
    add((side + 2) % 4, *first_top);
    add((side + 3) % 4, *second_top);
  }

  /// The point that makes the three faces at the only free top plane.
  void add_planar_top(unsigned corner) {
    const element hexahedron{base_[0], base_[1], base_[2], base_[3], tops_[0], tops_[1], tops_[2], tops_[3]};
    const vec3 position = planar_target_h8(site_.kernel.points(), hexahedron, 4 + corner);
    const double shortest =
        std::min({distance(top_point(corner + 1), position), distance(top_point(corner + 3), position),
                  distance(base_point(corner), position)});
    const auto point = plane_point(position, shortest);
    if (!point) return;
    if (const auto candidate = score_corner_point(corner, *point)) add(corner, *candidate);
  }

  /// The position with its size, if a node could be made there. Such a top may come closer to other nodes than usual
  /// where the hexahedron is itself short of the size.
  std::optional<sized_point> plane_point(const vec3& position, double shortest_edge) {
    const auto size = site_.kernel.walker().size_at_point_chain(position);
    if (!size) return std::nullopt;
    const double radius = std::max(least_radius_, ball_factor * std::min(1.0, shortest_edge / *size));
    if (!builder_.has_room_for({position, *size}, base_.tag(), builder_.near_nodes, radius)) return std::nullopt;
    return sized_point{position, *size};
  }

  /// Weighs a position as the pool of its corner was. Nothing if it is unfit.
  std::optional<candidate_point> score_corner_point(unsigned corner, const sized_point& point) {
    candidate_pool& pool = builder_.scratch;
    pool.clear();
    pool.push_candidate_point({.weight = node_point_weight, .point = point});
    candidate_passes passes(base_, pool);
    passes.clearance_test(base_[corner], builder_.near_nodes);
    passes.base_cone_pass(corner);
    passes.metric_distance_pass(base_[corner]);
    passes.side_cone_passes(corner);
    return pool.empty() ? std::nullopt : std::optional(pool.best_candidate_point());
  }

  void add(unsigned corner, const candidate_point& candidate) {
    builder_.pools[corner].push_candidate_point(candidate);
    choice_.reopen(corner);
    added_ = true;
  }

  element_builder& builder_;
  const base_face& base_;
  const layer_site& site_;
  top_choice& choice_;
  face tops_;  ///< As first chosen. Only those on a lateral face of the front are used, and they are never reopened.
  std::array<contact, 4> contacts_{};
  double least_radius_ = ball_factor;
  bool added_ = false;
};

}  // namespace

std::optional<built_element> build_h8_on_quad(element_builder& builder, const base_face& base) {
  builder.fill_corner_pools(base);
  top_choice choice(builder, base, footing::corner);
  bool chosen = choice.choose_top_nodes();
  if ((!chosen || base.is_commit()) && derived_tops(builder, base, choice).try_h8_from_opposite_quad())
    chosen = choice.choose_top_nodes();
  if (base.is_commit() && choice.reopen_all_but_last()) chosen = choice.choose_top_nodes();
  if (!chosen) return std::nullopt;
  return choice.finish(quality_h8_candidate(base.site().kernel.points(), base.nodes(), choice.tops()), choice.tops());
}

}  // namespace quor::brickwork
