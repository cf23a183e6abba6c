#include "optim/collapsed_elements.hpp"

#include <algorithm>

#include "geometry/quality.hpp"
#include "mesh/node_collapse.hpp"

namespace quor::brickwork {
namespace {

constexpr unsigned apex = 4, base_face = 4;  // of a pyramid
constexpr unsigned first_wedge_quad = 2;     // the one opposite nodes 0 and 3

bool is_quad(const face& f) { return !is_triangle(f); }
bool match(const face& f, const face& g) { return compare_tri_or_quad(f, g) != 0; }

/// An element that holds both nodes and cannot keep its form: the faces that its neighbours turn to it must close up.
class vanishing_element {
public:
  vanishing_element(const mixed_mesh& mesh, const node_merge& merge, bool conformal, element_id id,
                    std::vector<element>& collapsed)
      : mesh_(mesh),
        merge_(merge),
        conformal_(conformal),
        id_(id),
        record_(mesh.element(id)),
        from_(*node_index(record_, merge.from)),
        to_(*node_index(record_, merge.to)),
        collapsed_(collapsed) {}

  /// Whether it may go. What remains of it, if anything, is appended.
  bool close_up() {
    switch (shape_of(record_)) {
      case shape::T4: return conformal_ || close_tet();
      case shape::P5: return from_ == apex || to_ == apex ? close_lateral_edge() : close_base_diagonal();
      case shape::W6: return !conformal_ && close_wedge();
      case shape::H8: break;
    }
    return false;
  }

private:
  /// The whole face of `neighbour` on which a triangle of the element lies; the triangle itself on the border.
  face presented(element_id neighbour, const triangle& t) const {
    const auto faces = neighbour == no_id ? std::nullopt : mesh_.adjacency().match_face_pair(id_, neighbour, t);
    return faces ? faces->other.nodes : triangle_face(t);
  }
  face presented(unsigned f) const { return presented(mesh_.neighbour(id_, f), as_triangle(element_face(record_, f))); }

  face merged(const face& f) const { return collapse_node_in_face(merge_.from, merge_.to, f).value_or(f); }
  bool is_border(unsigned f) const { return mesh_.neighbour(id_, f) == no_id; }

  bool close_tet() const {
    const face staying = presented(from_), moving = merged(presented(to_));
    if (is_triangle(moving)) return true;
    return !is_border(from_) && (is_triangle(staying) || match(staying, moving));
  }

  /// A side of one triangle collapses, and the pyramid on the quadrangle opposite `from` remains.
  bool close_wedge() {
    if (from_ / 3 != to_ / 3) return false;
    const unsigned opposite = first_wedge_quad + from_ % 3;
    for (unsigned f = first_wedge_quad; f < face_count(record_); ++f) {
      const face_link link = mesh_.adjacency().neighbours(id_, f);
      if (f == opposite || !link.is_split()) continue;
      if (link.code % 2U == *node_index(element_face(record_, f), merge_.from) % 2) return false;
    }
    const auto [a, b, c, d] = element_face(record_, opposite);
    collapsed_.push_back(pyramid_record(a, b, c, d, record_[(from_ + 3) % 6]));
    return true;
  }

  /// The apex meets a corner of the base, and the two far sides fall onto the base.
  bool close_lateral_edge() {
    const unsigned corner = std::min(from_, to_), next = (corner + 1) % 4, far = (corner + 2) % 4;
    const face side_a = merged(presented(next)), side_b = merged(presented(far));
    const bool sides_are_triangles = is_triangle(side_a) && is_triangle(side_b);
    const face base = element_face(record_, base_face);
    const face_link link = mesh_.adjacency().neighbours(id_, base_face);
    if (!link.is_split())
      return match(side_a, base) || (!conformal_ && sides_are_triangles && is_border(next) == is_border(far));

    face half_a = merged(presented(link.first, corner_triangle(base, link.code)));
    face half_b = merged(presented(link.second, corner_triangle(base, opposite_corner(link.code))));
    const bool halves_are_triangles = is_triangle(half_a) && is_triangle(half_b);
    if (match(side_a, side_b)) return halves_are_triangles && (link.first == no_id) == (link.second == no_id);

    if (link.code % 2U != corner % 2) {
      // Sides and base are cut along different diagonals, between which a tetrahedron fits.
      if (!sides_are_triangles || !halves_are_triangles) return false;
      collapsed_.push_back(tet_record(base[next], base[(corner + 3) % 4], base[far], merge_.to));
      return true;
    }
    if (link.code == far) std::swap(half_a, half_b);
    return sides_are_triangles && match(side_a, half_a) && match(side_b, half_b);
  }

