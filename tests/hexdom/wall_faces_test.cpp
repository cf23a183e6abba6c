/*
 * Tests how quadrangular walls are put back into a mesh that has them only as pairs of triangles.
 * Most tests load a small fan of tetrahedra around the diagonal of a square, ask for the square as
 * a wall, and check the elements that replace the fan: a pyramid where two tetrahedra suffice,
 * else a star around a new node. The fixture holds the mesh, the walls and the expected volume and
 * boundary; load must come first, since it resets them all. Refusals are checked against a
 * snapshot, and the last tests turn to the report on walls that are still missing.
 */
#include "hexdom/wall_faces.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/diagnostics.hpp"
#include "geometry/primitives.hpp"
#include "hexdom/wall_quad_builder.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

constexpr face square{0, 1, 2, 3};
// Limits so low that quality hardly ever decides; the tests that are about quality bring their
// own.
constexpr wall_quad_limits lenient{.quality_ratio = 1e-12, .good_quality = 1e-3, .least_quality = 1e-3};

/// The unit square, covered by the tetrahedra around its diagonal 0-2. The ring runs from node 1 through the points
/// above to node 3, and on through those below.
plain_mesh fan(const std::vector<vec3>& above, const std::vector<vec3>& below = {}) {
  plain_mesh made{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}};
  const auto turn = [&](node_id from, const std::vector<vec3>& through, node_id to) {
    for (const vec3& point : through) {
      // The next id is that of the point appended two lines below. One point above gives the
      // tetrahedra 0, 2, 1, 4 and 0, 2, 4, 3; in general a side with n points has n + 1 of them.
      made.elements.push_back(tet_record(0, 2, from, count_of(made.points)));
      from = count_of(made.points);
      made.points.push_back(point);
    }
    // A side without points gets no element at all, and the square is then part of the outer
    // boundary.
    if (!through.empty()) made.elements.push_back(tet_record(0, 2, from, to));
  };
  turn(1, above, 3);
  turn(3, below, 1);
  return made;
}

const std::vector<vec3> one_above{{0.5, 0.5, 0.7}}, two_above{{0.8, 0.2, 0.8}, {0.2, 0.8, 0.8}};
// These run from node 3 back to node 1, against the order of the points above, so that the ring
// closes.
const std::vector<vec3> one_below{{0.5, 0.5, -0.7}}, two_below{{0.2, 0.8, -0.8}, {0.8, 0.2, -0.8}};

class WallFaces : public testing::Test {
protected:
  /// The outer faces become walls too, but for the halves of the given ones.
  void load(const plain_mesh& given, const std::vector<face>& quads) {
    mesh.clear();
    new_nodes.clear();
    load_mesh(mesh, given, {.hard_boundary = false});
    // The given quadrangles keep their places at the front, so a test can refer to them by index.
    walls = quads;
    boundary.clear();
    for (const face& f : outer_faces_of(given.elements)) {
      // A sign other than zero marks an outer face as one of the quadrangles or a half of it. In
      // the expected boundary the whole quadrangle then stands for the half.
      const auto whole = std::ranges::find_if(quads, [&](const face& q) { return compare_faces(q, f).sign != 0; });
      if (whole == quads.end()) walls.push_back(f);
      boundary.push_back(whole == quads.end() ? f : *whole);
    }
    mesh.hard_input.add_hard_faces(walls);
    // Taken before anything is enforced, so that is_valid can tell whether the rebuilding kept the
    // volume.
    volume = *promise_of(mesh).volume;
  }

  // The flag goes to the enforcement alone. The adjacency has a mode of its own, which a test sets
  // on the mesh between load and this call.
  wall_report enforce(const wall_quad_limits& limits = lenient, bool conformal = true) {
    return enforce_wall_faces(mesh, walls, conformal, limits, context, new_nodes);
  }

  shape_counts kinds() const { return count_element_kinds(inside_elements(mesh)); }
  testing::AssertionResult is_valid() const { return is_valid_mesh(mesh, {volume, boundary}); }

