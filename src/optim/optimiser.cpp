/*
 * Sets up the state that the local operators share and gives them one way to change the mesh. The
 * constructor leaves the sets of fixed nodes and elements empty, so collect_fixed_nodes must run
 * before a pass relies on them. Operators then pass their new elements to commit, which keeps
 * corner angles and remembered balls in step.
 */
#include "optim/optimiser.hpp"

#include "kernel/delaunay_mgr.hpp"

namespace quor::brickwork {

template <class Mesh>
optimiser<Mesh>::optimiser(Mesh& store, const run_context& run, const optimiser_options& options,
                           segment_walker* walker)
    : mesh(store),
      context(run),
      background(options.use_sizes && options.background_sizes ? walker : nullptr),
      corner_angles(options.corner_angles),
      criteria(store.hard_input.node_bits()),
      smoother(store, {.use_sizes = options.use_sizes, .background = background}) {}

template <class Mesh>
void optimiser<Mesh>::collect_fixed_nodes() {
  const auto hold_nodes_of = [&](element_id e) { set_listed_bits(nodes_of(mesh.element(e))); };

  excluded_elements = outside_elements != nullptr ? *outside_elements : bit_vector{};
  // Starts again from the hard nodes, so bits added through set_listed_bits are lost on a new
  // call.
  changed_nodes = mesh.hard_input.node_bits();
  if (outside_nodes != nullptr)
    changed_nodes |= *outside_nodes;
  else
    for (element_id e : excluded_elements.flagged_ids()) hold_nodes_of(e);

  // The owner's elements are skipped below but lie inside the domain, so inside_element_count
  // stays exact.
  outside_domain_count_ = 0;
  excluded_elements.for_each_clear(mesh.element_count(), [&](element_id e) {
    if (mesh.tag(e) != outside_tag) return;
    excluded_elements.set(e);
    hold_nodes_of(e);
    ++outside_domain_count_;
  });
}

template <class Mesh>
auto optimiser<Mesh>::records_of(id_span ids) -> element_span {
  work.records.clear();
  for (element_id e : ids) work.records.push_back(mesh.element(e));
  return work.records;
}

template <class Mesh>
bool optimiser<Mesh>::commit(id_span old_ids, element_span elements, std::span<const double> qualities) {
  // Copies the old records before the mesh replaces them, since the angle update needs both
  // states. This refills work.records, so `elements` must not point there.
  const element_span replaced = records_of(old_ids);
  if (!mesh.replace_elements(old_ids, elements, qualities, work.new_ids)) return false;
  criteria.angles.update_node_angles(replaced, elements);
  if (remembered != nullptr)
    for (const element_type& record : replaced)
      for (node_id node : nodes_of(record)) remembered->forget(node);
  return true;
}

template struct optimiser<tet_mesh>;
template struct optimiser<mixed_mesh>;

optimiser_th4::optimiser_th4(delaunay_mgr& mesher, const run_context& run, const optimiser_options& options)
    : optimiser(mesher, run, options, &mesher.walker()), kernel(mesher) {}

}  // namespace quor::brickwork
