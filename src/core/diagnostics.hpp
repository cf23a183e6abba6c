// Every error and warning that a run can record.
#pragma once

#include <quor/brickwork/run_status.hpp>

namespace quor::brickwork {

/// Its message reads "<text>\nFile = <unit>, line = <line>.\n". Unit and line are a fixed identifier that callers match
/// on; they do not follow the source files.
struct diagnostic {
  // Negative in every entry below, and not unique: -102, for one, covers bad data as well as a
  // non-conformal mesh. `raise_error` stores it in `error_code` and `raise_warning` in
  // `warning_code`.
  int code;
  // Copied to `error_name`, for a warning too, since errors and warnings share the name and
  // message buffers.
  const char* name;
  // The first line of the message. A text of one blank still leaves that line in place:
  // `bad_settings` gives " \nFile = mesher_h8, line = 118.\n".
  const char* text;
  const char* unit;
  // Often the only field that tells two entries apart, so it must stay distinct among entries with
  // the same code and unit.
  int line;
};

// Separate types without members of their own, so that a warning cannot be passed to `raise_error`
// or an error to `raise_warning`. Both remain aggregates, which lets the tables below fill the
// five base fields from one flat list.
struct error : diagnostic {};
struct warning : diagnostic {};

// Goes into `warning_code`, so an interruption does not touch `error_code`. No entry in the
// warning tables may use this number, or callers could not tell the two apart.
inline constexpr int interruption_code = -10;

/// Records the error unless one is recorded already. Like all recording, it never allocates.
void raise_error(run_status& status, const error& what) noexcept;

/// Records the warning unless an error or a warning is recorded already.
void raise_warning(run_status& status, const warning& what) noexcept;

/// Records the caller's wish to stop, in place of any other warning.
void raise_interruption(run_status& status) noexcept;

// Builds the entries that differ in unit and line only. Being `constexpr`, it makes them
// compile-time constants whose strings are literals, so nothing has to be allocated once memory
// has run out.
constexpr error insufficient_memory(const char* unit, int line) {
  return {-199, "SYSTEM MEMORY ERROR", "Insufficient memory.", unit, line};
}

// clang-format off

/// The errors of `mesher::run` and of the hex-dominant mesher. "Given" marks those of regularising a given mesh.
namespace errors {
inline constexpr error bad_settings{-101, "MODE ERROR", " ", "mesher_h8", 118};
inline constexpr error no_given_mesh{-102, "DATA ERROR", " ", "mesher_h8", 120};
inline constexpr error boundary_not_triangles{-102, "DATA ERROR", " ", "mesher_h8", 122};
inline constexpr error bad_data{-102, "DATA ERROR", " ", "mesher_h8", 125};
// Shares -199 with the results of `insufficient_memory` but has another name, so a caller that
// tests for lack of memory should compare the code and not the name.
inline constexpr error allocation_failed{-199, "MEMORY ERROR", " ", "mesher_h8", 143};
inline constexpr error unexpected_exception{-200, "INTERNAL ERROR", " ", "mesher_h8", 147};

// The same code as the data errors above; here the name says what is wrong with the mesh.
inline constexpr error given_mesh_not_valid{-102, "NON VALID INPUT MESH", "Check input mesh.", "delaunay_h8", 257};
inline constexpr error given_mesh_not_conformal{-102, "NON CONFORMAL INPUT MESH", "Check input mesh.", "delaunay_h8", 263};
inline constexpr error too_many_hard_nodes{-103, "INSUFFICIENT NODES LIMIT", "", "delaunay_h8", 568};
inline constexpr error wall_quads_discarded{-107, "FACE Q DISCARDED", "Wall quad(s) could not be enforced => face(s) discarded.", "delaunay_h8", 1104};
// Differs from the next entry in the line only: 190 here, 327 for a given mesh.
inline constexpr error degenerate_element{-109, "DEGENERATED ELEMENT", " ", "delaunay_h8", 190};
inline constexpr error given_degenerate_element{-109, "DEGENERATED ELEMENT", " ", "delaunay_h8", 327};
inline constexpr error bad_background_mesh{-110, "BACKGROUND MESH IS NOT VALID", "", "delaunay_h8", 892};

inline constexpr error not_semi_conformal{-200, "COULD NOT MAKE SEMI-CONFORMAL", " ", "delaunay_h8", 123};
inline constexpr error conformation_failed{-200, "COULD NOT MAKE CONFORMAL", " ", "delaunay_h8", 136};
inline constexpr error left_non_conformal{-200, "COULD NOT MAKE CONFORMAL", " ", "delaunay_h8", 165};
inline constexpr error wall_triangle_missing{-200, "INTERNAL ERROR", "Wall triangle missing", "delaunay_h8", 832};
inline constexpr error converted_elements_not_linked{-200, "INTERNAL ERROR", "Elements could not be linked.", "th4_to_h8_converter", 500};

// Its message reads "Insufficient memory.\nFile = delaunay_h8, line = 219.\n"; the others in this
// group vary only in unit and line.
inline constexpr error no_memory_for_export = insufficient_memory("delaunay_h8", 219);
inline constexpr error no_memory_for_given_export = insufficient_memory("delaunay_h8", 354);
inline constexpr error no_memory_for_nodes = insufficient_memory("delaunay_h8", 543);
inline constexpr error no_memory_for_given_elements = insufficient_memory("delaunay_h8", 557);
inline constexpr error no_memory_for_sizes = insufficient_memory("delaunay_h8", 583);
inline constexpr error no_memory_for_given_sizes = insufficient_memory("delaunay_h8", 609);
inline constexpr error no_memory_for_quad_split = insufficient_memory("delaunay_h8", 1054);
inline constexpr error no_memory_for_edge_qualities = insufficient_memory("delaunay_h8", 1069);
inline constexpr error no_memory_for_converted_element = insufficient_memory("th4_to_h8_converter", 436);
}  // namespace errors

namespace warnings {
// Recorded only when the status holds no error or warning yet, as for every warning, so the order
// in which a run raises them decides which one the caller sees.
inline constexpr warning wall_quads_discarded{-15, "FACE Q DISCARDED", "Wall quad(s) could not be enforced.", "delaunay_h8", 1107};
// The tetrahedral mesher uses -16 for the same name.
inline constexpr warning poor_quality{-17, "SHAPE QUALITY WARNING", " ", "delaunay_h8", 191};
inline constexpr warning given_poor_quality{-17, "SHAPE QUALITY WARNING", " ", "delaunay_h8", 328};
}  // namespace warnings

/// The tetrahedral mesher records into a status of its own and has its own numbers, which `copy_tet_results` turns into
/// the public ones: -107 to -109 become -108 to -110.
namespace tet_errors {
inline constexpr error illegal_coordinates{-102, "DATA ERROR", "Illegal coordinates.", "delaunay_mgr", 464};
// Becomes the public -108, which leaves -107 to `errors::wall_quads_discarded`. The next entry
// differs in its line only, 484 instead of 469.
inline constexpr error aligned_nodes{-107, "BOUNDARY ERROR", "Aligned nodes.", "delaunay_mgr", 469};
inline constexpr error degenerate_enclosing_box{-107, "BOUNDARY ERROR", "Aligned nodes.", "delaunay_mgr", 484};

inline constexpr error no_memory_for_node_owners{-199, "MEMORY ERROR", "", "delaunay_th4_bdry", 82};
inline constexpr error budget_spent_after_faces{-103, "NODES LIMIT ERROR", "", "delaunay_th4_bdry", 150};
inline constexpr error budget_spent_after_edges{-103, "NODES LIMIT ERROR", "", "delaunay_th4_bdry", 164};

// Has the code, name and text of its namesake in `errors`; the unit and line show which mesher
// found the fault.
inline constexpr error given_mesh_not_conformal{-102, "NON CONFORMAL INPUT MESH", "Check input mesh.", "delaunay_th4", 372};
inline constexpr error too_many_hard_nodes{-103, "INSUFFICIENT NODES LIMIT", "", "delaunay_th4", 561};
// The three conflicts have counterparts in `tet_warnings` with the same texts: -104, -105 and -106
// here match -12, -13 and -14 there.
inline constexpr error node_conflict{-104, "NODE ERROR", "Hard node(s) in hard entity (node, edge or face).", "delaunay_th4", 969};
inline constexpr error edge_conflict{-105, "EDGE ERROR", "Hard edge(s) intersecting another hard entity (edge or face).", "delaunay_th4", 971};
inline constexpr error face_conflict{-106, "FACE ERROR", "Hard face(s) intersecting another hard entity (edge or face).", "delaunay_th4", 973};
// Becomes -109, the number that `errors::degenerate_element` already has, so callers see one code
// for both meshers.
inline constexpr error degenerate_element{-108, "DEGENERATED ELEMENT", " ", "delaunay_th4", 306};
inline constexpr error given_degenerate_element{-108, "DEGENERATED ELEMENT", " ", "delaunay_th4", 443};
// Becomes -110, in line with `errors::bad_background_mesh`.
inline constexpr error bad_background_mesh{-109, "BACKGROUND MESH IS NOT VALID", "", "delaunay_th4", 754};

inline constexpr error no_memory_for_export = insufficient_memory("delaunay_th4", 335);
inline constexpr error no_memory_for_given_export = insufficient_memory("delaunay_th4", 461);
inline constexpr error no_memory_for_insert_only_export = insufficient_memory("delaunay_th4", 528);
inline constexpr error no_memory_for_nodes = insufficient_memory("delaunay_th4", 536);
inline constexpr error no_memory_for_ordered_nodes = insufficient_memory("delaunay_th4", 543);
inline constexpr error no_memory_for_given_elements = insufficient_memory("delaunay_th4", 550);
inline constexpr error no_memory_for_refinement = insufficient_memory("delaunay_th4", 727);
}  // namespace tet_errors

/// Here -15 becomes the public -16, and -16 is dropped.
namespace tet_warnings {
inline constexpr warning nodes_limit_reached{-11, "NODES LIMIT WARNING", "Nodes limit reached.", "delaunay_th4", 663};
// The codes -12 to -14 each serve twice, here for a conflict and further down for entities outside
// the domain. Only the text and the line separate the two meanings.
inline constexpr warning node_conflict{-12, "NODE WARNING", "Hard node(s) in hard entity (node, edge or face).", "delaunay_th4", 982};
inline constexpr warning edge_conflict{-13, "EDGE WARNING", "Hard edge(s) intersecting another hard entity (edge or face).", "delaunay_th4", 984};
inline constexpr warning face_conflict{-14, "FACE WARNING", "Hard face(s) intersecting another hard entity (edge or face).", "delaunay_th4", 986};
// Shares its code with `poorly_oriented`, so both become the public -16; the name tells them
// apart. The public -15 belongs to `warnings::wall_quads_discarded`.
inline constexpr warning not_watertight{-15, "BOUNDARY MESH IS NOT WATERTIGHT", "", "delaunay_th4", 988};
inline constexpr warning nodes_outside{-12, "NODE WARNING", "Hard node(s) located outside the domain => node(s) discarded.", "delaunay_th4", 990};
inline constexpr warning edges_outside{-13, "EDGE WARNING", "Hard edge(s) located outside the domain => edge(s) discarded.", "delaunay_th4", 992};
inline constexpr warning faces_outside{-14, "FACE WARNING", "Hard face(s) located outside the domain => face(s) discarded.", "delaunay_th4", 994};
inline constexpr warning poorly_oriented{-15, "BOUNDARY MESH IS POORLY ORIENTED", "", "delaunay_th4", 996};
// Has to be dropped rather than passed on, because the public -16 already means a fault of the
// boundary mesh.
inline constexpr warning poor_quality{-16, "SHAPE QUALITY WARNING", " ", "delaunay_th4", 307};
inline constexpr warning given_poor_quality{-16, "SHAPE QUALITY WARNING", " ", "delaunay_th4", 444};
}  // namespace tet_warnings

// clang-format on

}  // namespace quor::brickwork
