// The face that an element is built on, and the faces of the working front that border it.
#pragma once

#include <optional>

#include "layers/builders/layer_site.hpp"

namespace quor::brickwork {

/// In radians: directions that differ by less count as the same.
inline constexpr double angle_tolerance = 0.1;
inline constexpr double angle_tolerance_sin = 0.09983341664682815;
inline constexpr double angle_tolerance_cos = 0.9950041652780258;

/// A quadrangle counts as plane when its flatness exceeds this.
inline constexpr double plane_flatness = 0.9;

/// A face of the front with its unit normal, which points to the unmeshed side.
struct facing {
  face nodes;
  vec3 normal;
};

/// The far nodes of a side face that is folded over the base are *side nodes*, and its free sides are *side edges*: an
/// element that takes them rests against that face.
///
///        side node o
///                  |  side face
///                  o--------o - - - - o
///                     base      side face, not folded
class base_face {
public:
  /// Nothing when a side face lies flat on the base, or shares more than a side with it.
  static std::optional<base_face> prepare_base_face(const layer_site& site, face_id id, tag_type tag, build_kind kind);

  const layer_site& site() const { return *site_; }
  face_id id() const { return id_; }
  /// The subdomain that the element will belong to.
  tag_type tag() const { return tag_; }
  bool is_commit() const { return kind_ == build_kind::commit; }

  const face& nodes() const { return own_.nodes; }
  const facing& own_facing() const { return own_; }
  unsigned corner_count() const { return node_count(own_.nodes); }
  /// The corner that lies `steps` further round.
  unsigned turn(unsigned corner, unsigned steps) const {
    return is_triangle(nodes()) ? (corner + steps) % 3 : (corner + steps) % 4;
  }
  unsigned next(unsigned corner) const { return turn(corner, 1); }
  unsigned previous(unsigned corner) const { return turn(corner, corner_count() - 1); }
  node_id operator[](unsigned corner) const { return own_.nodes[turn(corner, 0)]; }

  /// Nothing where the front turns away from the base by more than 45 degrees.
  const std::optional<facing>& side_face(unsigned side) const { return side_faces_[side]; }
  /// Ascending.
  id_span side_nodes() const { return {side_nodes_.data(), side_nodes_.size()}; }

  /// Whether the builders should try to keep the element's quadrangles plane.
  bool wants_flat_faces() const { return wants_flat_faces_; }

  /// How much an element gains by having this edge or face: more than 1 if the front has it already, less if it joins
  /// hard nodes without being hard. All its nodes must exist; a face is oriented into the element.
  double edge_weight(const edge& e) const;
  double face_weight(const face& f) const;

private:
  base_face(const layer_site& site, face_id id, tag_type tag, build_kind kind);
  bool add_side_face(unsigned side, const face_across& across);

  const layer_site* site_;
  face_id id_;
  tag_type tag_;
  build_kind kind_;
  facing own_;
  bool wants_flat_faces_;
  std::array<std::optional<facing>, 4> side_faces_;
  static_vector<node_id, 8> side_nodes_;
  static_vector<edge, 12> side_edges_;
};

}  // namespace quor::brickwork