  // Gives 1 for a wall on the boundary and 2 for one with elements on both sides, whichever way it
  // is listed.
  unsigned elements_on(const face& wall) const {
    unsigned count = 0;
    for (const element& e : inside_elements(mesh))
      for (const face& f : faces_of(e)) count += compare_tri_or_quad(f, wall) != 0 ? 1U : 0U;
    return count;
  }

  /// The square stays missing, and nothing of the attempt is left.
  void expect_refusal(const wall_quad_limits& limits = lenient, bool conformal = true) {
    // Compared later as a list and not as a set: a refused attempt must leave even the order of
    // the elements as it was.
    const std::vector<element> elements = inside_elements(mesh);
    const std::vector<tag_type> tags(mesh.tags().begin(), mesh.tags().end());
    const id_type nodes = mesh.live_node_count();
    const mesh_promise before = promise_of(mesh);
    EXPECT_EQ(enforce(limits, conformal).missing, 1U);
    EXPECT_EQ(inside_elements(mesh), elements);
    EXPECT_TRUE(std::equal(tags.begin(), tags.end(), mesh.tags().begin()));
    EXPECT_TRUE(new_nodes.empty());
    EXPECT_EQ(mesh.live_node_count(), nodes);
    EXPECT_TRUE(is_valid_mesh(mesh, before));
  }

  root_context context;
  mixed_mesh mesh;
  std::vector<face> walls, boundary;
  double volume = 0;
  id_list new_nodes;
};

TEST_F(WallFaces, RebuildsOneSideOrBothHoweverTheWallIsListed) {
  const struct {
    const char* name;
    std::vector<vec3> above, below;
    shape_counts rebuilt;
    std::size_t nodes;
  } cases[] = {
      {"pyramid", one_above, {}, {.pyramids = 1}, 0},
      {"star", two_above, {}, {.tets = 6, .pyramids = 1}, 1},
      {"two pyramids", one_above, one_below, {.pyramids = 2}, 0},
      {"star and pyramid", two_above, one_below, {.tets = 6, .pyramids = 2}, 1},
      {"two stars", two_above, two_below, {.tets = 12, .pyramids = 2}, 2},
  };
  for (const auto& c : cases)
    for (face wall : {square, reversed(square)})
      for (unsigned turn = 0; turn < 8; ++turn) {
        // Eight turns pass through the four starting nodes twice, first with a conformal mesh and
        // then without.
        std::rotate(wall.begin(), wall.begin() + 1, wall.end());
        const bool conformal = turn < 4;
        SCOPED_TRACE(testing::Message() << c.name << ", " << testing::PrintToString(wall) << ", " << conformal);
        load(fan(c.above, c.below), {wall});
        mesh.adjacency().set_conforming_mode(conformal);
        EXPECT_EQ(enforce(lenient, conformal).missing, 0U);
        EXPECT_EQ(kinds(), c.rebuilt);
        EXPECT_EQ(new_nodes.size(), c.nodes);
        EXPECT_EQ(elements_on(wall), c.below.empty() ? 1U : 2U);
        EXPECT_TRUE(is_valid());
      }
}

TEST_F(WallFaces, TwoTetrahedraMergeIntoAPyramidWhoseBaseStartsOnTheDiagonal) {
  // Over the face adjacency the shell of 0-2 turns the other way, so its first tetrahedron is the one on node 1.
  const struct {
    face wall;
    bool conformal;
    element pyramid;
  } cases[] = {
      {square, true, pyramid_record(2, 3, 0, 1, 4)},
      {face{1, 2, 3, 0}, true, pyramid_record(2, 3, 0, 1, 4)},
      {face{1, 2, 3, 0}, false, pyramid_record(0, 1, 2, 3, 4)},
      {face{3, 0, 1, 2}, false, pyramid_record(2, 3, 0, 1, 4)},
      {face{0, 3, 2, 1}, false, pyramid_record(0, 1, 2, 3, 4)},
      {face{1, 0, 3, 2}, true, pyramid_record(2, 3, 0, 1, 4)},
  };
  for (const auto& [wall, conformal, pyramid] : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(wall) << ", " << conformal);
    load(fan(one_above), {wall});
    mesh.adjacency().set_conforming_mode(conformal);
    EXPECT_EQ(enforce(lenient, conformal).missing, 0U);
    // Compares the node order, not just the kind. The base starts at 0 or 2 even for a wall listed
    // from 1 or 3, and in the conformal cases at 2 throughout.
    EXPECT_EQ(inside_elements(mesh), std::vector{pyramid});
    EXPECT_TRUE(is_valid());
  }
}

