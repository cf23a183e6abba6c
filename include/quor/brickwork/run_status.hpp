#pragma once

namespace quor::brickwork {

/// How a run ended. The first error wins, and a warning is kept only when nothing was recorded before it. An error
/// that follows a warning leaves `warning_code` as it is and takes over the name and the message.
struct run_status {
  /// 0, or why there is no mesh to rely on:
  /// - -101 the settings are not acceptable
  /// - -102 the data is not acceptable
  /// - -103 the node limit is too low, or mode 2 would need a new node
  /// - -104, -105, -106 a hard node, edge or face runs into another hard entity
  /// - -107 a wall quadrangle could not be kept (with a `strictness` of 2 or more)
  /// - -108 the boundary nodes lie in one line or plane
  /// - -109 the mesh has a degenerate element
  /// - -110 the background mesh is not valid
  /// - -199 memory ran out
  /// - -200 an open boundary (warning -16), an interruption before the mesh is conformal (warning -10), an exception
  ///   from a handler, or an internal error
  int error_code = 0;

  /// 0, or what to know about the result:
  /// - -10 the interrupt handler stopped the run
  /// - -11 refinement stopped at the node limit
  /// - -12, -13, -14 hard nodes, edges or faces conflict or lie outside the domain
  /// - -15 a wall quadrangle could not be kept
  /// - -16 the boundary is not watertight or is poorly oriented
  /// - -17 the lowest shape quality is below 0.01
  int warning_code = 0;

  /// The short upper-case name of the error or warning, such as "DATA ERROR".
  char error_name[256] = {};

  /// Its message. The last line, such as "File = mesher_h8, line = 125.", is a fixed identifier of the cause.
  char error_msg[256] = {};

  /// Whether `error_code` is not 0.
  bool error_raised() const noexcept { return error_code != 0; }
  /// Whether `warning_code` is not 0.
  bool warning_raised() const noexcept { return warning_code != 0; }
};

}  // namespace quor::brickwork
