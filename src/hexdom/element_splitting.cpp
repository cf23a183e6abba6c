#include "hexdom/element_splitting.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "geometry/quality.hpp"

namespace quor::brickwork {
namespace {

/// At most two tetrahedra on each face of a hexahedron.
using piece_list = static_vector<element, 12>;
/// The qualities of the pieces and of the halves that replace some of them.
using quality_list = static_vector<double, 12 + 6>;

/// A quadrangle of the element, listed so that it is to be cut from its first node to its third.
struct cut_face {
  unsigned local_face = 0;
  face nodes{};

  edge diagonal() const { return {nodes[0], nodes[2]}; }
  edge off_diagonal() const { return {nodes[1], nodes[3]}; }
};

/// The two tetrahedra of the pyramid on the face.
std::array<element, 2> halves_of(const element& pyramid, const cut_face& base) {
  const node_id apex = pyramid[4];
  const auto [a, b, c, d] = base.nodes;
  return {tet_record(a, c, b, apex), tet_record(c, a, d, apex)};
}

/// The elements of a split in the order in which they are made, and the pyramids among them that are then halved, each
/// after the one before. A halved pyramid's id goes to the next element made, so the order decides the ids.
struct split_plan {
  piece_list made;
  static_vector<std::pair<unsigned, cut_face>, 6> halved;
  /// Whether each element is weighed before it is made, so that a flat one is never made; else all are weighed once
  /// made. Each pair of halves is weighed once made.
  bool weighed_first = false;
};

class splitter {
public:
  splitter(const mixed_mesh& mesh, element_id e, const local_face_list& faces) : mesh_(mesh), whole_(mesh.element(e)) {
    for (unsigned f : faces) {
      const face_link link = mesh.adjacency().neighbours(e, f);
      assert(link.is_split());
      cuts_.push_back({f, starting_at(element_face(whole_, f), link.first == no_id ? link.code + 2U : link.code)});
    }
  }

  /// Valid pieces on the element's own nodes, if its cuts allow any.
  std::optional<split_plan> without_new_node() const {
    const shape kind = shape_of(whole_);
    if (kind == shape::P5) return halves_of_pyramid();
    if (kind == shape::H8) return cuts_.size() == 2 ? wedges_of_hex(cuts_[0], cuts_[1]) : std::nullopt;
    if (cuts_.size() == 2) return pyramid_and_tet_of_wedge(cuts_[0], cuts_[1]);
    return cuts_.size() == 3 ? tets_of_wedge() : std::nullopt;
  }

  /// A pyramid or a tetrahedron on each face, and two tetrahedra on each that is cut.
  split_plan around(node_id centre) const {
    split_plan plan{.weighed_first = true};
    for (const auto& [a, b, c, d] : faces_of(whole_))
      plan.made.push_back(d == no_id ? tet_record(b, a, c, centre) : pyramid_record(a, b, c, d, centre));
    for (const cut_face& cut : cuts_) plan.halved.push_back({cut.local_face, cut});
    return plan;
  }

private:
  bool crosses_hard_edge(const cut_face& cut) const { return mesh_.hard_input.is_hard_edge(cut.off_diagonal()); }

  std::optional<split_plan> halves_of_pyramid() const {
    const auto [first, second] = halves_of(whole_, cuts_[0]);
    return split_plan{{first, second}};
  }

  /// Needs opposite faces with parallel diagonals.
  std::optional<split_plan> wedges_of_hex(const cut_face& first, const cut_face& second) const {
    if (first.local_face / 2 != second.local_face / 2 || crosses_hard_edge(first) || crosses_hard_edge(second))
      return std::nullopt;
    const face f = starting_at(first.nodes, 2);
    for (unsigned end : {0U, 2U}) {
      const face g = starting_at(second.nodes, end);
      if (element_edge_index(whole_, f[0], g[0]))
        return split_plan{
            {wedge_record(f[0], f[1], f[2], g[0], g[3], g[2]), wedge_record(f[2], f[3], f[0], g[2], g[1], g[0])}};
    }
    return std::nullopt;
  }

  static std::optional<node_id> common_end(const cut_face& first, const cut_face& second) {
    for (node_id end : second.diagonal())
      if (has_node(first.diagonal(), end)) return end;
    return std::nullopt;
  }

