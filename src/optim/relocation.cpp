/*
 * Picks the nodes to be moved and hands them to the smoother of the optimiser, which does the
 * moving. Worst elements are selected first, then their nodes are gathered without the held ones.
 * In a mixed mesh the smoother must be told how to find node balls before it moves anything.
 */
#include "optim/relocation.hpp"

#include <algorithm>

#include "mesh/element_sets.hpp"

namespace quor::brickwork {
namespace {

struct movable_part {
  id_list elements;  ///< The worst first.
  id_list nodes;     ///< Theirs that are not held, in the order in which they appear.
};

template <class Mesh>
movable_part select_movable(optimiser<Mesh>& opt, const element_selection& which) {
  movable_part part;
  // An empty part makes the callers do no work, whether the limit is 0 or the run has stopped.
  if (which.limit == 0 || opt.context.check_interruption()) return part;
  select_worst_elements(opt, which, part.elements);
  stamp_array& seen = opt.mesh.stamps();
  // Without a new stamp, nodes marked by an earlier use would count as seen and be left out.
  seen.new_stamp();
  collect_unmarked_nodes(opt.mesh, part.elements, seen, part.nodes);
  std::erase_if(part.nodes, [&](node_id node) { return opt.changed_nodes.test(node); });
  return part;
}

void prepare_balls(cavity<mixed_mesh>& smoother, id_span nodes, bool conformal) {
  if (conformal)
    smoother.walk_balls();
  else
    smoother.collect_node_balls(nodes);
}

}  // namespace

double relocate_nodes(optimiser<mixed_mesh>& opt, id_span nodes, double p, bool conformal) {
  if (nodes.empty() || opt.context.check_interruption()) return 1;
  prepare_balls(opt.smoother, nodes, conformal);
  return opt.smoother.relocate_nodes(nodes, p);
}

double relocate_worst_nodes(optimiser<tet_mesh>& opt, id_type limit, double p) {
  return opt.smoother.relocate_nodes(select_movable(opt, {.limit = limit}).nodes, p);
}

double relocate_worst_nodes(optimiser<mixed_mesh>& opt, id_type limit, double p, bool conformal) {
  return relocate_nodes(opt, select_movable(opt, {.limit = limit}).nodes, p, conformal);
}

double smooth_nodes(optimiser<mixed_mesh>& opt, const element_selection& which, double p, bool conformal) {
  const movable_part part = select_movable(opt, which);
  if (part.nodes.empty()) return 1;
  prepare_balls(opt.smoother, part.nodes, conformal);
  double best = 1;
  // The held nodes are passed again, since a selected element can have both held and free corners.
  // Starting from 1 keeps the result from falling below it.
  for (element_id e : part.elements)
    best = std::max(best, opt.smoother.relocate_element_nodes(e, p, opt.changed_nodes));
  return best;
}

}  // namespace quor::brickwork
