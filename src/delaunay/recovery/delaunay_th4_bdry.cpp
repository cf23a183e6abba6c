#include "delaunay/recovery/delaunay_th4_bdry.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/guards.hpp"
#include "delaunay/recovery/hard_node_insertion.hpp"
#include "delaunay/recovery/stall_relief.hpp"

namespace quor::brickwork {
namespace {

constexpr id_type first_allowance = 3, largest_allowance = 32;

/// Recovery gives up after so many cycles in a row without gain, or exchanges of hard nodes without gain.
constexpr unsigned most_stalls = 16, most_node_stalls = 5;

/// A cycle is slow when it recovers less than one open entity in so many.
constexpr id_type slow_share = 10;

constexpr unsigned collapse_period = 3, midpoint_period = 4;

/// The last collapses and moves go on while each reaches more than one Steiner node in so many.
constexpr std::size_t paying_clean_up = 20;

/// The fewer of the open entities a cycle has recovered, the faster the allowance grows.
id_type next_allowance(id_type allowance, id_type open, id_type recovered) {
  const double growth = recovered == 0 ? 2 : std::clamp(std::sqrt(static_cast<double>(open) / recovered), 1.0, 2.0);
  const id_type next = std::max(static_cast<id_type>(allowance * growth), allowance + 1);
  return next > largest_allowance ? node_budget::unlimited : next;
}

void compact(delaunay_mgr& mesh, id_list& steiner_nodes) {
  mesh.compact_elements();
  if (steiner_nodes.empty()) return;
  const id_list new_ids = mesh.compact_nodes();
  renumber_ids(steiner_nodes, new_ids);
  renumber_ids(mesh.box_corners, new_ids);
  // The locator goes on indexing the nodes that it did, and no Steiner or helper node.
  mesh.locator.index().renumber(new_ids);
}

}  // namespace

/// Each cycle tries every open entity once. The allowance of Steiner nodes starts small, so that the easy entities are
/// made cheaply, and grows until it is unlimited. Only then does a lack of progress count, and call for relief.
class delaunay_th4_bdry::cycles {
public:
  cycles(delaunay_th4_bdry& worker, const boundary_entities& input, missing_entities& missing)
      : worker_(worker),
        site_(worker),
        input_(input),
        missing_(missing),
        progress_(site_.context, 1, missing.face_and_edge_count()),
        relief_(site_, worker.collapser_) {}

  /// Returns the Steiner nodes, ascending.
  id_list run() {
    if (!missing_.nodes.empty()) find_node_owners();
    while (!site_.context.check_interruption() && run_cycle()) ++cycle_;
    clean_up();
    return std::move(steiner_nodes_);
  }

private:
  void find_node_owners() {
    try {
      owners_ = hard_node_owners(input_, site_.mesh.node_count());
    } catch (const std::bad_alloc&) {
      site_.context.raise_error(tet_errors::no_memory_for_node_owners);
    }
  }

  /// Tells whether another cycle is to follow.
  bool run_cycle() {
    if (!missing_.nodes.empty() && (cycle_ == 0 || stalls_ > 0)) insert_missing_nodes();
    const id_type listed = missing_.face_and_edge_count();
    id_type recovered = recover_faces_and_edges();

    if (missing_.face_and_edge_count() == missing_.set_aside_count()) {
      if (missing_.set_aside_count() == 0 || missing_.nodes.empty()) return false;
      // They may only be waiting for their nodes.
      allowance_ = node_budget::unlimited;
      missing_.faces_set_aside = missing_.edges_set_aside = recovered = 0;
    }
    if (stalls_ >= most_stalls) return false;
    prepare_next_cycle(listed - missing_.set_aside_count(), recovered);
    return true;
  }

  void insert_missing_nodes() {
    fewest_missing_nodes_ = std::min(fewest_missing_nodes_, count_of(missing_.nodes));
    const node_exchange exchange = insert_hard_nodes(site_.mesh, worker_.collapser_, missing_.nodes, owners_);
    if (exchange.changes == 0) return;

    missing_ = list_missing_entities(site_, input_);
    site_.mesh.hard_work.clear_hard_edges();
    site_.mesh.hard_work.clear_hard_faces();
    const id_type left = count_of(missing_.nodes);
    if (left < fewest_missing_nodes_ || (left == fewest_missing_nodes_ && exchange.balance < 0))
      node_stalls_ = 0;
    else if (exchange.balance >= 0 && node_stalls_++ >= most_node_stalls)
      stalls_ = most_stalls;
  }

