/*
 * Exercises the recovery of missing edges and faces, the removal of crossing edges and the
 * collapse of spare nodes on small tetrahedral meshes. Most tests set up a block_site, freeze some
 * nodes or tetrahedra, ask its worker for an entity and then validate the mesh against the promise
 * recorded before the change. The worker reports through its return value and through lists that
 * it edits in place, so the tests check both. The tests of crossing edges and pipe clearing build
 * the lower-level parts themselves, around a recovery_site.
 */
#include <gtest/gtest.h>

#include "delaunay/recovery/delaunay_th4_bdry.hpp"
#include "mesh/carrying_tets.hpp"
#include "mesh/element_sets.hpp"
#include "support/blocks.hpp"
#include "support/failing_heap.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

constexpr unsigned cells = 5;
// Five cells give six nodes per axis, 216 in all. In the unshaken block node (i, j, k) lies at
// exactly these coordinates, and indices from 1 to 4 are inside.
constexpr node_id at(unsigned i, unsigned j, unsigned k) { return block_node(cells, i, j, k); }

/// A block of tetrahedra, in which the nodes of the wanted entity are frozen.
struct block_site {
  block_site(double shake, id_span wanted, const run_hooks& hooks = {}) : context(hooks) {
    load_mesh(mesh, make_block(shape::T4, cells, shake));
    // Taken straight after loading, so that later validation compares with the untouched block.
    promise = promise_of(mesh);
    for (node_id n : wanted) frozen_nodes.set(n);
    // The worker holds pointers to these bit vectors and sees bits that a test sets later. A site
    // must therefore stay where it was built, because a copy would still point into the original.
    worker.frozen_nodes = &frozen_nodes;
    worker.frozen_tets = &frozen_tets;
  }

  void freeze_all_nodes() {
    for (node_id n = 0; n < mesh.node_count(); ++n) frozen_nodes.set(n);
  }
  void freeze_tets_at(node_id node) {
    id_list ball, nodes;
    // The ball is the set of tetrahedra around the node. Their corners are frozen too, since
    // moving one of them would deform a frozen tetrahedron.
    element_ball(mesh, node, ball);
    nodes_of_elements(mesh, ball, nodes);
    for (element_id t : ball) frozen_tets.set(t);
    for (node_id n : nodes) frozen_nodes.set(n);
  }

  /// The number of the triangles that are then present.
  id_type recover(std::vector<triangle> triangles, id_type allowance) {
    // The worker rewrites the list and the count of set-aside triangles and appends to the Steiner
    // nodes, so these members are part of the outcome.
    faces = std::move(triangles);
    return worker.recover_faces(faces, set_aside, allowance, steiner_nodes);
  }

  // Members are initialised in this order, and the worker is built from the mesh and the context,
  // so both must come before it.
  root_context context;
  delaunay_mgr mesh;
  delaunay_th4_bdry worker{mesh, no_id, context};
  mesh_promise promise;
  bit_vector frozen_nodes, frozen_tets;
  std::vector<triangle> faces;
  // The number of triangles at the front of `faces` that are blocked and no longer tried.
  id_type set_aside = 0;
  id_list steiner_nodes;
};

TEST(EdgeRecovery, MakesLongEdgesWithinTheAllowance) {
  // In the regular block the segments meet edges; in the shaken one, only faces.
  for (const double shake : {0.0, 0.2}) {
    unsigned made_for_free = 0, made_with_nodes = 0;
    for (const node_id end : {at(2, 1, 1), at(2, 1, 2), at(4, 1, 2), at(4, 2, 3), at(3, 1, 4), at(4, 3, 1)}) {
      for (const id_type allowance : {0U, 2U, no_id}) {
        SCOPED_TRACE(testing::Message() << "shake " << shake << ", end " << end << ", allowance " << allowance);
        const edge wanted{at(1, 2, 1), end};
        block_site site(shake, wanted);
        // With the existing nodes frozen, the edge can come only from reconnecting tetrahedra or
        // from new nodes, which the allowance limits.
        site.freeze_all_nodes();
        const bool made = site.worker.try_make_edge(wanted, allowance, site.steiner_nodes) == recovery_result::present;

        EXPECT_EQ(find_element_with_edge(site.mesh, wanted).has_value(), made);
        // Unlimited nodes must suffice in the shaken block. In the regular one failure is
        // tolerated, but the mesh still has to be valid.
        EXPECT_TRUE(made || allowance != no_id || shake == 0);
        EXPECT_LE(site.steiner_nodes.size(), allowance);
        // No input node may vanish, and each node that was added must be in the list.
        EXPECT_EQ(site.mesh.live_node_count(), site.frozen_nodes.count() + site.steiner_nodes.size());
        EXPECT_TRUE(is_valid_mesh(site.mesh, site.promise));
        if (made) ++(site.steiner_nodes.empty() ? made_for_free : made_with_nodes);
      }
    }
    EXPECT_GT(made_for_free, 0U);
    EXPECT_GT(made_with_nodes, 0U);
  }
}

