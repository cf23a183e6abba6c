#pragma once

#include <vector>

#include "core/bit_vector.hpp"
#include "core/guards.hpp"
#include "core/run_context.hpp"
#include "kernel/delaunay_mgr.hpp"
#include "mesh/mixed_mesh.hpp"
#include "optim/node_budget.hpp"

namespace quor::brickwork {

/// The inner nodes of the tetrahedra, as a conversion sorts them.
struct inner_nodes {
  /// Those inserted for the candidates. Afterwards, the ones that a formed element has taken.
  id_list& of_wave;
  /// Those that no formed element has taken. The rest of the wave and the Steiner nodes that stay join them.
  id_list& pending;
};

/// Turns clusters of tetrahedra into elements of a mixed mesh, which it stands on the kernel's nodes. The tetrahedra
/// stay where they are, frozen as long as the converter lives.
class th4_to_h8_converter {
public:
  th4_to_h8_converter(delaunay_mgr& kernel, mixed_mesh& mesh, const run_context& context);

  /// Forms the candidates whose faces the tetrahedra have or can be given, and keeps only those in the list. The
  /// elements are not linked to each other yet. Steiner nodes that stay are charged to the budget.
  void convert(std::vector<element>& candidates, const inner_nodes& nodes, node_budget& budget,
               const run_context& context);

  /// Improves the tetrahedra that no element has taken, adds them to the mixed mesh, and links all its elements.
  void finish_conversion(double exponent, const run_context& context);

private:
  class conversion;

  void add_element(const element& nodes, tag_type tag, id_span cluster);
  void mark_tet_used(element_id t);
  void sort_inner_nodes(const inner_nodes& nodes, id_span steiner_nodes);
  bool link_elements();

  delaunay_mgr& kernel_;
  mixed_mesh& mesh_;
  bit_vector merged_tets_;      ///< Those that an element has taken.
  bit_vector used_tets_;        ///< The same, and those outside the domain.
  bit_vector used_nodes_;       ///< The nodes of the used tetrahedra, and the hard ones.
  bit_vector protected_nodes_;  ///< During a conversion: those, and the nodes that candidates hold or may come to.
  id_list tet_element_;         ///< The element of each merged tetrahedron.
  scoped_value<const bit_vector*> frozen_{kernel_.frozen_tets, &used_tets_};
};

}  // namespace quor::brickwork