  /// Two diagonals that meet cut off a tetrahedron, and leave a pyramid on the third quadrangle.
  std::optional<split_plan> pyramid_and_tet_of_wedge(const cut_face& first, const cut_face& second) const {
    const auto apex = common_end(first, second);
    if (!apex || crosses_hard_edge(first) || crosses_hard_edge(second)) return std::nullopt;

    constexpr unsigned sum_of_quad_faces = 2 + 3 + 4;
    const face base = element_face(whole_, sum_of_quad_faces - first.local_face - second.local_face);
    const auto far_end = [&](const cut_face& cut) { return cut.nodes[cut.nodes[0] == *apex ? 2 : 0]; };
    node_id from = far_end(first), to = far_end(second);
    if (base[(*node_index(base, to) + 1) % 4] == from) std::swap(from, to);
    const node_id across = whole_[(*node_index(whole_, *apex) + 3) % 6];
    return split_plan{{pyramid_record(base[0], base[1], base[2], base[3], *apex), tet_record(to, from, *apex, across)}};
  }

  /// Three diagonals that wind around the wedge without meeting allow no such split.
  std::optional<split_plan> tets_of_wedge() const {
    for (unsigned i = 0; i < 3; ++i) {
      if (!common_end(cuts_[i], cuts_[(i + 1) % 3])) continue;
      auto plan = pyramid_and_tet_of_wedge(cuts_[i], cuts_[(i + 1) % 3]);
      if (!plan) break;
      plan->halved.push_back({0, cuts_[(i + 2) % 3]});
      return plan;
    }
    return std::nullopt;
  }

  const mixed_mesh& mesh_;
  element whole_;
  static_vector<cut_face, 6> cuts_;
};

double mean_size(const mixed_mesh& mesh, id_span nodes) {
  double sum = 0;
  for (node_id node : nodes) sum += mesh.size(node);
  return sum / count_of(nodes);
}

/// Makes and weighs the elements as the plan says, and returns their qualities, in the order of `ids`. None when one
/// is flat or inverted: what was made is then freed again, the pieces in the order in which they were made, and `ids`
/// is empty. The order in which ids are freed decides those that the next elements take.
std::optional<quality_list> make_pieces(mixed_mesh& mesh, element_id e, const split_plan& plan, id_list& ids) {
  const tag_type tag = mesh.tag(e);
  const auto weigh = [&](const element& piece) { return shape_quality(mesh.points(), piece, negligible_quality); };
  const auto is_valid = [](double quality) { return quality > negligible_quality; };
  const auto take_back = [&](id_span made) {
    mesh.remove_elements(made);
    mesh.remove_elements(ids);
    ids.clear();
    return std::nullopt;
  };

  ids.clear();
  quality_list qualities;
  for (const element& piece : plan.made) {
    qualities.push_back(weigh(piece));
    if (plan.weighed_first && !is_valid(qualities.back())) return take_back({});
    ids.push_back(mesh.add_element(piece, tag));
  }
  if (!std::ranges::all_of(qualities, is_valid)) return take_back({});

  for (const auto& [position, cut] : plan.halved) {
    const auto halves = halves_of(plan.made[position], cut);
    const std::array made{mesh.add_element(halves[0], tag), mesh.add_element(halves[1], tag)};
    const std::array weights{weigh(halves[0]), weigh(halves[1])};
    if (!is_valid(weights[0]) || !is_valid(weights[1])) return take_back(made);
    mesh.free_element(ids[position]);
    ids[position] = made[0];
    qualities[position] = weights[0];
    ids.push_back(made[1]);
    qualities.push_back(weights[1]);
  }
  return qualities;
}

/// Puts the pieces in the place of `e`. When they do not fit, they are freed in the order of `ids`, which is emptied.
bool put_in_place(mixed_mesh& mesh, element_id e, id_list& ids, std::span<const double> qualities) {
  if (mesh.replace_by_added_elements({&e, 1}, ids, qualities)) return true;
  ids.clear();
  return false;
}

}  // namespace

bool split_for_conformity(mixed_mesh& mesh, element_id e, const local_face_list& faces, id_list& pieces,
                          id_list& new_nodes) {
  assert(!mesh.is_conforming_mode());
  const splitter ways(mesh, e, faces);
  if (const auto plan = ways.without_new_node())
    if (const auto qualities = make_pieces(mesh, e, *plan, pieces)) return put_in_place(mesh, e, pieces, *qualities);

  const element whole = mesh.element(e);
  if (shape_of(whole) == shape::P5) return false;
  trial_node centre(mesh, centroid(mesh.points(), nodes_of(whole)), mean_size(mesh, nodes_of(whole)));
  const auto qualities = make_pieces(mesh, e, ways.around(centre.id()), pieces);
  if (!qualities || !put_in_place(mesh, e, pieces, *qualities)) return false;
  centre.keep();
  new_nodes.push_back(centre.id());
  return true;
}

}  // namespace quor::brickwork
