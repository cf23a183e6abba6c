#include "layers/builders/element_selector.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "layers/builders/element_builder.hpp"
#include "layers/candidate_checks.hpp"
#include "mesh/carrying_tets.hpp"

namespace quor::brickwork {
namespace {

/// An element that scores this much is taken without trying the smaller shapes.
constexpr double trial_threshold = 0.3, commit_threshold = 0.4;

/// By shape. Scores are below 1, so a higher power holds a shape back.
constexpr std::array<double, 4> score_powers{2.5, 2.0, 1.5, 1.0};

using build_function = std::optional<built_element> (*)(element_builder&, const base_face&);
/// The shapes that may stand on a face: three on a quadrangle, three on a triangle.
constexpr unsigned shapes_per_face = 3;

/// An element that bridges two opposite faces and rests on little else splits the space around it, and counts less.
double count_front_faces(const face_registry& working_front, const element& e) {
  std::array<bool, 6> on_front{};
  for (unsigned k = 0; k < face_count(e); ++k) on_front[k] = working_front.find_face(element_face(e, k)).has_value();
  const auto count = static_cast<double>(std::ranges::count(on_front, true));

  const unsigned opposite_pairs = shape_of(e) == shape::H8 ? 3 : shape_of(e) == shape::W6 ? 1 : 0;
  for (unsigned k = 0; k < 2 * opposite_pairs; k += 2)
    if (count <= 3 && on_front[k] && on_front[k + 1]) return count - 0.5;
  return count;
}

}  // namespace

tag_type inner_side_tag(const tet_mesh& tets, const face& f) {
  if (is_triangle(f)) {
    const auto inner = tet_in_front_of(tets, as_triangle(f));
    return inner ? tets.tag(*inner) : freed_tag;
  }
  const auto inner = tets_of_quad(tets, f);
  return inner && tets.same_color(*inner) ? tets.tag(inner->front()) : freed_tag;
}

double candidate_score(const face_registry& working_front, const element& e, double quality) {
  const double share = count_front_faces(working_front, e) / face_count(e);
  constexpr double quality_power = 0.25;
  return std::pow(share * std::pow(quality / share, quality_power), score_powers[static_cast<unsigned>(shape_of(e))]);
}

struct element_selector::workshop {
  explicit workshop(const layer_site& given) : site(given), tags(given.front.id_count()) {}

  /// Nothing when no element can stand on the face.
  std::optional<base_face> base_for(face_id id, build_kind kind) {
    const face& nodes = site.front[id];
    const candidate_checks checks(site.working_front, site.mesh.hard_input);
    if (!is_triangle(nodes) && !(checks.quad_fits(nodes) && checks.sides_not_front_diagonals(nodes)))
      return std::nullopt;
    if (!tags[id]) tags[id] = inner_side_tag(site.kernel, nodes);
    return base_face::prepare_base_face(site, id, *tags[id], kind);
  }

  /// The builders to try on a face, in their order.
  std::array<std::pair<build_function, element_builder*>, shapes_per_face> builders_for(const face& nodes) {
    if (is_triangle(nodes))
      return {{{build_w6_on_tri, &wedge_on_triangle},
               {build_p5_on_tri, &pyramid_on_triangle},
               {build_t4_on_tri, &tetrahedron}}};
    return {
        {{build_h8_on_quad, &hexahedron}, {build_w6_on_quad, &wedge_on_quad}, {build_p5_on_quad, &pyramid_on_quad}}};
  }

  layer_site site;
  candidate_search search{site};
  element_builder hexahedron{search}, wedge_on_triangle{search}, wedge_on_quad{search}, pyramid_on_quad{search},
      pyramid_on_triangle{search}, tetrahedron{search};
  std::vector<std::optional<tag_type>> tags;  ///< By face of the front, once it has been asked for.
};

element_selector::element_selector(const layer_site& site) : workshop_(std::make_unique<workshop>(site)) {}
element_selector::~element_selector() = default;

std::optional<built_element> element_selector::select_element(face_id id, build_kind kind) {
  const layer_site& site = workshop_->site;
  const auto base = workshop_->base_for(id, kind);
  if (!base) return std::nullopt;

  // Each try keeps its new nodes until all are done, so that no try takes over the ids of an earlier one.
  const double threshold = base->is_commit() ? commit_threshold : trial_threshold;
  const auto builders = workshop_->builders_for(base->nodes());
  std::array<std::optional<built_element>, shapes_per_face> tried;
  std::array<double, shapes_per_face> scores{};
  for (unsigned k = 0; k < tried.size(); ++k) {
    const auto [build, builder] = builders[k];
    tried[k] = build(*builder, *base);
    if (!tried[k]) continue;
    scores[k] = tried[k]->score = candidate_score(site.working_front, tried[k]->nodes, tried[k]->quality);
    if (!(scores[k] < threshold)) break;
  }

  // Ties go to the earlier shape, and a score that is not a number is never taken nor lets another be.
  const auto is_best = [&](unsigned k) {
    return std::ranges::all_of(scores, [&](double other) { return scores[k] >= other; }) && scores[k] > 0;
  };
  std::optional<built_element> chosen;
  for (unsigned k = 0; k < tried.size() && !chosen; ++k)
    if (is_best(k)) chosen = std::exchange(tried[k], std::nullopt);
  for (const auto& other : tried)
    if (other) site.kernel.remove_nodes(other->new_nodes);
  return chosen;
}

void element_selector::index_new_nodes(id_span nodes) {
  for (node_id node : nodes) workshop_->search.index_new_node(node);
}

}  // namespace quor::brickwork
