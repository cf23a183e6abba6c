#pragma once

#include <vector>

#include "delaunay/recovery/delaunay_th4_bdry.hpp"
#include "layers/tet_cluster.hpp"
#include "mesh/carrying_tets.hpp"

namespace quor::brickwork {

enum class skin_state {
  present,
  incomplete,  ///< Another attempt may succeed.
  impossible,
};

/// Makes the faces of a candidate element faces of the tetrahedra, a quadrangle as either pair of halves.
class skin_recovery {
public:
  skin_recovery(const delaunay_mgr& tets, delaunay_th4_bdry& worker) : tets_(tets), worker_(worker) {}

  /// Each missing diagonal or triangle may cost `allowance` Steiner nodes. They are appended, whatever the outcome.
  skin_state candidate_faces_present(const element& candidate, id_type allowance, id_list& steiner_nodes);

  /// The triangles of the last candidate, if they were all present.
  const skin_triangles& skin() const { return skin_; }

private:
  bool is_skin_present();
  bool is_settled(const face& quad, unsigned corner);
  skin_state add_halves(const face& quad, id_type allowance, id_list& steiner_nodes);

  const delaunay_mgr& tets_;
  delaunay_th4_bdry& worker_;
  tet_finder finder_{tets_};
  skin_triangles skin_;
  std::vector<triangle> missing_;
};

}  // namespace quor::brickwork