TEST_F(WallFaces, EachSideOfAnInnerWallKeepsItsTag) {
  for (const face& wall : {square, reversed(square)}) {
    load(fan(two_above, one_below), {wall});
    // The fan lists the three tetrahedra above before the two below, so ids 0 to 2 are the upper
    // side.
    for (element_id e = 0; e < 5; ++e) mesh.set_tag(e, e < 3 ? 4 : 7);
    ASSERT_EQ(enforce().missing, 0U);
    for (element_id e = 0; e < mesh.element_count(); ++e) {
      if (!mesh.is_live(e)) continue;
      EXPECT_EQ(mesh.tag(e), centroid(mesh.points(), nodes_of(mesh.element(e))).z > 0 ? 4 : 7);
    }
  }
}

TEST_F(WallFaces, AFlatTetrahedronOnTheWallGoesWithTheShells) {
  for (const bool inner : {false, true})
    for (const face& wall : {square, reversed(square), face{1, 2, 3, 0}, face{3, 2, 1, 0}}) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(wall) << ", " << inner);
      plain_mesh given = fan(one_above);
      // Lifting 0 and 2 puts the diagonal 0-2 above 1-3. The tetrahedron added next fills the thin
      // gap between the two, and the lower side is then split along 1-3.
      given.points[0].z = given.points[2].z = 0.02;
      given.elements.push_back(tet_record(0, 2, 3, 1));
      if (inner) {
        append(given.points, one_below);
        append(given.elements, std::vector{tet_record(1, 3, 0, 5), tet_record(3, 1, 2, 5)});
      }
      load(given, {wall});
      // Between two sides, the side of the first diagonal (0-2 above, 1-3 below) takes the quadrangle as given, and a
      // refusal is not tried the other way round: the wall is enforced only when it faces that side.
      const bool first_side_above = wall[0] % 2 == 0;
      // The wall 1, 2, 3, 0 starts on the lower diagonal but faces up, so it is refused; 3, 2, 1,
      // 0 starts there too and faces down, so it is enforced.
      if (inner && (face_normal(given.points, wall).z > 0) != first_side_above) {
        const std::vector<element> elements = inside_elements(mesh);
        EXPECT_EQ(enforce().missing, 1U);
        EXPECT_EQ(inside_elements(mesh), elements);
        continue;
      }
      EXPECT_EQ(enforce().missing, 0U);
      EXPECT_EQ(kinds(), (shape_counts{.pyramids = inner ? 2U : 1U}));
      // The volume is left out of this check, as the four nodes of the wall do not lie in one
      // plane here.
      EXPECT_TRUE(is_valid_mesh(mesh, {.boundary = boundary}));
    }
}

TEST_F(WallFaces, ARefusedWallLeavesTheMeshAsItFoundIt) {
  // The pyramid's base lies half on the flat tetrahedron and half on the one that covers the rest of the wall: the
  // walk across it finds no whole shell, and the wall is not rebuilt.
  const plain_mesh behind_a_split{{{0, 0, 0.1}, {1, 0, 0}, {1, 1, 0.1}, {0, 1, 0}, {0.1, 0.9, 0.4}, {0.5, 0.5, 1}},
                                  {tet_record(0, 2, 3, 1), tet_record(0, 2, 4, 3), pyramid_record(0, 1, 2, 4, 5)}};
  load(behind_a_split, {square});
  std::vector<element> elements = inside_elements(mesh);
  EXPECT_EQ(enforce(lenient, false).missing, 1U);
  EXPECT_EQ(inside_elements(mesh), elements);
  EXPECT_TRUE(new_nodes.empty());

  // Where the solid touches itself at the first node of the wall, the walk from it starts on the wrong side of the
  // contact and finds no shell.
  plain_mesh touching = fan(one_above);
  const vec3 at = touching.points[0];
  append(touching.points, std::vector{at + vec3{0, 0, -1}, at + vec3{1, 0, -1}, at + vec3{0, 1, -1}});
  touching.elements.push_back(tet_record(5, 7, 6, 0));
  load(touching, {square});
  // Makes the added tetrahedron, element 2, the one from which node 0 is entered. It touches the
  // fan at that node alone, so no step across a face leads over to the shell.
  mesh.set_node_element(0, 2);
  elements = inside_elements(mesh);
  EXPECT_EQ(enforce().missing, 1U);
  EXPECT_EQ(inside_elements(mesh), elements);
}

