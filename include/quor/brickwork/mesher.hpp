// Brickwork: conformal hex-dominant volume meshing. This is the one header that a host includes.
#pragma once

#include <quor/brickwork/run_data.hpp>
#include <quor/export.hpp>

namespace quor::brickwork {

/// The version of the library, as "4.8.0.0".
QUOR_EXPORT const char* version() noexcept;

/// Fills a closed surface of quadrangles and triangles with hexahedra, wedges, pyramids and tetrahedra, and keeps the
/// surface as it is given.
///
///     mesher::data_type data(pos, connectB);
///     mesher().run(data);
///     if (data.error_raised()) std::puts(data.error_msg);
///
/// The library keeps no state: runs on different records may go on in different threads, also when the records share
/// their input arrays.
class QUOR_EXPORT mesher {
public:
  /// Receives a text. `level` is 0 for the main steps and higher for details.
  using display_handler_type = void (*)(void* pass_thru, unsigned level, const char* text);

  /// Receives the progress, which never decreases during a run. Returning true asks the run to stop.
  using interrupt_handler_type = bool (*)(void* pass_thru, double progress);

  /// How to mesh. A run never changes its settings.
  struct QUOR_EXPORT settings_type {
    /// The job:
    /// - 0 fills the domain bounded by `connectB` with a hex-dominant mesh
    /// - 1 regularises the mixed mesh given in `connectM`
    /// - 2 gives the Delaunay tetrahedra of the hard nodes' convex hull, with the triangles of `connectB` as faces and
    ///   no new node
    ///
    /// With any other value, a run ends with error -101.
    unsigned mode = 0;

    /// How strictly the input is honoured:
    /// - 0 closes an open boundary and reports conflicting hard entities as warnings
    /// - 1 closes nothing and reports them as errors; mode 2 restores boundary faces only from this level on
    /// - 2 or more also makes a wall quadrangle that cannot be kept an error (-107) instead of a warning (-15)
    unsigned strictness = 1;

    /// Mode 0: what becomes of a closed surface inside another one:
    /// - 0 it holds a subdomain when it is oriented like the outer surface, else a hole
    /// - 1 it holds a subdomain
    /// - 2 or more: it holds a hole, unless its faces are given in both orientations
    unsigned subdomain_rule = 0;

    /// Insert inner nodes. Without it, `add_nodes` and `layer_nodes` have no effect in mode 0.
    bool refine = true;

    /// Interpolate the inner sizes from the boundary, in the tetrahedra of the hard nodes, and ignore `target_metric`.
    bool compact_nodes = false;

    /// Make the mesh conformal. Without it, a quadrangle face may meet two triangle faces.
    bool conformal = true;

    /// Regularisation may move inner nodes.
    bool smooth_nodes = true;

    /// Regularisation may add nodes.
    bool add_nodes = true;

    /// Regularisation may remove inner nodes. Off, it still merges the elements around an inner node, which goes, when
    /// `transform_elements` is off too.
    bool remove_nodes = true;

    /// Regularisation may replace groups of elements by others. Off, it keeps only the merges around an inner node.
    bool transform_elements = true;

    /// Modes 0 and 1: fill `histo_QH`.
    bool compute_edge_qualities = false;

    /// Favour regular layers: their new nodes are placed for shape alone, flat faces stay flat, and the nodes of new
    /// hexahedra and wedges are not merged away. It has no effect without `refine`, with a `target_metric`, or with
    /// `isolated_nodes` or `soft_nodes`.
    bool layer_nodes = true;

    /// Modes 0 and 1: error -103 when there are more hard nodes than this. The layers stop at it, with warning -11, and
    /// regularisation adds no node beyond it; only the nodes that conformity and the walls need may exceed it.
    unsigned nodes_limit = 0xFFFFFFFF;

    /// The number of regularisation passes; 0 for none.
    unsigned optim_level = 3;

    /// When positive, the edge length that the mesh tends to away from the boundary. A `background_mesh` overrides it.
    double target_metric = 0;

    /// How fast the size may change from one node to the next: 0.5 is by half. It must not be negative.
    double max_gradation = 0.5;

    /// From 0 to 1: how much the shape of the elements counts against their size.
    double optim_weight = 0.6;

    /// From 0 to 1: the lowest element quality accepted for the sake of keeping a wall quadrangle.
    double quad_tolerance = 1e-4;

    /// Receives the name of each step, or is null. If it throws, the run ends with error -200.
    display_handler_type display_hdl = nullptr;

