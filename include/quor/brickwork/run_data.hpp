#pragma once

#include <quor/brickwork/run_status.hpp>
#include <quor/numcore/dense1D.hpp>
#include <quor/numcore/dense2D.hpp>
#include <quor/numcore/vector_fixed.hpp>
#include <quor/sundry/histogram.hpp>

namespace quor::brickwork {

/// The counts, measures and times that a run reports. All are outputs.
struct run_figures {
  unsigned elements_count = 0;  ///< The columns of `connectM`.
  unsigned hexes_count = 0;     ///< The width of the first block of `connectM`.
  unsigned wedges_count = 0;    ///< The width of the second block of `connectM`.
  unsigned pyramids_count = 0;  ///< The width of the third block of `connectM`.
  unsigned tets_count = 0;      ///< The width of the last block of `connectM`.

  unsigned used_nodes_count = 0;  ///< The nodes that at least one element uses.
  unsigned nodes_count = 0;       ///< The columns of `pos`.

  unsigned hard_nodes_in = 0;     ///< The distinct nodes of `connectB`, `connectE` and `isolated_nodes`.
  unsigned hard_edges_in = 0;     ///< The distinct hard edges found in the input.
  unsigned hard_faces_in = 0;     ///< The distinct hard faces found in the input.
  unsigned hard_nodes_total = 0;  ///< The hard nodes of the final mesh.
  unsigned hard_edges_total = 0;  ///< The hard edges of the final mesh.
  unsigned hard_faces_total = 0;  ///< The hard faces of the final mesh.

  double volume = 0;           ///< The volume of the mesh.
  double volume_hexes = 0;     ///< The volume that hexahedra fill.
  double volume_wedges = 0;    ///< The volume that wedges fill.
  double volume_pyramids = 0;  ///< The volume that pyramids fill.
  double volume_tets = 0;      ///< The volume that tetrahedra fill.

  double Qmin_in = 0;  ///< Mode 1: the lowest shape quality of the mesh as it was given.
  double Qmin = 0;     ///< The lowest shape quality of the final mesh.

  vector_fixed<double, 3> bbox_min{};  ///< The lower corner of the box round the boundary nodes.
  vector_fixed<double, 3> bbox_max{};  ///< The upper corner of the box round the boundary nodes.

  unsigned subdomains_count = 0;  ///< The largest entry of `colors`, plus one.
  /// 1 when the outer faces of `connectB` all turn counter-clockwise seen from inside, -1 (all bits set) when they all
  /// turn clockwise, else 0.
  unsigned boundary_orientation = 0;

  double init_time = 0;   ///< Seconds spent in initialisation.
  double mesh_time = 0;   ///< Seconds spent in meshing.
  double optim_time = 0;  ///< Seconds spent in regularisation.
  double total_time = 0;  ///< Seconds spent in the whole run.
  double speed = 0;       ///< Elements per second of `total_time`.
};

/// The members of `mesher::data_type`. A node's id is its column in `pos`, and an element's its column in `connectM`,
/// both counted from 0; an id of -1 (all bits set) means none. "Hard" nodes, edges and faces are those that the mesh
/// must contain as they are given.
struct run_data : run_figures, run_status {
  /// Input and output: the node coordinates, 3 rows. A run appends the nodes that it makes. Only mode 1 moves given
  /// nodes.
  dense2D<double> pos;

  /// Input: the hard faces, which bound the domain and its subdomains. Triangles in 3 rows, or triangles and
  /// quadrangles in 4 rows with -1 as a triangle's fourth id; mode 2 takes 3 rows only. A run pads the matrix to
  /// 4 rows. In mode 1, a list that lacks an outer face or one between two colours is replaced by the complete one.
  dense2D<unsigned> connectB;

  /// Optional input: hard edges, 2 rows.
  dense2D<unsigned> connectE;

  /// Optional input: hard nodes that belong to no hard face or edge.
  dense1D<unsigned> isolated_nodes;

  /// Optional input: nodes, each with a size in `metrics`, from which new nodes keep their distance.
  dense1D<unsigned> soft_nodes;

  /// Optional input: tetrahedra (4 rows) over nodes of `pos`. The `metrics` of their nodes, which must all be given,
  /// are interpolated as the size field.
  dense2D<unsigned> background_mesh;

  /// Optional input: the wanted edge length at each node; 0 or less where the mesher is to choose.
  /// Output of modes 0 and 1: the size of every node.
  dense1D<double> metrics;

  /// Input of mode 1, output of every mode: the volume mesh.
  ///
  /// Modes 0 and 1 give 8 rows, -1 in those that a shape does not use, and the columns in four blocks: hexahedra,
  /// wedges, pyramids, tetrahedra. Mode 2 gives tetrahedra in 4 rows.
  ///
  /// An element lists its base, then its top in the same order, or its apex. The base of a hexahedron, wedge or pyramid
  /// turns counter-clockwise seen from the top; the base of a tetrahedron turns clockwise seen from its fourth node.
  dense2D<unsigned> connectM;

  /// Output: the columns of `connectB` that are no face of the final mesh.
  dense1D<unsigned> missing_faces;

  /// Output: the columns of `connectE` that lie outside the domain and were dropped.
  dense1D<unsigned> discarded_edges;

  /// Output: the hard nodes that lie outside the domain and were dropped.
  dense1D<unsigned> discarded_nodes;

  /// Output: the columns of `connectB` that run into another hard entity.
  dense1D<unsigned> conflicting_faces;

  /// Optional input of mode 1, output of modes 0 and 1: the subdomain of each element, counted from 0.
  dense1D<unsigned> colors;

  /// Output: for each element, the element across each of its faces, or -1. 6 rows; 4 rows in mode 2.
  dense2D<unsigned> neighbors;

  /// Output of modes 0 and 1: for each node, one element that holds it, or -1.
  dense1D<unsigned> element_of_node;

  /// Output: the shape quality of each element: 1 for a regular one, 0 or less for a flat or inverted one.
  dense1D<double> shape_qualities;

  /// Output: the histogram of `shape_qualities`.
  sundry::histogram histo_QS;

  /// Output with `compute_edge_qualities`: the histogram of the edge lengths, each divided by the size wanted there.
  sundry::histogram histo_QH;
};

}  // namespace quor::brickwork