TEST_F(WallFaces, AWallMayTakeTheHalvesOfAnotherThatIsMissing) {
  // The square and the upright quadrangle through its diagonal share the tetrahedra around it: the first to be
  // enforced cuts the other's halves away.
  const face upright{0, 4, 2, 5};
  load(fan(one_above, one_below), {square, upright});
  // The square is first in the list and wins. The upright wall consisted of the faces 0, 2, 4 and
  // 0, 2, 5 between the tetrahedra, which are gone once these have merged.
  EXPECT_EQ(enforce().missing, 1U);
  EXPECT_EQ(kinds(), (shape_counts{.pyramids = 2}));
  EXPECT_EQ(elements_on(square), 2U);
}

TEST_F(WallFaces, ATetrahedronAndAPyramidBetweenTwoWallsBecomeAWedge) {
  const plain_mesh given{{{0, 0, 0}, {1, 0, 0}, {0.5, 0.9, 0}, {0, 0, 1}, {1, 0, 1}, {0.5, 0.9, 1}},
                         {pyramid_record(2, 1, 4, 5, 0), tet_record(3, 4, 5, 0)}};
  // Both walls are split at the apex of the pyramid, the front along 0-4 and the side along 0-5.
  // The second listing reverses the side and puts it first, and must give the same wedge.
  const face front{1, 0, 3, 4}, side{0, 2, 5, 3};
  for (const std::vector<face>& quads : {std::vector{front, side}, std::vector{reversed(side), front}}) {
    load(given, quads);
    EXPECT_EQ(enforce().missing, 0U);
    EXPECT_EQ(kinds(), shape_counts{.wedges = 1});
    EXPECT_TRUE(is_valid());
  }

  // Where the side is two wall triangles, they must stay.
  load(given, {front});
  EXPECT_EQ(enforce().missing, 0U);
  EXPECT_EQ(kinds().wedges, 0U);
  EXPECT_TRUE(is_valid());
}

TEST_F(WallFaces, RestoresTheOuterAndInnerWallsOfABlockOfTetrahedra) {
  for (unsigned n : {1U, 2U, 4U}) {
    SCOPED_TRACE(n);
    plain_mesh hexes = make_block(shape::H8, n);
    std::vector<face> quads = outer_faces_of(hexes.elements);
    // The faces of the whole block are taken before this cut. Those of the remaining cells are
    // then appended: the ones on the cut are the inner wall, the others are in the list for a
    // second time.
    std::erase_if(hexes.elements, [&](const element& e) { return hexes.points[e[0]].x > 1.5; });
    append(quads, outer_faces_of(hexes.elements));
    load(make_block(shape::T4, n), quads);
    const auto is_left = [&](element_id e) { return centroid(mesh.points(), nodes_of(mesh.element(e))).x < 2; };
    for (element_id e = 0; e < mesh.element_count(); ++e) mesh.set_tag(e, is_left(e));

    EXPECT_EQ(enforce().missing, 0U);
    EXPECT_TRUE(is_valid());
    for (element_id e = 0; e < mesh.element_count(); ++e) EXPECT_TRUE(!mesh.is_live(e) || mesh.tag(e) == is_left(e));
  }
}

