// Every pattern, with the parts of the candidate that it reads. The drawings are beside the definitions.
//
// A planner relies on the anchor having the shape named here, and checks everything around it.
#pragma once

#include "hexdom/patterns/pattern_judge.hpp"

namespace quor::brickwork {

/// What the candidate would do to the mesh as it is now.
optional_plan plan_pattern(const mixed_mesh& mesh, const pattern_candidate& candidate);

/// The gain of a new candidate, whose variant it chooses; 0 when the pattern does not apply.
double score_pattern(const pattern_judge& judge, pattern_candidate& candidate);

// ---- flat_tet.cpp

/// A tetrahedron with one element, or the boundary, across both `side` and `other_side`.
optional_plan plan_flat_tet_removal(const mixed_mesh& mesh, const pattern_candidate& candidate);
double score_flat_tet_removal(const pattern_judge& judge, const pattern_candidate& candidate);
/// Links the neighbours of the tetrahedron to each other, lists them and frees it. False when they do not fit.
bool remove_flat_tet(mixed_mesh& mesh, const pattern_plan& plan, id_list& relinked);

// ---- reorient_pyramids.cpp

/// A pyramid whose triangles `side` and `side + 1` become its base.
optional_plan plan_pyramid_turn(const mixed_mesh& mesh, const pattern_candidate& candidate);
double score_pyramid_turn(const pattern_judge& judge, const pattern_candidate& candidate);
/// A pyramid and the one across its base. Two variants.
optional_plan plan_pyramid_pair_turn(const mixed_mesh& mesh, const pattern_candidate& candidate);

// ---- split_to_match.cpp

/// A pyramid, cut through its base node `variant`.
optional_plan plan_pyramid_split(const mixed_mesh& mesh, const pattern_candidate& candidate);
double score_pyramid_split(const pattern_judge& judge, pattern_candidate& candidate);
/// A wedge whose quadrangles `side` and `other_side` are met by triangles.
optional_plan plan_wedge_split(const mixed_mesh& mesh, const pattern_candidate& candidate);
double score_wedge_split(const pattern_judge& judge, const pattern_candidate& candidate);

// ---- merge_to_pyramid_or_wedge.cpp

/// A tetrahedron and the one across `side`. Three variants.
optional_plan plan_pyramid_of_tets(const mixed_mesh& mesh, const pattern_candidate& candidate);
/// A pyramid and the tetrahedron across `side`.
optional_plan plan_wedge_of_pyramid_and_tet(const mixed_mesh& mesh, const pattern_candidate& candidate);
/// A tetrahedron and those across `side` and `other_side`. Two variants.
optional_plan plan_wedge_of_tets(const mixed_mesh& mesh, const pattern_candidate& candidate);

// ---- merge_to_hex.cpp

/// A wedge and the one across its quadrangle `side`.
optional_plan plan_hex_of_wedges(const mixed_mesh& mesh, const pattern_candidate& candidate);
/// A tetrahedron and the four around it.
optional_plan plan_hex_of_tets(const mixed_mesh& mesh, const pattern_candidate& candidate);
/// A pyramid and those across `side` and `side + 1`.
optional_plan plan_hex_of_pyramids(const mixed_mesh& mesh, const pattern_candidate& candidate);
/// A pyramid, the tetrahedra across `side` and `side + 1`, and the pyramid behind them.
optional_plan plan_hex_of_pyramids_and_tets(const mixed_mesh& mesh, const pattern_candidate& candidate);

// ---- remove_inner_node.cpp: the anchor is a pyramid, and its apex disappears

optional_plan plan_wedge_around_node(const mixed_mesh& mesh, const pattern_candidate& candidate);
optional_plan plan_hex_around_node(const mixed_mesh& mesh, const pattern_candidate& candidate);
optional_plan plan_capped_hex_around_node(const mixed_mesh& mesh, const pattern_candidate& candidate);
optional_plan plan_hex_around_edge(const mixed_mesh& mesh, const pattern_candidate& candidate);

}  // namespace quor::brickwork
