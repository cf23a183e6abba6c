// Guards that put state back on every way out of a scope.
#pragma once

#include <type_traits>
#include <utility>

namespace quor::brickwork {

/// Gives a variable another value until the end of the scope.
template <class T>
class [[nodiscard]] scoped_value {
public:
  scoped_value(T& variable, std::type_identity_t<T> value)
      : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
  scoped_value(const scoped_value&) = delete;
  scoped_value& operator=(const scoped_value&) = delete;
  ~scoped_value() { variable_ = std::move(saved_); }

private:
  T& variable_;
  T saved_;
};

/// Undoes a tentative change at the end of the scope, unless it is kept. `undo` must not throw.
template <class Undo>
class [[nodiscard]] undo_guard {
public:
  explicit undo_guard(Undo undo) : undo_(std::move(undo)) {}
  undo_guard(const undo_guard&) = delete;
  undo_guard& operator=(const undo_guard&) = delete;
  ~undo_guard() {
    if (!kept_) undo_();
  }

  void keep() { kept_ = true; }

private:
  Undo undo_;
  bool kept_ = false;
};

}  // namespace quor::brickwork