    /// Is asked at intervals whether to stop, or is null. A stopped run has warning -10 and no mesh to rely on. If it
    /// throws, the run ends with error -200.
    interrupt_handler_type interrupt_hdl = nullptr;

    /// The first argument of both handlers. The library never looks behind it.
    void* pass_thru = nullptr;

    /// The progress at the start of the run.
    double progress_start = 0;

    /// How far the progress rises until the end of the run.
    double progress_width = 1;

    /// Puts every member back to its default.
    void reset() noexcept { *this = {}; }

    /// 0, or the first fault: -13 `max_gradation` is negative; -14 `optim_weight`, or -15 `quad_tolerance`, lies
    /// outside [0, 1].
    int check() const noexcept;

    /// Whether `check` finds no fault.
    bool valid() const noexcept { return check() == 0; }
  };

  /// Everything that one run reads and writes: the caller fills the inputs, and `run` the outputs.
  ///
  /// Copying a record duplicates its arrays; `shallow_copy` shares them. A run never writes into an array that the
  /// record shares. Operations other than `load` and `save` throw `std::bad_alloc` when memory runs out.
  struct QUOR_EXPORT data_type : run_data {
    /// An empty record.
    data_type();

    /// A record that shares the given nodes and boundary faces.
    data_type(const dense2D<double>& nodes, const dense2D<unsigned>& boundary_faces);

    /// Duplicates the arrays of `other`.
    data_type(const data_type& other);
    /// Takes over the arrays of `other`, which is left with empty ones.
    data_type(data_type&&) noexcept = default;
    /// Duplicates the arrays of `other`.
    data_type& operator=(const data_type& other);
    /// Takes over the arrays of `other`.
    data_type& operator=(data_type&&) noexcept = default;

    /// Becomes a copy of `other` that shares its arrays.
    void shallow_copy(const data_type& other);

    /// Empties the inputs and the outputs.
    void clear();

    /// Empties the outputs and forgets any error or warning. The inputs stay, `connectM` and `colors` among them.
    void clear_data_out();

    /// 0, or the first input at fault:
    /// - -1 `pos` has neither 2 nor 3 rows (`run` needs 3)
    /// - -2 `connectB`, -3 `connectE`, -4 `isolated_nodes`, -5 `soft_nodes`, -6 `connectM` or -7 `background_mesh` has
    ///   the wrong form or names a node that `pos` lacks
    /// - -8 a node of `background_mesh` has no size in `metrics`
    /// - -9 `colors` is neither empty nor has one entry for each element
    int check() const;

    /// Whether `check` finds no fault.
    bool valid() const { return check() == 0; }

    /// Shares out the nodes, and the four blocks of `connectM` as views of 8, 6, 5 and 4 rows.
    void extract(dense2D<double>& nodes, dense2D<unsigned>& H8, dense2D<unsigned>& W6, dense2D<unsigned>& P5,
                 dense2D<unsigned>& T4) const noexcept;

    /// Shares out `pos` and `connectM`.
    void extract(dense2D<double>& nodes, dense2D<unsigned>& elements) const noexcept;

    /// Gives the element ids sorted by colour, ascending within each, and where each colour in use starts among them.
    void IDs_sorted_by_color(dense1D<unsigned>& ids, dense1D<unsigned>& starts) const;

    /// Writes a text file with the summary and every input but `soft_nodes`, to reproduce a run. `precision` is the
    /// number of digits after the decimal point; 16 keeps every coordinate exactly. Returns whether the whole file was
    /// written.
    bool save(const char* path, unsigned precision = 16) const noexcept;

    /// Clears the record and reads a file such as `save` writes. Returns 0 or more on success, or else:
    /// - -1 the file cannot be read, or a section after "pos" is malformed
    /// - -2 no "pos" section could be read
    /// - -199 memory ran out
    ///
    /// After a failure the record holds the sections that came before it.
    int load(const char* path) noexcept;

    /// Hands a summary of the last run and its histograms to `handler`, piece by piece, with a null `pass_thru` and
    /// level 0. A null handler is allowed.
    void print_info(display_handler_type handler) const;
  };

  /// What the next `run` goes by.
  settings_type settings;

  /// A mesher with the default settings.
  mesher() = default;
  /// A mesher with a copy of the given settings.
  explicit mesher(const settings_type& initial_settings) : settings(initial_settings) {}

  /// Does the job that `settings.mode` names, on the caller's thread. It never throws: the outcome is in
  /// `data.error_code` and `data.warning_code`. Except in mode 1, a mesh in `data.connectM` is dropped first.
  void run(data_type& data) const noexcept;
};

}  // namespace quor::brickwork
