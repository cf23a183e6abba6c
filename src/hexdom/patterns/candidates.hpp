// Which patterns may fit at an element, going by the shapes of its neighbours alone.
#pragma once

#include "hexdom/patterns/pattern_plan.hpp"

namespace quor::brickwork {

/// A group of elements could be found from each of its members. When every element is asked, only one of them reports
/// it; after a change that one may not be among those asked, so all do.
enum class asking : bool { every_element, near_change };

using candidate_list = static_vector<pattern_candidate, 24>;

/// Replaces `found` by the candidates of an element. A hexahedron has none.
void element_candidates(const mixed_mesh& mesh, element_id e, asking who, candidate_list& found);

}  // namespace quor::brickwork
