// The builders of pyramids and tetrahedra.
#include <algorithm>

#include "layers/builders/candidate_passes.hpp"
#include "layers/builders/element_builder.hpp"
#include "layers/candidate_checks.hpp"

namespace quor::brickwork {
namespace {

void weigh_apex_pool(const base_face& base, id_span near_nodes, candidate_pool& pool) {
  candidate_passes passes(base, pool);
  for (unsigned corner = 0; corner < base.corner_count(); ++corner) {
    passes.clearance_pass(base[corner], near_nodes);
    passes.edge_weight_pass(base[corner]);
    passes.metric_distance_pass(base[corner]);
    passes.tri_face_weight_pass({base[corner + 1], base[corner]});
  }

  const point_span points = base.site().kernel.points();
  passes.element_quality_pass([&](const vec3& apex) {
    return is_triangle(base.nodes()) ? quality_t4_apex(points, {base[1], base[0], base[2]}, apex, quality_floor)
                                     : quality_p5_apex(points, base.nodes(), apex, quality_floor);
  });
}

/// `shape_with(points, base, apex)` is the element, if it is good enough.
std::optional<built_element> build_with_apex(element_builder& builder, const base_face& base, auto shape_with) {
  candidate_pool& pool = builder.scratch;
  weigh_apex_pool(base, builder.search.fill_pool(base, footing::whole_base, 0, pool, builder.random), pool);
  if (pool.empty()) return std::nullopt;

  delaunay_mgr& kernel = base.site().kernel;
  const candidate_point& best = pool.best_candidate_point();
  std::optional<trial_node<delaunay_mgr>> made;
  if (best.is_proposed()) made.emplace(kernel, best.point.position, best.point.size);
  const node_id apex = made ? made->id() : best.node;

  const std::optional<shaped_element> shaped = shape_with(kernel.points(), base.nodes(), apex);
  if (!shaped) return std::nullopt;
  built_element built{.nodes = shaped->nodes, .tops = {apex, no_id, no_id, no_id}, .quality = shaped->quality};
  if (made) {
    made->keep();
    built.new_nodes.push_back(apex);
  }
  return built;
}

/// A pyramid with the base as one of its triangles: the corner that is its apex, and the two nodes that it adds.
struct pyramid_closure {
  unsigned apex_corner;
  edge far_side;
};

/// The node `steps` further round `f` than `from`.
node_id node_after(const face& f, node_id from, unsigned steps) {
  return f[(*node_index(f, from) + steps) % node_count(f)];
}

/// Either a side face is the pyramid's quadrangle, or two are its triangles on both sides of the base.
std::optional<pyramid_closure> find_pyramid_closure(const base_face& base) {
  static_vector<unsigned, 3> quad_sides, triangle_sides;
  for (unsigned side = 0; side < 3; ++side)
    if (const auto& beside = base.side_face(side))
      (is_triangle(beside->nodes) ? triangle_sides : quad_sides).push_back(side);

  // Side k lies opposite corner k, and the face across it runs from corner k + 2 over k + 1 to its far nodes.
  const auto far_node = [&](unsigned side, unsigned k) {
    return node_after(base.side_face(side)->nodes, base[side + 1], 1 + k);
  };
  if (quad_sides.size() == 1) {
    const unsigned side = quad_sides.front();
    return pyramid_closure{side, {far_node(side, 0), far_node(side, 1)}};
  }
  if (!quad_sides.empty() || triangle_sides.size() != 2) return std::nullopt;
  const unsigned corner = 3 - triangle_sides[0] - triangle_sides[1];
  return pyramid_closure{corner, {far_node(base.previous(corner), 0), far_node(base.next(corner), 0)}};
}

}  // namespace

std::optional<built_element> build_p5_on_quad(element_builder& builder, const base_face& base) {
  return build_with_apex(builder, base, quality_p5_candidate_quad);
}

std::optional<built_element> build_t4_on_tri(element_builder& builder, const base_face& base) {
  return build_with_apex(builder, base, quality_t4_candidate);
}

std::optional<built_element> build_p5_on_tri(element_builder& /*builder*/, const base_face& base) {
  const auto closure = find_pyramid_closure(base);
  if (!closure || closure->far_side[0] == closure->far_side[1]) return std::nullopt;

  const layer_site& site = base.site();
  const face tops = triangle_face(closure->far_side[0], closure->far_side[1], base[closure->apex_corner]);
  const auto shaped = quality_p5_candidate_tri(site.kernel.points(), base.nodes(), tops, closure->apex_corner);
  if (!shaped || !candidate_checks(site.working_front, site.mesh.hard_input).check_p5_candidate(shaped->nodes))
    return std::nullopt;
  return built_element{.nodes = shaped->nodes, .tops = tops, .quality = shaped->quality};
}

}  // namespace quor::brickwork
