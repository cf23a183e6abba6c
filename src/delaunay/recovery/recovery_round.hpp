#pragma once

#include <vector>

#include "delaunay/recovery/node_collapser.hpp"
#include "delaunay/recovery/recovery_site.hpp"

namespace quor::brickwork {

/// One attempt at each open entry of a list of missing edges or triangles. The entries before `set_aside` are known to
/// be blocked; the others are open.
template <class Entity>
class recovery_round {
public:
  recovery_round(recovery_site& site, node_collapser& collapser) : site_(site), collapser_(collapser) {}

  /// Calls `attempt(entity, new_nodes, blockers)`. Entries that are then present leave the list. Blocked ones are
  /// recorded as conflicts, with their blockers, and set aside. Both parts of the list keep their order. The new nodes
  /// that cannot be collapsed again are appended to `steiner_nodes`. Returns the number of entries present.
  id_type run(std::vector<Entity>& list, id_type& set_aside, id_list& steiner_nodes, auto&& attempt) {
    const std::size_t known_nodes = steiner_nodes.size();
    id_type present = 0;
    open_.clear();
    std::size_t i = set_aside;
    for (; i < list.size() && !is_interrupted_at(i); ++i) {
      const Entity entity = list[i];
      new_nodes_.clear();
      blockers_.clear();
      const recovery_result result = attempt(entity, new_nodes_, blockers_);
      if (result == recovery_result::present) {
        ++present;
      } else if (result == recovery_result::blocked) {
        site_.record_conflicts(blockers_);
        site_.record_conflict(entity);
        list[set_aside++] = entity;
      } else {
        open_.push_back(entity);
      }
      keep_needed_nodes(steiner_nodes);
    }
    append(open_, std::span(list).subspan(i));
    list.resize(set_aside);
    append(list, open_);

    // A node that one entry needed may have lost its use to a later one.
    if (present > 1) {
      new_nodes_.assign(steiner_nodes.begin() + static_cast<std::ptrdiff_t>(known_nodes), steiner_nodes.end());
      steiner_nodes.resize(known_nodes);
      keep_needed_nodes(steiner_nodes);
    }
    return present;
  }

private:
  static constexpr std::size_t check_period = 500;

  bool is_interrupted_at(std::size_t i) const {
    return i % check_period == check_period - 1 && site_.context.check_interruption();
  }

  void keep_needed_nodes(id_list& steiner_nodes) {
    collapser_.remove_nodes_by_collapse(new_nodes_);
    append(steiner_nodes, new_nodes_);
  }

  recovery_site& site_;
  node_collapser& collapser_;
  std::vector<Entity> open_;
  id_list new_nodes_;
  blockers blockers_;
};

}  // namespace quor::brickwork
