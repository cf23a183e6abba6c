// How triangles and quadrangles lie on each other.
//
//     q3------q2     Corner c of a quadrangle is the triangle (q[c], q[c+1], q[c+2]).
//      | 2  / |      Corners 0 and 2 are the halves on either side of the diagonal q0-q2,
//      |  /   |      corners 1 and 3 those of the diagonal q1-q3.
//      |/   0 |
//     q0------q1
#pragma once

#include <cstdint>
#include <optional>

#include "geometry/shapes.hpp"

namespace quor::brickwork {

/// A part of a face: a corner (0 to 3) of a quadrangle, or the whole.
using corner_code = std::uint8_t;
inline constexpr corner_code whole_face = 255;

constexpr corner_code opposite_corner(corner_code corner) { return corner ^ 2U; }

constexpr face face_part(const face& f, corner_code part) {
  return part == whole_face ? f : triangle_face(corner_triangle(f, part));
}

struct face_overlap {
  int sign = 0;  ///< 1 when the common parts turn the same way, -1 when they turn opposite ways, 0 when there are none.
  corner_code part_of_a = whole_face;
  corner_code part_of_b = whole_face;
};

/// The parts of two faces that have the same nodes: the wholes if possible, else the first corners that do.
face_overlap compare_faces(const face& a, const face& b);

/// Where a triangle lies on an element.
struct face_match {
  unsigned local_face;
  face nodes;        ///< The whole face, as the element lists it.
  corner_code part;  ///< The part of it that the triangle is.
};

/// The one face of `e` that holds `t` in its own order (`sign` 1) or reversed (-1); none unless there is exactly one.
std::optional<face_match> match_element_face(const element& e, const triangle& t, int sign);

/// False when a quadrangular face of `e` meets only one half of `quad` from the other side.
bool check_quad_faces(const element& e, const face& quad);

}  // namespace quor::brickwork
