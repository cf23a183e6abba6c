#include "gridkit/node_detector.hpp"

#include "geometry/primitives.hpp"

namespace quor::gridkit {

void node_detector::reinit(const std::vector<vec3>& points, id_span nodes) {
  tree_.rebind(points);
  tree_.clear();
  if (nodes.empty()) return;
  const bounding_box box = node_box(points, nodes);
  tree_.reset_box(box.low, box.high);
  tree_.reserve(count_of(nodes));
  // The tree refuses a node only where it already holds seven others.
  for (node_id node : nodes) tree_.insert(node);
}

}  // namespace quor::gridkit
