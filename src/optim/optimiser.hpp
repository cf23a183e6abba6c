// What the local operators and their passes work on. An optimiser lives for one step of a mesher.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "core/bit_vector.hpp"
#include "core/run_context.hpp"
#include "mesh/adjacency_walks.hpp"
#include "mesh/mixed_mesh.hpp"
#include "mesh/tet_mesh.hpp"
#include "optim/cavity.hpp"
#include "optim/criteria.hpp"
#include "optim/node_budget.hpp"
#include "optim/node_memory.hpp"
#include "optim/quality_params.hpp"

namespace quor::brickwork {

class delaunay_mgr;

/// Elements that could take the place of others.
template <solid Element>
struct proposal {
  std::vector<Element> elements;
  std::vector<double> qualities;
  double value = 0;
};

/// An edge or a face diagonal, by an element that has it.
struct edge_item {
  element_id owner;
  unsigned local_edge;
};

/// An id with the number by which it is sorted; equal numbers go by id.
using ranked_id = std::pair<double, id_type>;

struct optimiser_options {
  bool use_sizes = false;         ///< Moving a node weighs and changes its size.
  bool background_sizes = false;  ///< With `use_sizes`: new and moved nodes read their size in the background mesh.
  bool corner_angles = false;     ///< The schedules switch the criteria on.
};

template <class Mesh>
struct optimiser {
  using mesh_type = Mesh;
  using element_type = typename Mesh::element_type;
  using element_span = std::span<const element_type>;

  /// `walker` reads the background mesh, and is needed only with `options.background_sizes`.
  optimiser(Mesh& store, const run_context& run, const optimiser_options& options, segment_walker* walker);

  Mesh& mesh;
  run_context context;
  segment_walker* background;  ///< Null unless sizes come from the background mesh.
  bool corner_angles;
  quality_params params;
  operation_criteria<element_type> criteria;
  cavity<Mesh> smoother;
  node_budget budget;  ///< Exhausted until the owner grants one.

  // ---- What must not change

  /// The owner's elements to be left alone, all live and inside the domain.
  const bit_vector* outside_elements = nullptr;
  /// The owner's nodes to be left alone. When given, they must include the nodes of `outside_elements`, which are then
  /// never visited.
  const bit_vector* outside_nodes = nullptr;

  bit_vector excluded_elements;  ///< Never selected or replaced.
  bit_vector changed_nodes;      ///< Never removed, nor chosen to be moved.

  /// Excludes the owner's elements and those outside the domain; holds their nodes, the owner's and the hard ones.
  void collect_fixed_nodes();

  /// The number of elements inside the domain, in constant time once the fixed nodes are collected.
  id_type inside_element_count() const { return mesh.live_element_count() - outside_domain_count_; }

  void set_listed_bits(id_span nodes) {
    for (node_id node : nodes) changed_nodes.set(node);
  }
  void clear_listed_bits(id_span nodes) {
    for (node_id node : nodes) changed_nodes.reset(node);
  }

  // ---- For the operators

  /// The size of the background mesh at a point, if it is used and has one; else `otherwise`.
  double size_at(const vec3& point, double otherwise) const {
    return background != nullptr ? background->size_at_point_chain(point).value_or(otherwise) : otherwise;
  }

  /// The records of the listed elements, valid until the next call or `commit`.
  element_span records_of(id_span ids);

  /// Replaces elements and keeps the corner angles in step. False when the mesh refuses; it is then unchanged.
  bool commit(id_span old_ids, element_span elements, std::span<const double> qualities);

  /// During a pass over the edges of tetrahedra.
  node_memory* remembered = nullptr;

  /// When given, receives each node that a collapse adds in place of both ends of an edge. Such a node has no size
  /// when an end had none.
  id_list* merged_nodes = nullptr;

  /// Reused storage, which means nothing between two operations.
  struct scratch {
    edge_neighbourhood around;
    id_list ring, nodes, nodes_a, nodes_b, collapse_ids, new_ids;
    proposal<element_type> best, trial;
    std::vector<element_type> records;
    std::vector<double> qualities;
    std::vector<ranked_id> ranking;
    std::vector<edge_item> items;
    edge_set seen_edges;
  } work;

private:
  id_type outside_domain_count_ = 0;
};

extern template struct optimiser<tet_mesh>;
extern template struct optimiser<mixed_mesh>;

struct optimiser_th4 : optimiser<tet_mesh> {
  optimiser_th4(delaunay_mgr& mesher, const run_context& run, const optimiser_options& options = {});

  bool is_hard_edge(const edge& e) const { return mesh.hard_input.is_hard_edge(e); }

  delaunay_mgr& kernel;
};

struct optimiser_h8 : optimiser<mixed_mesh> {
  optimiser_h8(mixed_mesh& store, const run_context& run, const optimiser_options& options = {},
               segment_walker* walker = nullptr)
      : optimiser(store, run, options, walker) {}

  /// An edge of the input, or a diagonal of one of its quadrangles.
  bool is_hard_edge(const edge& e) const {
    return mesh.hard_input.is_hard_edge(e) || mesh.hard_input.is_hard_diagonal(e) ||
           (tet_hard_input != nullptr && tet_hard_input->is_hard_edge(e));
  }

  /// The hard entities of the tetrahedral mesh from which this one was formed, if any.
  const hard_entities<triangle>* tet_hard_input = nullptr;

  /// Splits elements until the faces between those of `shell` conform. Replaces `repaired` by the elements that then
  /// fill the shell, and appends the nodes that it creates. While it is empty, nothing is repaired.
  std::function<void(id_span shell, id_list& repaired, id_list& new_nodes)> conform_elements_local;
};

}  // namespace quor::brickwork
