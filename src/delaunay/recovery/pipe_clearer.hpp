// A segment that meets no edge runs through a pipe: a chain of faces from a to b. Each 2-3 flip shortens it by one.
// Where no flip is valid, Steiner nodes on the faces around the first bend straighten the pipe until one is.
//
//                w
//              / | \           The pipe bends around w.
//        a ---|--|--|--- b     The new nodes lie between w and the segment, each in sight of a.
//
#pragma once

#include <optional>
#include <vector>

#include "delaunay/recovery/crossings.hpp"
#include "delaunay/recovery/recovery_site.hpp"
#include "optim/node_budget.hpp"

namespace quor::brickwork {

class pipe_clearer {
public:
  pipe_clearer(recovery_site& site, crossing_finder& finder) : site_(site), mesh_(site.mesh), finder_(finder) {}

  /// Removes the faces that the missing edge crosses. Appends its Steiner nodes to `new_nodes`, and the hard
  /// triangles that it crosses to `hard_faces`. Postpones an edge that crosses no face and is not made.
  recovery_result remove_edge_crossings(const edge& missing, double tolerance, node_budget& allowance,
                                        id_list& new_nodes, std::vector<triangle>& hard_faces);

  /// The number of faces in the pipe that the last call looked at.
  std::size_t crossed_faces() const { return pipe_.size(); }

private:
  std::optional<recovery_result> check_pipe(std::vector<triangle>& hard_faces) const;

  bool flip_pipe_faces();
  bool may_flip(std::size_t i) const;
  bool flip_tets_23(const tet_face& f);

  node_id bend_node() const { return apex_of(mesh_, twin_of(mesh_, pipe_.front())); }
  id_type pipe_fan_count() const;
  std::optional<vec3> limit_of_sight() const;
  bool place_fan_points(id_type count);
  bool split_fan(id_list& new_nodes);
  void split_tet_face(const tet_face& f, node_id node);
  void split_tet_two_faces(const tet_face& first, node_id on_first, const tet_face& second, node_id on_second);

  /// Puts `new_tets_` in the place of `old_ids_` if they are all valid.
  bool commit();

  recovery_site& site_;
  delaunay_mgr& mesh_;
  crossing_finder& finder_;

  edge missing_{};
  double tolerance_ = 0;
  std::vector<tet_face> pipe_;
  std::vector<vec3> fan_points_;  ///< Point j lies on face j + 1 of the pipe.
  id_list old_ids_, new_ids_;
  std::vector<tet> new_tets_;
  std::vector<double> qualities_;
};

}  // namespace quor::brickwork
