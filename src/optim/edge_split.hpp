// Edge split: a new node on the edge is joined to every face of the shell that does not hold the edge.
#pragma once

#include <optional>

#include "optim/optimiser.hpp"

namespace quor::brickwork {

/// The pieces of an element whose edge `e` is split at `middle`: a tetrahedron on each triangle and a pyramid on each
/// quadrangle. None when `e` is no edge of the element.
template <solid Element>
static_vector<Element, 4> edge_split_pattern(const Element& record, const edge& e, node_id middle);

/// Makes a node at half the metric length of an edge.
template <class Mesh>
void add_middle_node(optimiser<Mesh>& opt, const edge& e, std::optional<trial_node<Mesh>>& middle);

/// Weighs the split of a closed shell against the criteria's reference. If it has a higher value it replaces `best`,
/// and `middle` holds its node. The mesh is not changed.
template <class Mesh>
bool split_edge(optimiser<Mesh>& opt, const edge& e, id_span shell, double quality_threshold,
                proposal<typename Mesh::element_type>& best, std::optional<trial_node<Mesh>>& middle);

}  // namespace quor::brickwork
