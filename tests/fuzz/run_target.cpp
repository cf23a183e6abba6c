/*
 * Decodes the bytes into a case, runs the mesher on a copy and judges the result against the
 * untouched original. What is demanded depends on the mode, on whether the input is still intact
 * and on the warnings of the run. A damaged input may be refused, but a mesh that is returned must
 * be valid in any case. Walls and volume are held to the input only where the run makes no
 * reservation.
 */
#include <algorithm>
#include <bit>
#include <set>

#include "core/diagnostics.hpp"
#include "fuzz/run_case.hpp"
#include "gridkit/conversions.hpp"
#include "support/records.hpp"

namespace quor::brickwork {
namespace {

using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

/// Whether the run claims to have honoured all of its input. The node limit hides the warning of a missing wall.
bool has_no_reservation(const run_data& result) {
  return !result.warning_raised() || result.warning_code == warnings::poor_quality.code ||
         (result.warning_code == tet_warnings::nodes_limit_reached.code && result.missing_faces.empty());
}

/// The errors that the settings can ask for, whatever the input.
bool is_asked_for(const run_case& given, int code) {
  // A limit on nodes can be too low for any input, and strictness 2 can turn discarded quads into
  // an error.
  return (code == errors::too_many_hard_nodes.code &&
          (given.settings.nodes_limit != no_id || given.settings.mode == 2)) ||
         (code == errors::wall_quads_discarded.code && given.settings.strictness >= 2);
}

bool keeps_given_nodes(const run_data& given, const run_data& result) {
  // Compared as bits, so that a NaN in the input equals itself and a change from 0 to -0 is
  // noticed.
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  const dense1D<double> before = given.pos.as_vector(), after = result.pos.as_vector();
  // New nodes may only follow the given ones. The size test comes first because first() must not
  // ask for more than there is.
  return before.size() <= after.size() &&
         std::ranges::equal(before, std::span(after).first(before.size()), {}, bits, bits);
}

// A set forgets the order of the nodes, so a wall matches a mesh face whichever way either is
// turned.
std::set<node_id> node_set(const face& f) { return {nodes_of(f).begin(), nodes_of(f).end()}; }

/// Every wall is a face of the mesh and, unless the mesher may close holes, every outer face is a wall.
/// A face that repeats a node may be ignored, or stand for the triangle that is left of it.
AssertionResult keeps_walls(const run_case& given, std::span<const element> elements) {
  std::set<std::set<node_id>> walls, faces;
  for (const element& e : elements)
    for (const face& f : faces_of(e)) faces.insert(node_set(f));
  for (const face& f : gridkit::to_records<face>(given.data.connectB)) {
    const std::set<node_id> wall = node_set(f);
    walls.insert(wall);
    // A quad 4, 5, 5, 6 has a set of three nodes, so it need not appear in the mesh. Its set is
    // still in walls, which lets an outer face 4, 5, 6 pass below.
    if (wall.size() == node_count(f) && !faces.contains(wall))
      return AssertionFailure() << "wall " << testing::PrintToString(wall) << " is lost";
  }
  if (given.settings.strictness == 0) return AssertionSuccess();
  for (const face& f : outer_faces_of(elements))
    if (!walls.contains(node_set(f)))
      return AssertionFailure() << "outer face " << testing::PrintToString(node_set(f)) << " is no wall";
  return AssertionSuccess();
}

AssertionResult is_filled_domain(const run_case& given, const mesher::data_type& result) {
  // Otherwise the promise stays empty, and no volume or boundary is demanded of a damaged input or
  // a run with reservations.
  mesh_promise promise = given.intact && has_no_reservation(result) ? promise_of_walls(given.data) : mesh_promise();
  promise.conformal = given.settings.conformal;
  if (AssertionResult valid = is_valid_result(result, promise); !valid) return valid;
  return has_no_reservation(result) ? keeps_walls(given, gridkit::to_records<element>(result.connectM))
                                    : AssertionSuccess();
}

AssertionResult is_regularised_mesh(const run_case& given, const mesher::data_type& result) {
  mesh_promise promise{.boundary = outer_faces_of(gridkit::to_records<element>(given.data.connectM))};
  // Measured on the given positions, since this mode is free to move nodes.
  promise.volume = enclosed_volume(gridkit::to_points(given.data.pos), *promise.boundary);
  return is_valid_result(result, promise);
}

AssertionResult is_tetrahedral_mesh(const mesher::data_type& result) {
  return is_valid_mesh(gridkit::to_points(result.pos), gridkit::to_records<element>(result.connectM));
}

AssertionResult judge(const run_case& given, const mesher::data_type& result) {
  const unsigned mode = given.settings.mode;
  // Tested before the errors, so a run that fails must leave the given nodes alone too.
  if (mode != 1 && !keeps_given_nodes(given.data, result)) return AssertionFailure() << "a given node has moved";
  if (result.error_raised()) {
    if (given.intact && !is_asked_for(given, result.error_code))
      return AssertionFailure() << "a sound input is refused";
    return AssertionSuccess();
  }
  if (result.connectM.empty()) {
    // An empty result is accepted if there were no walls, or if the input was damaged and the run
    // gave a warning that counts.
    const bool nothing_to_fill = given.data.connectB.empty() || (!given.intact && !has_no_reservation(result));
    return nothing_to_fill ? AssertionSuccess() : AssertionFailure() << "there is no mesh, and no reason is given";
  }
  return mode == 0   ? is_filled_domain(given, result)
         : mode == 1 ? is_regularised_mesh(given, result)
                     : is_tetrahedral_mesh(result);
}

}  // namespace

AssertionResult fuzz_run(byte_span bytes) {
  const run_case given = decode_run_case(bytes);
  // A copy, since the run writes into its record and the judge needs the input as it was.
  mesher::data_type result = given.data;
  mesher(given.settings).run(result);
  AssertionResult sound = judge(given, result);
  if (!sound)
    sound << " (mode " << given.settings.mode << ", error " << result.error_code << ", warning " << result.warning_code
          << ") " << result.error_msg;
  return sound;
}

}  // namespace quor::brickwork
