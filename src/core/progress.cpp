/*
 * Works out progress on demand: advancing changes only a node's own counter, and asking for a
 * value walks down the tree and adds each child's weighted fraction to the steps done.
 */
#include "core/progress.hpp"

#include <algorithm>
#include <iterator>

namespace quor::brickwork {

progress_node::progress_node(progress_window window) : window_(window), last_(window.start) {}

progress_node& progress_node::add_child(double weight, unsigned steps) {
  progress_node& added = children_.emplace_back();
  added.weight_ = weight;
  added.total_ = steps;
  return added;
}

void progress_node::add_children(std::span<const double> weights) {
  for (double weight : weights) add_child(weight, 1);
}

void progress_node::remove_child(const progress_node& child) noexcept {
  // The child's share of the steps goes with it, but `last_` stays, so the value pauses instead of
  // falling.
  children_.remove_if([&](const progress_node& node) { return &node == &child; });
}

progress_node* progress_node::child(std::size_t k) {
  return k < children_.size() ? &*std::next(children_.begin(), static_cast<std::ptrdiff_t>(k)) : nullptr;
}

void progress_node::complete() {
  completed_ = true;
  reach(window_.start + window_.width);
}

double progress_node::value() {
  if (completed_ || total_ == 0) return last_;
  double steps = std::min(done_, total_);
  // With 4 steps in total, 1 done and a child of weight 2 at 0.5, this gives 2 steps, half the
  // window.
  for (progress_node& node : children_) steps += node.weight_ * node.value();
  reach(window_.start + window_.width * std::min(steps / total_, 1.0));
  return last_;
}

void progress_node::reach(double value) {
  // Not a number, as from a window that is none, passes on as it is.
  if (!(value < last_)) last_ = value;
}

}  // namespace quor::brickwork
