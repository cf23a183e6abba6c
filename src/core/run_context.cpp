/*
 * Ties a run's handlers, status and progress tree together in small handles. A derived context is
 * a copy that may point at another node or status but keeps the root, so the interrupt handler
 * gets the value of the whole tree.
 */
#include "core/run_context.hpp"

#include <cstdio>

namespace quor::brickwork {

bool run_context::check_interruption() const {
  // The order matters: a stopped run does not ask the handler again, and the tree is walked only
  // when there is a handler to tell.
  if (!stopped() && hooks_.interrupt_hdl && hooks_.interrupt_hdl(hooks_.pass_thru, root_->value()))
    raise_interruption(*status_);
  return stopped();
}

void run_context::display(unsigned level, const char* text) const {
  if (hooks_.display_hdl) hooks_.display_hdl(hooks_.pass_thru, level, text);
}

void run_context::display_printf(unsigned level, const char* format, unsigned value) const {
  char text[256];
  std::snprintf(text, sizeof text, format, value);
  display(level, text);
}

run_context run_context::stage_context(unsigned k) const {
  progress_node* stage = current_->child(k);
  // Weight 0 keeps the added stage from moving the value of this one.
  return stage ? on(*stage) : stage_context_steps(0, 1);
}

run_context run_context::stage_context_steps(double weight, unsigned steps) const {
  return on(current_->add_child(weight, steps));
}

void run_context::complete() const {
  current_->complete();
  if (hooks_.interrupt_hdl) hooks_.interrupt_hdl(hooks_.pass_thru, root_->value());
}

run_context run_context::embedded(run_status& status, std::span<const double> stage_weights) const {
  run_context inner = stage_context_steps(1, 1);
  inner.status_ = &status;
  // The inner stage has a single step, so weights that add up to 1 fill it exactly.
  inner.current_->add_children(stage_weights);
  return inner;
}

run_context run_context::without_display() const {
  run_context quiet = *this;
  quiet.hooks_.display_hdl = nullptr;
  return quiet;
}

run_context run_context::on(progress_node& node) const {
  run_context moved = *this;
  moved.current_ = &node;
  return moved;
}

root_context::root_context(const run_hooks& hooks) {
  hooks_ = hooks;
  status_ = &own_status_;
  root_ = current_ = &tree_;
}

root_context::root_context(run_status& status, const run_hooks& hooks, std::span<const double> stage_weights,
                           progress_window window)
    : root_context(hooks) {
  status_ = &status;
  // Assigning into `tree_` keeps its address, which `root_` and `current_` already hold.
  tree_ = progress_node(window);
  tree_.add_children(stage_weights);
}

}  // namespace quor::brickwork
