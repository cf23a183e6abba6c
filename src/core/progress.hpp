#pragma once

#include <cstddef>
#include <list>
#include <span>

namespace quor::brickwork {

/// The part of the caller's progress scale that a run covers.
struct progress_window {
  double start = 0;
  double width = 1;
};

/// A node in a tree of weighted steps. Its value runs through its window as its own steps are done and its children
/// advance, and never decreases. A child stays at its address until it is removed.
class progress_node {
public:
  /// The root of a tree: a single step.
  explicit progress_node(progress_window window = {});

  /// Appends a child that runs from 0 to 1 in `steps` steps and counts for `weight` steps of this node. A child
  /// without steps stays at 0 until it is completed.
  progress_node& add_child(double weight, unsigned steps);
  /// Appends a child of one step for each weight.
  void add_children(std::span<const double> weights);
  void remove_child(const progress_node& child) noexcept;
  /// Child `k` in the order of adding, or null.
  progress_node* child(std::size_t k);

  void advance(unsigned steps) { done_ += steps; }
  void set_done(unsigned steps) { done_ = steps; }
  /// Moves the value to the end of the window for good.
  void complete();

  double value();

private:
  /// Keeps the value, unless it would fall.
  void reach(double value);

  progress_window window_;
  double weight_ = 1;
  unsigned total_ = 1;
  unsigned done_ = 0;
  bool completed_ = false;
  double last_;
  std::list<progress_node> children_;
};

}  // namespace quor::brickwork