TEST(EdgeRecovery, ANodeOnTheSegmentGivesWayUnlessItIsFrozen) {
  const edge wanted{at(1, 2, 2), at(3, 2, 2)};
  // The node at (2, 2, 2) is the midpoint of the wanted edge, so the edge cannot exist while the
  // node stays there.
  block_site free(0, wanted);
  EXPECT_EQ(free.worker.try_make_edge(wanted, no_id, free.steiner_nodes), recovery_result::present);
  EXPECT_TRUE(is_valid_mesh(free.mesh, free.promise));

  // An interrupted run collapses nothing, so the node has to move.
  block_site moved(0, wanted, {.interrupt_hdl = [](void*, double) { return true; }});
  EXPECT_EQ(moved.worker.try_make_edge(wanted, no_id, moved.steiner_nodes), recovery_result::present);
  EXPECT_GT(distance(moved.mesh.point(at(2, 2, 2)), {2, 2, 2}), 0.1);
  EXPECT_TRUE(is_valid_mesh(moved.mesh, moved.promise));

  block_site frozen(0, wanted);
  frozen.frozen_nodes.set(at(2, 2, 2));
  EXPECT_EQ(frozen.worker.try_make_edge(wanted, no_id, frozen.steiner_nodes), recovery_result::blocked);
  EXPECT_EQ(frozen.mesh.hard_work.hard_node_count(), 0U);
}

TEST(EdgeRecovery, NeverChangesFrozenTetrahedraOrTheBorderOfASubdomain) {
  const edge wanted{at(1, 2, 1), at(4, 2, 3)};
  for (const double shake : {0.0, 0.2}) {
    for (const bool by_tag : {false, true}) {
      block_site site(shake, wanted);
      // The segment passes (3, 2, 2.33), close to the node whose surroundings are frozen here.
      site.freeze_tets_at(at(3, 2, 2));
      const id_list fixed = site.frozen_tets.flagged_ids();
      const std::vector<tet> before = site.mesh.elements();
      // The ids were copied beforehand because the bits are now cleared. From here on only the
      // differing tag protects the region, as a subdomain of its own.
      if (by_tag) {
        for (element_id t : fixed) site.mesh.set_tag(t, 1);
        site.frozen_tets.clear();
      }
      EXPECT_EQ(site.worker.try_make_edge(wanted, no_id, site.steiner_nodes), recovery_result::blocked);
      // Frozen tetrahedra must be the very same as before. The tagged ones are not compared, since
      // a tag protects the border of a subdomain and not its inside.
      for (element_id t : fixed) EXPECT_TRUE(by_tag || (site.mesh.is_live(t) && site.mesh.element(t) == before[t]));
      EXPECT_TRUE(is_valid_mesh(site.mesh, site.promise));
    }
  }
}

TEST(FaceRecovery, MakesALargeTriangleAmongFreeOrFrozenNodes) {
  const triangle wanted{at(1, 1, 2), at(4, 1, 2), at(2, 4, 2)};
  for (const bool frozen : {false, true}) {
    block_site site(frozen ? 0.2 : 0, wanted);  // In the regular block, free nodes lie in the triangle.
    site.mesh.hard_input.add_hard_face(wanted);
    if (frozen) site.freeze_all_nodes();
    // One call may end with the face still open, so up to ten are made. Each gets a fresh list,
    // while the Steiner nodes accumulate over the attempts.
    for (unsigned attempt = 0; attempt < 10 && site.recover({wanted}, no_id) == 0;) ++attempt;

    EXPECT_TRUE(find_tet_of_triangle(site.mesh, wanted));
    EXPECT_TRUE(site.faces.empty());
    EXPECT_TRUE(!frozen || !site.steiner_nodes.empty());
    EXPECT_TRUE(is_valid_mesh(site.mesh, site.promise));
  }
}

TEST(FaceRecovery, SortsTheListIntoBlockedOpenAndPresent) {
  block_site site(0.2, {});
  site.freeze_all_nodes();
  const triangle earlier{1, 2, 3}, large{at(1, 1, 2), at(4, 1, 2), at(2, 4, 3)};
  const triangle present = element_face(site.mesh.element(0), 0), unknown_node{at(1, 1, 1), at(2, 1, 1), 9999};
  // The first triangle counts as blocked from the start, so the worker leaves it in place and does
  // not record it again as hard work.
  site.set_aside = 1;

  EXPECT_EQ(site.recover({earlier, large, present, unknown_node}, 0), 1U);
  // The triangle already in the mesh leaves the list and makes the return value 1. The one with
  // node 9999, beyond the 216 nodes, joins the blocked front and raises set_aside from 1 to 2. The
  // large one stays behind them as open, since an allowance of 0 permits no new node.
  EXPECT_EQ(site.faces, (std::vector{earlier, unknown_node, large}));
  EXPECT_EQ(site.set_aside, 2U);
  EXPECT_TRUE(site.steiner_nodes.empty());
  EXPECT_TRUE(site.mesh.hard_work.faces().size() == 1 && site.mesh.hard_work.faces().contains(unknown_node));
}

