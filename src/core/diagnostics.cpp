/*
 * Records errors, warnings and interruptions in the fixed buffers of a `run_status`, where the
 * first error outranks later errors and warnings.
 */
#include "core/diagnostics.hpp"

#include <cstdio>

namespace quor::brickwork {
namespace {

void set_name(run_status& status, const char* name) {
  std::snprintf(status.error_name, sizeof status.error_name, "%s", name);
}

void describe(run_status& status, const diagnostic& what) {
  set_name(status, what.name);
  // A message too long for the buffer is cut short, still null-terminated.
  std::snprintf(status.error_msg, sizeof status.error_msg, "%s\nFile = %s, line = %d.\n", what.text, what.unit,
                what.line);
}

}  // namespace

void raise_error(run_status& status, const error& what) noexcept {
  if (status.error_raised()) return;
  // A warning code recorded earlier stays; its name and message are overwritten.
  status.error_code = what.code;
  describe(status, what);
}

void raise_warning(run_status& status, const warning& what) noexcept {
  if (status.error_raised() || status.warning_raised()) return;
  status.warning_code = what.code;
  describe(status, what);
}

void raise_interruption(run_status& status) noexcept {
  status.warning_code = interruption_code;
  set_name(status, "INTERRUPTION RAISED");
  status.error_msg[0] = '\0';
}

}  // namespace quor::brickwork
