/*
 * Checks that the triangles, edges and nodes of an input are restored in a tetrahedral mesh that
 * at first contains just its nodes. Most tests build a surface, triangulate its nodes inside an
 * enclosing cube and run the recovery. They then look for each entity either in the mesh or among
 * the recorded conflicts. Whatever the outcome, conflict, node limit or interruption, valid
 * tetrahedra must still fill the cube.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/diagnostics.hpp"
#include "delaunay/recovery/delaunay_th4_bdry.hpp"
#include "delaunay/recovery/stall_relief.hpp"
#include "delaunay/subdomains.hpp"
#include "delaunay/tet_runs.hpp"
#include "kernel/initial_triangulation.hpp"
#include "mesh/carrying_tets.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

/// The skin of the cube [0, n]^3, each square cut along a random diagonal.
tet_job cube(unsigned n, unsigned seed = 1) {
  const plain_mesh block = make_block(shape::H8, n);
  tet_job made{block.points};
  mersenne_twister random;
  random.seed(seed);
  for (const face& square : outer_faces_of(block.elements)) {
    // Picks the diagonal: the triangles at corners 0 and 2 share one, those at 1 and 3 the other.
    const unsigned corner = random.next() % 2;
    made.triangles.insert(made.triangles.end(), {corner_triangle(square, corner), corner_triangle(square, corner + 2)});
  }
  return made;
}

/// Star-shaped, and far from Delaunay.
tet_job spiky_ball(unsigned n, unsigned seed, double height = 1) {
  tet_job made = cube(n, seed);
  mersenne_twister random;
  random.seed(seed);
  // Each point keeps its direction from the centre and gets a random distance from 0.3 up to 1.7.
  // Neighbours at very different distances make the spikes, yet no ray from the centre meets the
  // surface twice.
  for (vec3& p : made.points) p = (0.3 + 1.4 * random.next() * 0x1p-32) * normalised(p - 0.5 * n * vec3{1, 1, 1});
  for (vec3& p : made.points) p.z *= height;
  return made;
}

// Brings an input to the state in which recovery starts. The hard entities are registered before
// the triangulation, which works on the nodes flagged by them.
struct recovery {
  explicit recovery(tet_job given, const run_hooks& hooks = {}) : input(std::move(given)), context(hooks) {
    EXPECT_TRUE(mesh.load_nodes(input.points));
    mesh.hard_input.build(input.isolated_nodes, input.edges, input.triangles, track_opposites::yes);
    // Runs under a context of its own, so that the caller's hooks count and interrupt the recovery
    // alone.
    triangulate_flagged_nodes(mesh, {.helper_nodes = true}, root_context());
  }

  boundary_entities entities() const { return {input.triangles, input.edges, input.isolated_nodes}; }
  id_list run(id_type node_limit = no_id) {
    return delaunay_th4_bdry(mesh, node_limit, context).recover_boundary(entities());
  }

  /// The whole enclosing cube is still filled by valid tetrahedra.
  testing::AssertionResult fills_its_box() {
    // Puts all tetrahedra into one domain, so that their volumes must add up to that of the cube.
    // This overwrites the tags, so subdomains have to be sought afterwards.
    for (element_id t = 0; t < mesh.element_count(); ++t)
      if (mesh.is_live(t)) mesh.set_tag(t, 0);
    return is_valid_mesh(mesh, {.volume = std::pow(mesh.box.largest_extent(), 3)});
  }

  tet_job input;
  root_context context;
  delaunay_mgr mesh;
};

TEST(BoundaryRecovery, RestoresEveryTriangleOfAValidSurface) {
  const struct {
    const char* name;
    tet_job input;
    bool needs_steiner_nodes;
  } cases[] = {
      {"twisted prism", prism(3, 0.25, 1), true},
      {"twisted octagonal prism", prism(8, 0.25, 1), true},
      {"long thin facets", prism(40, 0, 50), false},
      {"flat disc", prism(40, 0, 0.01), false},
      {"points on common spheres", cube(4), false},
      {"small spiky ball", spiky_ball(3, 1), false},
      {"spiky ball", spiky_ball(6, 2), true},
      {"another spiky ball", spiky_ball(6, 3), true},
      {"flattened spiky ball", spiky_ball(4, 1, 1e-5), false},
  };
  for (const auto& [name, input, needs_steiner_nodes] : cases) {
    SCOPED_TRACE(name);
    recovery r(input);
    // Guards the test itself: a surface already present after the triangulation would prove
    // nothing.
    ASSERT_FALSE(list_missing_entities({r.mesh, r.context}, r.entities()).faces.empty());
    const id_list steiner_nodes = r.run();

    EXPECT_FALSE(r.context.stopped());
    EXPECT_TRUE(r.mesh.hard_work.faces().empty() && r.mesh.hard_work.edges().empty());
    // Works one way only: the other cases may use Steiner nodes too, but need not.
    EXPECT_TRUE(!needs_steiner_nodes || !steiner_nodes.empty());
    // Steiner nodes are numbered after the input points, and those in the list must still belong
    // to the mesh.
    for (node_id n : steiner_nodes) EXPECT_TRUE(n >= input.points.size() && r.mesh.is_attached(n));
    EXPECT_TRUE(std::ranges::equal(input.points, std::span(r.mesh.points()).first(input.points.size())));
    EXPECT_TRUE(r.fills_its_box());

    std::vector<face> walls;
    for (const triangle& t : input.triangles) walls.push_back(triangle_face(t));
    // Now the tags tell inside from outside: the inner part must have the volume that the surface
    // encloses and be bounded by just its triangles.
    find_subdomains(r.mesh, 0);
    EXPECT_TRUE(is_valid_mesh(r.mesh, {std::abs(enclosed_volume(input.points, walls)), walls}));
  }
}

// Walks start from the corners and the hard nodes only, also after the compaction that renumbers the Steiner nodes.
TEST(BoundaryRecovery, LeavesIndexedTheNodesThatWereAndNoHelperOrSteinerNode) {
  for (const unsigned seed : {2, 3}) {
    SCOPED_TRACE(seed);
    recovery r(spiky_ball(6, seed));
    // What remains after the input points and the eight corners of the box.
    const id_type helper_nodes = r.mesh.node_count() - count_of(r.input.points) - 8;
    ASSERT_GT(helper_nodes, 0U);
    const id_list steiner_nodes = r.run();
    ASSERT_FALSE(steiner_nodes.empty());

    id_list expected = r.mesh.box_corners, indexed;
    for (node_id n = 0; n < r.input.points.size(); ++n)
      if (r.mesh.hard_input.is_hard_node(n) && r.mesh.is_attached(n)) expected.push_back(n);
    std::ranges::sort(expected);
    r.mesh.locator.index().nodes_in_box(r.mesh.box.low, r.mesh.box.high, indexed);
    std::ranges::sort(indexed);
    EXPECT_EQ(indexed, expected);
    // The query sees only what lies in the box, so the size shows up an entry left anywhere else.
    EXPECT_EQ(r.mesh.locator.index().size(), expected.size());
  }
}

TEST(BoundaryRecovery, RestoresHardEdgesAndAnInnerTriangleThroughAFieldOfHardNodes) {
  tet_job input = cube(4);
  // The new points take over the ids of the old ones, so the triangles of the cube still fit.
  input.points = make_block(shape::H8, 4, 0.2).points;
  // Listed before the inner triangle adds its corners, which are hard through the triangle alone.
  input.isolated_nodes = all_ids(count_of(input.points));
  input.edges = {{block_node(4, 0, 0, 0), block_node(4, 4, 3, 1)}, {block_node(4, 0, 3, 0), block_node(4, 1, 4, 4)}};
  input.triangles.push_back(
      {input.add_point({0.3, 0.4, 2.4}), input.add_point({3.7, 0.5, 3.3}), input.add_point({3.5, 3.6, 1.8})});
  recovery r(input);
  r.run();

  const missing_entities left = list_missing_entities({r.mesh, r.context}, r.entities());
  EXPECT_EQ(left.face_and_edge_count() + left.nodes.size(), 0U);
  EXPECT_TRUE(r.fills_its_box());
}

// Once the allowance is lifted, a single attempt may spend as many Steiner nodes as the edge needs.
TEST(BoundaryRecovery, RestoresALongHardEdgeThroughADenseFieldOfHardNodes) {
  constexpr unsigned n = 6;
  tet_job input = cube(n);
  input.points = make_block(shape::H8, n, 0.2).points;
  input.isolated_nodes = all_ids(count_of(input.points));
  // 6, 5 and 4 have no common divisor, so on a regular grid this edge would meet no node between
  // its ends.
  input.edges = {{block_node(n, 0, 0, 0), block_node(n, n, n - 1, n - 2)}};
  recovery r(input);
  EXPECT_FALSE(r.run().empty());

  const missing_entities left = list_missing_entities({r.mesh, r.context}, r.entities());
  EXPECT_EQ(left.face_and_edge_count() + left.nodes.size(), 0U);
  EXPECT_TRUE(r.fills_its_box());
}

TEST(BoundaryRecovery, RecordsBothSidesOfAConflictAndRestoresTheRest) {
  const auto with_inner_triangle = [] {
    tet_job made = cube(1);
    made.triangles.push_back(
        {made.add_point({0.25, 0.25, 0.5}), made.add_point({0.75, 0.25, 0.5}), made.add_point({0.5, 0.75, 0.5})});
    return made;
  };
  // The cube has the nodes 0 to 7, so the inner triangle gets 8 to 10 and the added points 11 and
  // 12.
  const triangle inner{8, 9, 10};
  const struct {
    const char* name;
    std::vector<vec3> added;  ///< A hard node, or the ends of a hard edge.
    id_list conflicting_nodes;
    // Whether the side from 8 to 9 is recorded too, which holds when the added entity touches that
    // side or one of its ends.
    bool side_conflicts;
  } cases[] = {
      {"node on a side", {{0.5, 0.25, 0.5}}, {11}, true},
      {"node in the triangle", {{0.5, 0.4, 0.5}}, {11}, false},
      {"node on a corner", {{0.25, 0.25, 0.5}}, {8, 11}, true},
      {"edge through a side", {{0.5, 0.25, 0.45}, {0.5, 0.25, 0.55}}, {}, true},
      {"edge through the triangle", {{0.5, 0.4, 0.45}, {0.5, 0.4, 0.55}}, {}, false},
      {"long edge through the triangle", {{0.5, 0.4, 0.05}, {0.5, 0.4, 0.95}}, {}, false},
  };
  for (const auto& [name, added, conflicting_nodes, side_conflicts] : cases) {
    SCOPED_TRACE(name);
    tet_job input = with_inner_triangle();
    // The ends of an added edge are hard nodes as well, yet no node is expected among the
    // conflicts of those cases.
    for (const vec3& p : added) input.isolated_nodes.push_back(input.add_point(p));
    if (added.size() == 2) input.edges = {{11, 12}};
    recovery r(input);
    r.run();

    const auto& conflicts = r.mesh.hard_work;
    EXPECT_EQ(conflicts.node_bits().flagged_ids(), conflicting_nodes);
    EXPECT_EQ(conflicts.edges().contains({8, 9}), side_conflicts);
    EXPECT_EQ(conflicts.edges().contains({11, 12}), added.size() == 2);
    // The blame must not spread: the skin of the cube is checked next and has to be complete.
    EXPECT_TRUE(conflicts.faces().size() == 1 && conflicts.faces().contains(inner));
    for (const triangle& t : cube(1).triangles) EXPECT_TRUE(find_tet_of_triangle(r.mesh, t));
    EXPECT_FALSE(r.context.stopped());
    EXPECT_TRUE(r.fills_its_box());
  }
}

TEST(BoundaryRecovery, EndsOnSurfacesThatCrossAndShareTheirPoints) {
  tet_job input = cube(2);
  const tet_job other = cube(2, 7);
  const id_type offset = count_of(input.points);
  // The shift by whole units puts some points of both cubes in the same places, and lets the
  // surfaces overlap at the top and bottom with other diagonals.
  for (const vec3& p : other.points) input.add_point(p + vec3{1, 1, 0});
  for (const triangle& t : other.triangles) input.triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
  recovery r(input);
  r.run();

  EXPECT_GT(r.mesh.hard_work.hard_node_count(), 0U);
  // A triangle may fail, but not silently: it is in the mesh or on the list of conflicts.
  for (const triangle& t : input.triangles)
    EXPECT_TRUE(find_tet_of_triangle(r.mesh, t) || r.mesh.hard_work.faces().contains(t));
  EXPECT_TRUE(r.fills_its_box());
}

TEST(BoundaryRecovery, OfTwoNodesAtOnePlaceTheEarlierInTheInputWins) {
  for (const bool swapped : {false, true}) {
    tet_job input{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}}};
    input.isolated_nodes = {input.add_point({0.2, 0.25, 0.3}), input.add_point({0.2, 0.25, 0.3})};
    // Puts node 5 before node 4 in the list, to show that the place in the list decides and not
    // the lower id.
    if (swapped) std::swap(input.isolated_nodes[0], input.isolated_nodes[1]);
    recovery r(input);
    r.run();
    EXPECT_TRUE(r.mesh.is_attached(input.isolated_nodes[0]));
    EXPECT_FALSE(r.mesh.is_attached(input.isolated_nodes[1]));
    EXPECT_TRUE(r.fills_its_box());
  }
}

TEST(BoundaryRecovery, TheNodeLimitIsAnErrorWhileAHardEdgeIsMissing) {
  tet_job input = cube(3);
  input.points = make_block(shape::H8, 3, 0.2).points;
  input.isolated_nodes = all_ids(count_of(input.points));
  input.edges = {{block_node(3, 0, 0, 0), block_node(3, 3, 3, 2)}};
  recovery r(input);
  // No Steiner node is allowed, and the edge across the field of hard nodes cannot do without one.
  r.run(0);
  EXPECT_EQ(r.context.status().error_code, tet_errors::budget_spent_after_faces.code);
  EXPECT_TRUE(r.mesh.hard_work.edges().contains(input.edges[0]));
  EXPECT_TRUE(r.fills_its_box());
}

TEST(BoundaryRecovery, AnInterruptionLeavesAValidMeshAndAValidListOfSteinerNodes) {
  for (int calls : {0, 5, 40, 80}) {
    // Lets as many checks pass as `calls` says and stops at the next, so 0 stops at the first. The
    // count is a copy made for the loop and is used up by one run.
    const auto count_down = [](void* left, double) { return --*static_cast<int*>(left) < 0; };
    recovery r(spiky_ball(6, 2), {.interrupt_hdl = count_down, .pass_thru = &calls});
    for (node_id n : r.run()) EXPECT_TRUE(r.mesh.is_attached(n));
    EXPECT_TRUE(r.context.stopped());
    // No freed places remain, so the mesh is compact even after a stop.
    EXPECT_EQ(r.mesh.element_count(), r.mesh.live_element_count());
    EXPECT_TRUE(r.fills_its_box());
  }
}

// A stopped recovery registers what it had still to do as conflicts. The full run checks nothing after a stop, so it
// blames no face; the tetrahedral mode checks all the same, and the caller is still told that the run was stopped.
TEST(BoundaryRecovery, AStopBlamesNoFaceOfAFullRunAndStaysBesideTheErrorOfATetrahedralOne) {
  const tet_step_data given = cube(2, 8).record();
  for (const th4_mode mode : {th4_mode::full, th4_mode::insert_only}) {
    SCOPED_TRACE(static_cast<int>(mode));
    unsigned face_errors = 0;
    // Each run stops one check later than the one before, until a run gets through undisturbed.
    // This tries a stop at all checks of the run in turn.
    for (int answers = 0;; ++answers) {
      int left = answers;
      const run_hooks hooks{.interrupt_hdl = [](void* count, double) { return (*static_cast<int*>(count))-- <= 0; },
                            .pass_thru = &left};
      const tet_step_data result = meshed(given, {.mode = mode, .optim_level = 0}, nullptr, hooks);
      run_data data;
      copy_tet_results(result, data);
      if (data.warning_code != interruption_code) {
        EXPECT_TRUE(holds_mesh(result, 8)) << answers;
        break;
      }
      EXPECT_TRUE(mode == th4_mode::insert_only || data.error_code == 0) << data.error_code << " after " << answers;
      if (data.error_code == tet_errors::face_conflict.code) ++face_errors;
    }
    // In the tetrahedral mode at least one of the stops must have led to a face error, or the loop
    // has not reached the case it is meant for.
    EXPECT_EQ(face_errors > 0, mode == th4_mode::insert_only);
  }
}

// Entries that name nodes no longer in the mesh count as removed, and so can make a second round pay.
TEST(BoundaryRecovery, TheCleanUpCountsTheNodesThatHaveGoneAsRemoved) {
  recovery r(spiky_ball(6, 2));
  id_list steiner_nodes = r.run();
  ASSERT_GT(steiner_nodes.size(), 20U);
  // Off the centres of their stars, they are moved again.
  for (node_id n : steiner_nodes) r.mesh.set_node_position(n, r.mesh.point(n) + vec3{1e-6, -1e-6, 1e-6});
  const id_list moved_back = steiner_nodes;
  // Pads the list by more than a twentieth with input points that are not in the mesh: 100 entries
  // grow to 106.
  for (node_id n = 0; n < r.input.points.size() && steiner_nodes.size() < moved_back.size() * 21 / 20 + 1; ++n)
    if (!r.mesh.is_attached(n)) steiner_nodes.push_back(n);

  unsigned checks = 0;
  const auto count = [](void* calls, double) {
    ++*static_cast<unsigned*>(calls);
    return false;
  };
  root_context counted({.interrupt_hdl = count, .pass_thru = &checks});
  delaunay_th4_bdry(r.mesh, no_id, counted).remove_spare_steiner_nodes(steiner_nodes);
  // Each round asks twice whether the run goes on.
  EXPECT_GE(checks, 4U);
  EXPECT_TRUE(std::ranges::is_sorted(steiner_nodes));

  // A run that has stopped collapses nothing, but still drops them.
  const id_list kept = steiner_nodes;
  // A repeat and the detached nodes join the list, and all of them must be gone at the end
  // although the run does no other work.
  steiner_nodes.push_back(kept.front());
  for (node_id n = 0; n < r.input.points.size(); ++n)
    if (!r.mesh.is_attached(n)) steiner_nodes.push_back(n);
  root_context stopped({.interrupt_hdl = [](void*, double) { return true; }});
  delaunay_th4_bdry(r.mesh, no_id, stopped).remove_spare_steiner_nodes(steiner_nodes);
  EXPECT_EQ(steiner_nodes, kept);
}

TEST(StallRelief, ChangesTheMeshAroundOpenEntitiesAndKeepsTheOthers) {
  recovery r(spiky_ball(4, 1));
  // Set by hand, as the relief runs here without the recovery around it, so that its cavities keep
  // to the hard faces and edges.
  r.mesh.cavity_mode = cavity_guard::hard_faces_and_edges;
  recovery_site site(r.mesh, r.context);
  node_collapser collapser(site);
  stall_relief relief(site, collapser);
  missing_entities missing = list_missing_entities(site, r.entities());
  id_list steiner_nodes;

  // A copy, because the relief works on the mesh in place.
  const std::vector<tet> before = r.mesh.elements();
  relief.optimise_locally(missing, 4, steiner_nodes);
  EXPECT_NE(r.mesh.elements(), before);
  relief.insert_midpoints(missing, steiner_nodes);
  EXPECT_FALSE(steiner_nodes.empty());

  // What is missing now must have been on the list before: the relief may restore triangles, but
  // not lose one that was there.
  for (const triangle& t : list_missing_entities(site, r.entities()).faces)
    EXPECT_NE(std::ranges::find(missing.faces, t), missing.faces.end());
  EXPECT_TRUE(r.fills_its_box());
}

}  // namespace
}  // namespace quor::brickwork
