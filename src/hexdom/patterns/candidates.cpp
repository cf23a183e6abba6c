/*
 * Lists the patterns worth trying at one element, judging only by what lies across its faces.
 * element_candidates clears the list and hands the element to the candidate_finder method for its
 * shape, which appends through add. Where a group has several possible reporters, speaks_for picks
 * among them according to the `asking` mode. No geometry is looked at, so a candidate may still
 * turn out not to apply when it is planned.
 */
#include "hexdom/patterns/candidates.hpp"

#include <algorithm>

namespace quor::brickwork {
namespace {

/// The neighbours across the four triangles of a pyramid.
struct pyramid_sides {
  shape_counts counts;
  // Starts at no_id, which has to compare above real ids for std::min to replace it.
  element_id lowest = no_id;
};

struct candidate_finder {
  const mixed_mesh& mesh;
  asking who;
  candidate_list& found;

  void add(pattern code, element_id anchor, unsigned side = 0, unsigned other_side = 0) const {
    found.push_back({anchor, code, static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(other_side)});
  }

  /// Whether it falls to `e` to report a group that `other` could report as well.
  bool speaks_for(element_id e, element_id other) const { return who == asking::near_change || e <= other; }

  pyramid_sides sides_of_pyramid(element_id pyramid) const {
    pyramid_sides sides;
    for (unsigned k = 0; k < 4; ++k) {
      const element_id e = mesh.neighbour(pyramid, k);
      if (e == no_id) continue;
      // A neighbour across two of the triangles counts twice.
      ++sides.counts[shape_of(mesh.element(e))];
      sides.lowest = std::min(sides.lowest, e);
    }
    return sides;
  }

  // Counting four wedges cannot tell these two patterns apart, so both are offered.
  void add_wedge_ring(element_id pyramid) const {
    add(pattern::capped_hex_around_node, pyramid);
    add(pattern::hex_around_edge, pyramid);
  }

  void tet_candidates(element_id e) const {
    const auto& across = mesh.neighbours(e);
    std::array<bool, 4> meets_tet{};
    for (unsigned i = 0; i < 4; ++i) meets_tet[i] = is_tet(mesh, across[i]);

    for (unsigned i = 0; i < 4; ++i) {
      // Pairs a face with the next later one that has the same neighbour; two boundary faces match
      // too, through no_id. Neighbours 7, 3, 7, 9 give sides 0 and 2 once. A result of 4 means no
      // twin.
      const auto twin = std::find(across.begin() + i + 1, across.begin() + 4, across[i]) - across.begin();
      if (twin < 4) add(pattern::remove_flat_tet, e, i, static_cast<unsigned>(twin));

      if (meets_tet[i]) {
        if (speaks_for(e, across[i])) add(pattern::pyramid_of_tets, e, i);
        // `e` is the middle one of the three. When every element is asked, neighbours 5 and 8 pass
        // only in the order 5, 8.
        for (unsigned j = 0; j < 4; ++j)
          if (j != i && meets_tet[j] && speaks_for(across[i], across[j])) add(pattern::wedge_of_tets, e, i, j);
      } else if (who == asking::near_change && is_pyramid(mesh, across[i])) {
        // The pyramid is the anchor and reports this itself when every element is asked, so the
        // tetrahedron does it only near a change, with the side counted on the pyramid.
        const auto side = mesh.adjacency().conforming_face_toward(across[i], e);
        if (side && *side != pyramid_base_face) add(pattern::wedge_of_pyramid_and_tet, across[i], *side);
      }
    }
    if (std::ranges::count(meets_tet, true) == 4) add(pattern::hex_of_tets, e);
  }

  void pyramid_candidates(element_id e) const {
    add(pattern::split_pyramid, e);
    const face_link base = mesh.adjacency().neighbours(e, pyramid_base_face);
    if (!base.is_split() && is_pyramid(mesh, base.first) && speaks_for(e, base.first))
      add(pattern::turn_pyramid_pair, e);

    const pyramid_view p{mesh, e};
    for (unsigned k = 0; k < 4; ++k) {
      add(pattern::turn_pyramid, e, k);
      if (is_tet(mesh, p.beside(k))) add(pattern::wedge_of_pyramid_and_tet, e, k);
    }
    for (unsigned k = 0; k < 4; ++k)
      if (is_pyramid(mesh, p.beside(k)) && is_pyramid(mesh, p.beside(k + 1))) add(pattern::hex_of_pyramids, e, k);
    for (unsigned k = 0; k < 4; ++k)
      if (is_tet(mesh, p.beside(k)) && is_tet(mesh, p.beside(k + 1))) add(pattern::hex_of_pyramids_and_tets, e, k);

    const pyramid_sides sides = sides_of_pyramid(e);
    if (sides.counts.pyramids == 2 && sides.counts.tets == 2) add(pattern::wedge_around_node, e);
    if (sides.counts.pyramids == 4 && speaks_for(e, sides.lowest)) add(pattern::hex_around_node, e);
    // When every element is asked, the ring is left to wedge_candidates.
    if (sides.counts.wedges == 4 && who == asking::near_change) add_wedge_ring(e);
  }

  void wedge_candidates(element_id e) const {
    for (unsigned k = 0; k < 3; ++k) {
      // The quadrangles form a cycle, so for k = 2 the next one is the first again.
      const unsigned quad = first_wedge_quad + k, next_quad = first_wedge_quad + (k + 1) % 3;
      const face_link link = mesh.adjacency().neighbours(e, quad);
      if (!link.is_split()) {
        if (is_wedge(mesh, link.first) && speaks_for(e, link.first)) add(pattern::hex_of_wedges, e, quad);
      } else if (!mesh.adjacency().is_conforming(e, next_quad)) {
        add(pattern::split_wedge, e, quad, next_quad);
      }
    }
    for (unsigned end = 0; end < first_wedge_quad; ++end) {
      const element_id pyramid = mesh.neighbour(e, end);
      if (!is_pyramid(mesh, pyramid)) continue;
      const pyramid_sides sides = sides_of_pyramid(pyramid);
      // Of wedges 4, 7, 8 and 12 around the pyramid, only 4 passes when every element is asked;
      // `<=` lets it match its own number.
      if (sides.counts.wedges == 4 && speaks_for(e, sides.lowest)) add_wedge_ring(pyramid);
    }
  }
};

}  // namespace

void element_candidates(const mixed_mesh& mesh, element_id e, asking who, candidate_list& found) {
  // Emptied before the test for a live element, so that a freed one does not leave the candidates
  // of the previous call behind.
  found.clear();
  if (!mesh.is_live(e)) return;
  const candidate_finder finder{mesh, who, found};
  switch (shape_of(mesh.element(e))) {
    case shape::T4: return finder.tet_candidates(e);
    case shape::P5: return finder.pyramid_candidates(e);
    case shape::W6: return finder.wedge_candidates(e);
    case shape::H8: return;
  }
}

}  // namespace quor::brickwork
