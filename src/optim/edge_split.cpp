/*
 * Works out the pieces that would replace the elements round an edge, and offers them as a
 * proposal. `split_edge` makes the new node first, because the pieces name it by id and their
 * qualities read its position. The pieces of the whole shell are then gathered in the scratch
 * proposal `opt.work.trial`, and the criteria are weighed only once the threshold is passed. The
 * patterns by shape rely on the numbering of edges and faces within an element.
 */
#include "optim/edge_split.hpp"

#include <algorithm>

#include "geometry/quality.hpp"
#include "mesh/element_sets.hpp"

namespace quor::brickwork {
namespace {

// The new node takes the place of `j` in the first piece and of `i` in the second. `c` and `d`
// swap between them, so that both keep the orientation of (i, j, c, d).
static_vector<tet, 4> split_tet(const tet& t, unsigned i, unsigned j, node_id middle) {
  const auto [c, d] = tet_edge_positions(i, j);
  return {tet{middle, t[i], t[d], t[c]}, tet{middle, t[j], t[c], t[d]}};
}

element cone(const face& f, node_id tip) {
  return is_triangle(f) ? tet_record(tip, f[0], f[1], f[2]) : pyramid_record(f[0], f[1], f[2], f[3], tip);
}

static_vector<element, 4> split_element(const element& e, unsigned k, node_id middle) {
  const auto on_face = [&](unsigned f) { return cone(element_face(e, f), middle); };
  if (shape_of(e) == shape::P5) {
    // Edges from 4 up lie in the base, each on triangle k % 4: k = 5 takes triangles 2, 3 and 0,
    // without triangle 1 and the base.
    if (k >= 4) return {on_face((k + 1) % 4), on_face((k + 2) % 4), on_face((k + 3) % 4)};
    // Edges 0 to 3 run from a base corner to the apex, which leaves the base and the two triangles
    // at the far corner.
    const node_id next = e[(k + 1) % 4], far = e[(k + 2) % 4], previous = e[(k + 3) % 4];
    return {on_face(4), tet_record(middle, e[4], previous, far), tet_record(middle, e[4], far, next)};
  }
  if (shape_of(e) == shape::W6) {
    if (k < 3) return {on_face(k + 2), on_face(0), on_face(1)};
    // For k = 7 these are quadrangles 4 and 2 and triangle 0; quadrangle 3 and triangle 1 hold the
    // edge.
    return {on_face((k + 1) % 3 + 2), on_face((k + 2) % 3 + 2), on_face(k / 3 % 2)};
  }
  // A hexahedron has six faces, two of them at the edge, so its four pyramids just fill the
  // vector.
  static_vector<element, 4> pieces;
  const local_pair beside = edge_faces(e, k);
  for (unsigned f = 0; f < face_count(e); ++f)
    if (f != beside[0] && f != beside[1]) pieces.push_back(on_face(f));
  return pieces;
}

/// Fills `split` unless a piece is no better than the threshold. Its value leaves the criteria out.
template <class Mesh>
bool split_edge_shell(optimiser<Mesh>& opt, const edge& e, node_id middle, id_span shell, double threshold,
                      proposal<typename Mesh::element_type>& split) {
  split.elements.clear();
  for (element_id id : shell) append(split.elements, edge_split_pattern(opt.mesh.element(id), e, middle));
  // An empty list has to stop here, since the minimum below needs at least one quality.
  if (split.elements.empty() || !qualities_above(opt.mesh.points(), split.elements, threshold, split.qualities))
    return false;

  id_list& joined = opt.work.nodes;
  joined.clear();
  if (opt.params.weighs_lengths()) neighbours_in_elements(split.elements, middle, joined);
  sort_unique(joined);
  split.value = opt.params.blend(std::ranges::min(split.qualities), opt.params.worst_fit(opt.mesh, middle, joined));
  return true;
}

}  // namespace

template <solid Element>
static_vector<Element, 4> edge_split_pattern(const Element& record, const edge& e, node_id middle) {
  const auto k = element_edge_index(record, e[0], e[1]);
  if (!k) return {};
  if constexpr (std::same_as<Element, tet>) {
    return split_tet(record, *node_index(record, e[0]), *node_index(record, e[1]), middle);
  } else {
    if (shape_of(record) != shape::T4) return split_element(record, *k, middle);
    const auto halves = edge_split_pattern(as_tet(record), e, middle);
    return {tet_record(halves[0]), tet_record(halves[1])};
  }
}

template <class Mesh>
void add_middle_node(optimiser<Mesh>& opt, const edge& e, std::optional<trial_node<Mesh>>& middle) {
  const sized_point at = size_progression_point(opt.mesh.sizes(), opt.mesh.points(), e[0], e[1], 0.5);
  middle.emplace(opt.mesh, at.position, opt.size_at(at.position, at.size));
  opt.criteria.angles.reset_node_solid_angle(middle->id());
}

// `best` must not be `opt.work.trial`, which is refilled here. On failure `middle` comes back
// empty, even if it held a node before.
template <class Mesh>
bool split_edge(optimiser<Mesh>& opt, const edge& e, id_span shell, double quality_threshold,
                proposal<typename Mesh::element_type>& best, std::optional<trial_node<Mesh>>& middle) {
  auto& split = opt.work.trial;
  add_middle_node(opt, e, middle);
  if (split_edge_shell(opt, e, middle->id(), shell, quality_threshold, split)) {
    split.value *= opt.criteria.config_value(split.elements);
    // On equal values the earlier proposal stays.
    if (split.value > best.value) {
      std::swap(best, split);
      return true;
    }
  }
  middle.reset();
  return false;
}

// The template bodies are in this file, so another mesh type needs its own lines here.
template static_vector<tet, 4> edge_split_pattern(const tet&, const edge&, node_id);
template static_vector<element, 4> edge_split_pattern(const element&, const edge&, node_id);
template void add_middle_node(optimiser<tet_mesh>&, const edge&, std::optional<trial_node<tet_mesh>>&);
template void add_middle_node(optimiser<mixed_mesh>&, const edge&, std::optional<trial_node<mixed_mesh>>&);
template bool split_edge(optimiser<tet_mesh>&, const edge&, id_span, double, proposal<tet>&,
                         std::optional<trial_node<tet_mesh>>&);
template bool split_edge(optimiser<mixed_mesh>&, const edge&, id_span, double, proposal<element>&,
                         std::optional<trial_node<mixed_mesh>>&);

}  // namespace quor::brickwork