  id_type recover_faces_and_edges() {
    const node_budget allowance(allowance_);
    const id_type faces =
        worker_.faces_.recover_faces(missing_.faces, missing_.faces_set_aside, allowance, steiner_nodes_);
    progress_.advance(faces);
    check_node_limit(tet_errors::budget_spent_after_faces);

    const id_type edges =
        worker_.edges_.recover_edges(missing_.edges, missing_.edges_set_aside, allowance, steiner_nodes_);
    progress_.advance(edges);
    check_node_limit(tet_errors::budget_spent_after_edges);
    return faces + edges;
  }

  void check_node_limit(const error& spent) const {
    if (!missing_.edges.empty() && steiner_nodes_.size() >= worker_.node_limit_) site_.context.raise_error(spent);
  }

  void prepare_next_cycle(id_type open, id_type recovered) {
    const bool unlimited = allowance_ == node_budget::unlimited;
    if (unlimited)
      stalls_ = recovered == 0 ? stalls_ + 1 : 0;
    else
      allowance_ = next_allowance(allowance_, open, recovered);

    if (cycle_ % collapse_period == collapse_period - 1) worker_.remove_nodes_by_collapse(steiner_nodes_);
    if (unlimited && slow_share * recovered < open) relief_.optimise_locally(missing_, ++slow_cycles_, steiner_nodes_);

    const bool stuck = stalls_ % midpoint_period == midpoint_period - 1;
    if (stuck) relief_.insert_midpoints(missing_, steiner_nodes_);
    for (triangle& t : missing_.open_faces()) t = {t[1], t[2], t[0]};
    if (stuck) {
      site_.random.shuffle(missing_.open_edges());
      site_.random.shuffle(missing_.open_faces());
    }
  }

  void clean_up() { worker_.remove_spare_steiner_nodes(steiner_nodes_, relief_); }

  delaunay_th4_bdry& worker_;
  recovery_site& site_;
  const boundary_entities& input_;
  missing_entities& missing_;
  temporary_stage progress_;
  stall_relief relief_;

  id_list owners_, steiner_nodes_;
  id_type allowance_ = first_allowance;
  id_type fewest_missing_nodes_ = no_id;
  unsigned cycle_ = 0, stalls_ = 0, slow_cycles_ = 0, node_stalls_ = 0;
};

void delaunay_th4_bdry::remove_spare_steiner_nodes(id_list& steiner_nodes) {
  stall_relief relief(*this, collapser_);
  remove_spare_steiner_nodes(steiner_nodes, relief);
}

void delaunay_th4_bdry::remove_spare_steiner_nodes(id_list& steiner_nodes, stall_relief& relief) {
  // A node that was freed along the way is still listed, and listed again if its id was reused. The first round
  // drops it, and counts it among the nodes that it removes.
  sort_unique(steiner_nodes);
  for (;;) {
    const id_type collapsed = collapser_.remove_nodes_by_collapse(steiner_nodes, {.repeat = true});
    const id_type moved = relief.relocate_free_nodes(steiner_nodes);
    if (paying_clean_up * std::min(collapsed, moved) <= steiner_nodes.size()) break;
  }
  // A run that has stopped removes nothing, and the list would still name nodes that are gone.
  mesh.keep_attached_nodes(steiner_nodes);
}

id_list delaunay_th4_bdry::recover_boundary(const boundary_entities& input) {
  mesh.hard_work.clear();
  missing_entities missing = list_missing_entities(*this, input);
  if (missing.face_and_edge_count() == 0 && missing.nodes.empty()) return {};

  random.seed(1);
  const scoped_value frozen(mesh.frozen_tets, frozen_tets);
  const scoped_value guarded(mesh.cavity_mode, cavity_guard::hard_faces_and_edges);
  id_list steiner_nodes = cycles(*this, input, missing).run();
  record_missing_entities(*this, missing);
  compact(mesh, steiner_nodes);
  return steiner_nodes;
}

}  // namespace quor::brickwork