  /// The two sides at `from` fall onto the two at `to`. A triangle may come to lie on half of a quadrangle, but the
  /// border may not, on either side: that half would open onto the inside.
  bool close_base_diagonal() const {
    const auto fit = [&](unsigned staying_face, unsigned moving_face) {
      const face staying = presented(staying_face % 4), moving = merged(presented(moving_face % 4));
      return match(staying, moving) || (!conformal_ && is_quad(staying) != is_quad(moving) &&
                                        !is_border(staying_face % 4) && !is_border(moving_face % 4));
    };
    return fit(from_ + 1, from_) && fit(from_ + 2, from_ + 3);
  }

  const mixed_mesh& mesh_;
  node_merge merge_;
  bool conformal_;
  element_id id_;
  const element& record_;
  unsigned from_, to_;  ///< The local numbers of the two nodes.
  std::vector<element>& collapsed_;
};

/// Whether a quadrangle of the element would hide a hard edge at `node` as its diagonal.
bool hides_hard_edge(const mixed_mesh& mesh, const element& record, node_id node) {
  for (unsigned k = edge_count(record); k < edge_and_diagonal_count(record); ++k)
    if (const edge diagonal = element_edge(record, k);
        has_node(diagonal, node) && mesh.hard_input.is_hard_edge(diagonal))
      return true;
  return false;
}

template <solid Element>
void rename_survivor(const node_merge& merge, std::vector<Element>& elements) {
  if (merge.survivor == merge.to) return;
  for (Element& record : elements) std::ranges::replace(record, merge.to, merge.survivor);
}

}  // namespace

bool collapsed_tets_above(point_span points, const node_merge& merge, std::span<const tet> tets, double threshold,
                          std::vector<tet>& collapsed, std::vector<double>& qualities) {
  collapsed.clear();
  qualities.clear();
  // Most collapses fail, and the balls of some nodes are large: the first poor tetrahedron ends the work.
  for (const tet& t : tets) {
    auto left = collapse_node_in_element(merge.from, merge.to, t);
    if (!left) continue;
    if (merge.survivor != merge.to) std::ranges::replace(*left, merge.to, merge.survivor);
    collapsed.push_back(*left);
    qualities.push_back(shape_quality(points, *left, threshold));
    if (qualities.back() <= threshold) return false;
  }
  return true;
}

bool collapsed_elements_h8(const mixed_mesh& mesh, const node_merge& merge, bool conformal, id_span ids,
                           std::vector<element>& collapsed) {
  const auto closes_up = [&] {
    for (element_id id : ids) {
      if (const auto left = collapse_node_in_element(merge.from, merge.to, mesh.element(id)))
        collapsed.push_back(*left);
      else if (!vanishing_element(mesh, merge, conformal, id, collapsed).close_up())
        return false;
    }
    return conformal || !mesh.hard_input.is_hard_node(merge.to) ||
           std::ranges::none_of(collapsed, [&](const element& e) { return hides_hard_edge(mesh, e, merge.to); });
  };
  collapsed.clear();
  if (!closes_up()) {
    collapsed.clear();
    return false;
  }
  rename_survivor(merge, collapsed);
  return true;
}

}  // namespace quor::brickwork
