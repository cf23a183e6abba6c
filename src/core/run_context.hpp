// What every long operation is handed: the caller's handlers, its place in the progress tree, and where to record.
#pragma once

#include <span>

#include <quor/brickwork/run_status.hpp>

#include "core/diagnostics.hpp"
#include "core/progress.hpp"

namespace quor::brickwork {

/// The caller's handlers, as in `mesher::settings_type`.
struct run_hooks {
  void (*display_hdl)(void* pass_thru, unsigned level, const char* text) = nullptr;
  bool (*interrupt_hdl)(void* pass_thru, double progress) = nullptr;
  void* pass_thru = nullptr;
};

/// A handle on a run: a plain value, cheap to copy, valid as long as the `root_context` that it stems from.
/// Whatever a handler throws passes through.
class run_context {
public:
  // ---- Errors and interruption

  void raise_error(const error& what) const noexcept { brickwork::raise_error(*status_, what); }
  void raise_warning(const warning& what) const noexcept { brickwork::raise_warning(*status_, what); }
  const run_status& status() const { return *status_; }

  /// Whether an error or an interruption is recorded. The caller is not asked.
  bool stopped() const { return status_->error_raised() || status_->warning_code == interruption_code; }

  /// Unless the run has stopped, reports the progress and records the caller's wish to stop. Returns `stopped()`.
  bool check_interruption() const;

  // ---- Step texts: level 0 for the main steps, higher for details

  void display(unsigned level, const char* text) const;
  /// `format` holds one "%d".
  void display_printf(unsigned level, const char* format, unsigned value) const;

  // ---- Progress

  /// A context on stage `k` of this one, or on a new stage without weight where there is no such stage.
  run_context stage_context(unsigned k) const;
  /// A context on a new stage of `steps` steps, which counts for `weight` steps of this one.
  run_context stage_context_steps(double weight, unsigned steps) const;

  void advance(unsigned steps = 1) const { current_->advance(steps); }
  void set_done(unsigned steps) const { current_->set_done(steps); }
  /// Completes this context's stage and reports the progress. The caller's answer is ignored.
  void complete() const;
  void complete_stage(unsigned k) const { stage_context(k).complete(); }

  // ---- A mesher inside another

  /// The context of a mesher that records into `status` and divides this context's stage into stages of its own. It
  /// reports through the same tree, so the caller sees one rising value.
  run_context embedded(run_status& status, std::span<const double> stage_weights) const;
  /// The same context, showing no step texts.
  run_context without_display() const;

private:
  friend class root_context;
  friend class temporary_stage;

  run_context() = default;
  run_context on(progress_node& node) const;

  run_hooks hooks_;
  run_status* status_ = nullptr;
  progress_node* root_ = nullptr;
  progress_node* current_ = nullptr;
};

/// The first context of a run, which owns the progress tree.
class root_context : public run_context {
public:
  /// For an operation that runs on its own: it records into a status of its own, read with `status()`.
  explicit root_context(const run_hooks& hooks = {});
  root_context(run_status& status, const run_hooks& hooks, std::span<const double> stage_weights = {},
               progress_window window = {});
  root_context(const root_context&) = delete;
  root_context& operator=(const root_context&) = delete;

private:
  run_status own_status_;
  progress_node tree_;
};

/// A `stage_context_steps` that leaves the tree at the end of the scope. No copy of it may be used after that.
class [[nodiscard]] temporary_stage : public run_context {
public:
  temporary_stage(const run_context& parent, double weight, unsigned steps)
      : run_context(parent.stage_context_steps(weight, steps)), parent_(parent.current_) {}
  temporary_stage(const temporary_stage&) = delete;
  temporary_stage& operator=(const temporary_stage&) = delete;
  ~temporary_stage() { parent_->remove_child(*current_); }

private:
  progress_node* parent_;
};

}  // namespace quor::brickwork