TEST_F(WallFaces, TheCavityGrowsPastALowRoofOnlyInAConformalMesh) {
  // Node 4 lies just 0.01 above the square, so a pyramid up to it would be nearly flat. The four
  // tetrahedra added above it reach up to node 5 and give the cavity room to grow.
  plain_mesh given = fan({{0.5, 0.5, 0.01}});
  given.points.push_back({0.5, 0.5, 0.8});
  for (node_id k = 0; k < 4; ++k) given.elements.push_back(tet_record(k, 4, (k + 1) % 4, 5));
  const wall_quad_limits demanding{.quality_ratio = 1, .good_quality = 0.2, .least_quality = 0.2};

  load(given, {square});
  expect_refusal(demanding, false);
  // Works on the mesh that the refusal has just left untouched. The cavity now takes in the
  // elements above the roof, which leaves node 4 without any.
  EXPECT_EQ(enforce(demanding).missing, 0U);
  EXPECT_TRUE(is_valid());
  EXPECT_FALSE(mesh.is_attached(4));

  load(given, {square});
  // Growing would swallow node 4 and the edge 4-5, so making either of them hard must bring the
  // refusal back.
  mesh.hard_input.add_hard_node(4);
  expect_refusal(demanding);

  load(given, {square});
  mesh.hard_input.add_hard_edge({4, 5});
  expect_refusal(demanding);
}

TEST_F(WallFaces, AStarListsTheCavityBucketByBucketWithTheWallLast) {
  // The walk over a table of 32 buckets orders the cavity, whatever the size of the shell.
  const auto bucket_of = [](const element& e) {
    const bool is_tet = shape_of(e) == shape::T4;
    return node_tuple_hash(face{e[0], e[1], e[2], is_tet ? no_id : e[3]}) % 32;
  };
  for (const std::vector<vec3>& above :
       {two_above, std::vector<vec3>{{0.9, 0.3, 0.6}, {0.6, 0.6, 0.9}, {0.3, 0.9, 0.6}}}) {
    load(fan(above), {square});
    wall_side side{.quad = square, .diagonal = {0, 2}, .shell = {}};
    // Without the walk around the diagonal the shell is listed by hand; the fan consists of
    // nothing else, so every element belongs to it.
    for (element_id e = 0; e < mesh.element_count(); ++e) side.shell.push_back(e);
    wall_quad_builder builder(mesh, lenient, true);
    std::vector<element> star;
    std::optional<trial_node<mixed_mesh>> centre;
    ASSERT_TRUE(builder.enforce_wall_quad(side, {}, star, centre));
    // Two triangles from each of the n + 1 tetrahedra, and the pyramid on the wall: 7 elements for
    // two points, 9 for three.
    ASSERT_EQ(star.size(), above.size() * 2 + 3);
    EXPECT_EQ(star.back(), pyramid_record(0, 1, 2, 3, centre->id()));
    // The pyramid on the wall stands outside the bucket order and would spoil the check.
    star.pop_back();
    EXPECT_TRUE(std::ranges::is_sorted(star, {}, bucket_of)) << testing::PrintToString(star);
  }
}

TEST_F(WallFaces, RefusesToLoseAHardEdgeATagOrQuality) {
  load(fan(two_above), {square});
  // The edge 0-2 is the diagonal that has to vanish for the square to appear.
  mesh.hard_input.add_hard_edge({0, 2});
  expect_refusal();

  load(fan(two_above), {square});
  // One of the three tetrahedra now belongs to another subdomain, and a star over all three could
  // not keep both tags.
  mesh.set_tag(1, 5);
  expect_refusal();

  load(fan(two_above, two_below), {square});
  // Each side has one tag throughout, so the tags are no obstacle here and the refusal is down to
  // the quality ratio.
  for (element_id e = 0; e < 3; ++e) mesh.set_tag(e, 5);
  const wall_quad_limits far_better = {.quality_ratio = 100, .good_quality = 1e-3, .least_quality = 1e-3};
  expect_refusal(far_better);

  // Six entries for the wall that stays missing, as many as there are tetrahedra around its
  // diagonal, three on each side.
  EXPECT_EQ(enforce(far_better).elements.size(), 6U);
}

