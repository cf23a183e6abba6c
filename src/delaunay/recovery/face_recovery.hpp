// Makes a missing triangle: first its sides, and then the edges that pierce it go. Those that resist edge removal are
// cut short by Steiner nodes just above and below the triangle.
#pragma once

#include <optional>
#include <vector>

#include "delaunay/recovery/edge_recovery.hpp"
#include "delaunay/recovery/face_levels.hpp"

namespace quor::brickwork {

/// Whether the sides from the triangle's node 1 are edges, so that the edges that pierce it can be searched for.
inline bool is_framed(const recovery_site& site, const triangle& t) {
  return site.has_edge({t[0], t[1]}) && site.has_edge({t[1], t[2]});
}

class face_recovery {
public:
  face_recovery(recovery_site& site, node_collapser& collapser, edge_recovery& edges)
      : site_(site), edges_(edges), round_(site, collapser) {}

  /// A `recovery_round` in which each triangle may cost `allowance` Steiner nodes.
  id_type recover_faces(std::vector<triangle>& faces, id_type& set_aside, node_budget allowance,
                        id_list& steiner_nodes);

private:
  /// The heights at which crossing edges are cut.
  struct cut_heights {
    double upper, lower;
  };

  recovery_result recover_with_sides(const triangle& t, node_budget allowance, id_list& new_nodes, blockers& found);
  recovery_result recover_face(const triangle& t, node_budget allowance, id_list& new_nodes, blockers& found);

  bool is_present() const;
  void find_crossings() { finder_.find_face_crossings(face_, tolerance_, crossing_); }
  void sort_crossings(auto&& key_of);
  removal_sweep remove_longest_first();
  recovery_result recover_face_by_relocation(id_list& blocking_nodes);

  bool cut_crossing_edges(node_budget allowance, id_list& new_nodes);
  std::optional<node_id> cut_edge(edge& e, const height_scale& scale, const cut_heights& cuts);

  recovery_site& site_;
  edge_recovery& edges_;
  recovery_round<triangle> round_;
  delaunay_mgr& mesh_ = site_.mesh;
  crossing_finder finder_{mesh_};
  crossing_edge_remover remover_{site_};
  face_levels levels_{site_};

  triangle face_{};
  double tolerance_ = 0;
  std::vector<edge> sides_, crossing_, spare_edges_;
  std::vector<std::pair<float, id_type>> ranking_;
};

}  // namespace quor::brickwork