TEST(FaceRecovery, AWorkerInUseAllocatesNothingToSwapADiagonal) {
  block_site site(0, {});
  site.freeze_all_nodes();
  const face square{at(2, 2, 2), at(3, 2, 2), at(3, 3, 2), at(2, 3, 2)};
  const auto swap_there_and_back = [&] {
    id_type made = 0;
    for (unsigned corner : {1U, 0U}) {
      // Triangles at opposite corners share a diagonal. Corners 1 and 3 ask for one diagonal of
      // the square and corners 0 and 2 for the other, so the second pass undoes the first. Two
      // triangles in each of two passes make the expected 4.
      site.faces.assign({corner_triangle(square, corner), corner_triangle(square, corner + 2)});
      made += site.worker.recover_faces(site.faces, site.set_aside, 8, site.steiner_nodes);
    }
    return made;
  };
  // The warm-up lets the worker's buffers grow to the size that this swap needs. Without it their
  // first growth would be counted.
  for (unsigned warm_up = 0; warm_up < 4; ++warm_up) swap_there_and_back();

  id_type made = 0;
  std::size_t allocations = 0;
  {
    // The count is copied out and the scope closed before the expectations run, so that
    // allocations of the test framework are not included.
    const failing_heap heap(no_id);
    made = swap_there_and_back();
    allocations = heap.requests();
  }
  EXPECT_EQ(made, 4U);
  EXPECT_EQ(allocations, 0U);
}

// A blocking edge ends the sweep, and what followed it in the list goes too. Callers count that as progress.
TEST(CrossingEdges, ASweepCountsAsRemovedAllThatLeavesTheList) {
  block_site site(0, {});
  recovery_site recovery(site.mesh, site.context);
  crossing_edge_remover remover(recovery);
  const edge not_an_edge{at(0, 0, 0), at(2, 2, 2)}, hard{at(0, 0, 0), at(1, 0, 0)}, inner{at(2, 2, 2), at(3, 3, 3)};
  ASSERT_TRUE(site.mesh.hard_input.is_hard_edge(hard));
  // Three edges go in and only the hard one stays, hence 3 - 1 = 2 removed. The first spans two
  // cells and is no edge of the mesh, so it drops out without any change to the tetrahedra.
  std::vector<edge> crossing{not_an_edge, hard, inner};
  const removal_sweep sweep = remover.remove_blocking_edges(crossing, edge{at(1, 1, 1), at(4, 4, 4)}, 1e-12);
  EXPECT_TRUE(sweep.blocked);
  EXPECT_EQ(crossing, std::vector<edge>{hard});
  EXPECT_EQ(sweep.removed, 2U);
}

// Two tetrahedra, the second on the slanted face of the first and reaching under its base. The segment from the
// origin to the foot of the second leaves the mesh at once and crosses no face.
TEST(PipeClearing, PostponesAnEdgeThatCrossesNoFaceAndEdgeRecoveryFindsThatUnclear) {
  const vec3 apex{0, 0, 1}, origin{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, below{1, 1, -0.5};
  delaunay_mgr mesh;
  load_mesh(mesh, {{apex, origin, x, y, below}, {tet_record(0, 1, 2, 3), tet_record(3, 2, 0, 4)}});
  const root_context context;
  // Node 1 is the origin and node 4 the point at z = -0.5. The base of the first tetrahedron lies
  // at z = 0, so the segment is below the mesh from its start.
  const edge missing{1, 4};

  recovery_site site(mesh, context);
  crossing_finder finder(mesh);
  pipe_clearer clearer(site, finder);
  node_budget allowance(5);
  id_list new_nodes;
  std::vector<triangle> hard_faces;
  EXPECT_EQ(clearer.remove_edge_crossings(missing, 1e-12, allowance, new_nodes, hard_faces),
            recovery_result::postponed);
  EXPECT_EQ(clearer.crossed_faces(), 0U);

  delaunay_th4_bdry worker(mesh, no_id, context);
  // Although five nodes are allowed, the worker spends none, as there is no crossed face in which
  // to place one.
  EXPECT_EQ(worker.try_make_edge(missing, 5, new_nodes), recovery_result::unclear);
  EXPECT_TRUE(new_nodes.empty());
}

TEST(SteinerCollapse, FreesTheNodesThatAreNeitherHardNorFrozen) {
  const node_id free = at(2, 2, 2), frozen = at(3, 3, 3), hard = at(0, 2, 2);
  block_site site(0.1, {&frozen, 1});
  // The free node is listed twice and both entries go, so the result is 2 for a single collapsed
  // node. The hard node lies on the border of the block and stays, as does the frozen one, in the
  // original order.
  id_list nodes{hard, free, frozen, free};
  EXPECT_EQ(site.worker.remove_nodes_by_collapse(nodes), 2U);
  EXPECT_EQ(nodes, (id_list{hard, frozen}));
  EXPECT_TRUE(site.mesh.is_free_node(free));
  EXPECT_TRUE(is_valid_mesh(site.mesh, site.promise));
}

}  // namespace
}  // namespace quor::brickwork