TEST_F(WallFaces, AMissingWallTriangleIsAnInternalError) {
  load(fan(one_above), {square});
  // Nodes 1 and 3 share no edge in this fan, so the triangle cannot be found. It is added after
  // load, which would have reset the list.
  walls.push_back(triangle_face(1, 3, 4));
  mesh.hard_input.add_hard_face(walls.back());
  enforce();
  EXPECT_EQ(context.status().error_code, errors::wall_triangle_missing.code);
  // The square could have been rebuilt, but the error leaves both tetrahedra in place.
  EXPECT_EQ(kinds(), shape_counts{.tets = 2});
}

TEST_F(WallFaces, TheReportDescribesTheFinalMesh) {
  load(fan(one_above), {square});
  // Moves the square to index 2, so that the report has to name the wall by its place in this
  // list.
  std::swap(walls[0], walls[2]);
  run_data lax, strict, mended;
  lax.missing_faces.push_back(3);
  // Whether or not wall enforcement has run.
  check_wall_quads(mesh, walls, 1, false, lax);
  // The entry 3 that was there before is kept, and the 2 found now goes in front of it in
  // ascending order.
  EXPECT_EQ(id_list(lax.missing_faces.begin(), lax.missing_faces.end()), (id_list{2, 3}));
  EXPECT_EQ(lax.error_code, 0);
  EXPECT_EQ(lax.warning_code, warnings::wall_quads_discarded.code);

  // The same mesh at level 2: what is a warning at level 1 becomes an error.
  check_wall_quads(mesh, walls, 2, false, strict);
  EXPECT_EQ(strict.error_code, errors::wall_quads_discarded.code);

  enforce();
  check_wall_quads(mesh, walls, 2, true, mended);
  EXPECT_TRUE(mended.missing_faces.empty());
  EXPECT_EQ(mended.error_code, 0);
  EXPECT_EQ(mended.warning_code, 0);
}

TEST_F(WallFaces, TheReportFollowsAnErrorOrAnInterruptionAndKeepsTheFirstDiagnostic) {
  load(fan(one_above), {square});
  run_data failed, interrupted_lax, interrupted_strict, interrupted_early;
  raise_error(failed, errors::left_non_conformal);
  // A copy, because the check gets the same object and could overwrite the message.
  const std::string first_message = failed.error_msg;
  check_wall_quads(mesh, walls, 2, true, failed);
  EXPECT_EQ(id_list(failed.missing_faces.begin(), failed.missing_faces.end()), id_list{0});
  EXPECT_EQ(failed.error_code, errors::left_non_conformal.code);
  EXPECT_EQ(failed.error_msg, first_message);
  // The missing wall is listed but adds no warning of its own once an error is set.
  EXPECT_EQ(failed.warning_code, 0);

  // An interrupted run lists the walls that it lacks, but fails for them only once they were enforced.
  for (run_data* data : {&interrupted_lax, &interrupted_strict, &interrupted_early}) raise_interruption(*data);
  check_wall_quads(mesh, walls, 1, true, interrupted_lax);
  check_wall_quads(mesh, walls, 2, true, interrupted_strict);
  check_wall_quads(mesh, walls, 2, false, interrupted_early);
  for (const run_data* data : {&interrupted_lax, &interrupted_strict, &interrupted_early}) {
    EXPECT_EQ(id_list(data->missing_faces.begin(), data->missing_faces.end()), id_list{0});
    // The interruption already holds the place of the warning, and the missing wall does not
    // replace it, not even at level 1.
    EXPECT_EQ(data->warning_code, interruption_code);
  }
  EXPECT_EQ(interrupted_lax.error_code, 0);
  // Level 2 with the walls enforced is the one combination of the three that turns the missing
  // wall into an error.
  EXPECT_EQ(interrupted_strict.error_code, errors::wall_quads_discarded.code);
  EXPECT_EQ(interrupted_early.error_code, 0);
}

}  // namespace
}  // namespace quor::brickwork
