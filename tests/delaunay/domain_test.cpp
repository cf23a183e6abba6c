// What the mesher takes for the domain, and what it says of the entities that are not in it.
#include <gmock/gmock.h>

#include "core/diagnostics.hpp"
#include "delaunay/hard_entity_checks.hpp"
#include "delaunay/tet_runs.hpp"

namespace quor::brickwork {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Both skip optimization, so volumes and counts come from recovery alone. The first keeps the
// default for `strict`, under which the tests below expect an error where the second goes on with
// a warning.
constexpr th4_settings_type strict{.optim_level = 0}, lenient{.strict = false, .optim_level = 0};

TEST(Subdomains, ANestedSurfaceHoldsMaterialOrAHoleByTheRuleAndItsOrientation) {
  struct nesting {
    facing inner;
    unsigned rule;
    bool filled;
  };
  // Rule 0 takes an inward surface as a hole and an outward one as material, and rule 2 takes an
  // outward one as a hole. Rule 1 fills even the inward surface. A surface that faces both ways
  // gives no usable direction and is filled under rules 0 and 2.
  for (const auto& [inner, rule, filled] : {nesting{facing::inward, 0, false},
                                            {facing::outward, 0, true},
                                            {facing::inward, 1, true},
                                            {facing::outward, 2, false},
                                            {facing::both_ways, 0, true},
                                            {facing::both_ways, 2, true}}) {
    SCOPED_TRACE(testing::Message() << "facing " << static_cast<int>(inner) << ", rule " << rule);
    const tet_step_data data =
        meshed(cube_job(3).add_cube({1, 0.9, 1.2}, 1, inner).record(), {.subdomain_rule = rule, .optim_level = 0});
    EXPECT_TRUE(holds_mesh(data, filled ? 27 : 26));
    EXPECT_EQ(data.subdomains_count, filled ? 2U : 1U);
    EXPECT_EQ(data.missing_faces.size(), 0U);

    // The total volume would not show which subdomain the inner cube was given to. Summing over
    // colour 1 checks that its unit volume carries its own colour.
    double inner_volume = 0;
    for (unsigned t = 0; t < data.colors.size(); ++t)
      if (data.colors[t] == 1)
        inner_volume += volume(gridkit::to_points(data.pos), gridkit::record_at<tet>(data.connectM, t));
    EXPECT_NEAR(inner_volume, filled ? 1 : 0, 1e-12);
  }
}

TEST(Subdomains, ABodyInAHoleAndABodyApartAreBothFilled) {
  // The hole of side 3 spans 1 to 4 in x and contains the unit cube from 2.1 to 3.1, while the
  // cube of side 2 starts at 6, beyond the outer one. The volume is 125 - 27 + 1 + 8 = 107, in
  // three separate bodies.
  tet_job job =
      cube_job(5).add_cube({1, 1.1, 0.9}, 3, facing::inward).add_cube({2.1, 2, 2.2}, 1).add_cube({6, 1, 1}, 2);
  const tet_step_data data = meshed(job.record(), strict);
  EXPECT_TRUE(holds_mesh(data, 125 - 27 + 1 + 8));
  EXPECT_EQ(data.subdomains_count, 3U);
}

TEST(Subdomains, TheOrientationIsThatOfTheOuterFacesIfTheyAgree) {
  // ~0U is -1 in an unsigned field and stands for the orientation of the plain cube. The inward
  // cube gives 1, and 0 means that the outer faces disagree.
  EXPECT_EQ(meshed(cube_job(1).record(), strict).boundary_orientation, ~0U);
  EXPECT_EQ(meshed(tet_job().add_cube({}, 1, facing::inward).record(), strict).boundary_orientation, 1U);

  tet_job mixed = cube_job(1);
  // One reversed triangle out of twelve is enough to lose the orientation, but the domain is still
  // found and filled.
  mixed.triangles[5] = reversed(mixed.triangles[5]);
  const tet_step_data data = meshed(mixed.record(), strict);
  EXPECT_TRUE(holds_mesh(data, 1));
  EXPECT_EQ(data.boundary_orientation, 0U);
  EXPECT_STREQ(data.error_name, "BOUNDARY MESH IS POORLY ORIENTED");
}

// Closed or not, the surface was open, and the caller is told so.
TEST(Closing, AHoleIsReportedWhenStrictAndElsePatchedFlat) {
  for (const double hole_side : {1.0, 2.0, 4.0}) {
    SCOPED_TRACE(hole_side);
    tet_job job = cube_job(4, 4);
    // Centroids on the top lie between 1/3 and 11/3, at most 1.77 from 1.9. For a side of 4 the
    // bound is 2.1 and the whole top goes; for a side of 2 it is 1.1, which takes the four middle
    // squares.
    std::erase_if(job.triangles, [&](const triangle& t) {
      const vec3 centre = triangle_centroid(job.points, t);
      return centre.z > 3.99 && std::max(std::abs(centre.x - 1.9), std::abs(centre.y - 1.9)) < 0.5 * hole_side + 0.1;
    });

    const tet_step_data open = meshed(job.record(), strict);
    EXPECT_STREQ(open.error_name, "BOUNDARY MESH IS NOT WATERTIGHT");
    EXPECT_EQ(open.elements_count, 0U);
    // In an open surface no triangle bounds a domain, so all that are left after the erasure are
    // listed as missing.
    EXPECT_EQ(open.missing_faces.size(), job.triangles.size());

    const tet_step_data closed = meshed(job.record(), lenient);
    EXPECT_TRUE(holds_mesh(closed, 64));
    EXPECT_EQ(closed.warning_code, tet_warnings::not_watertight.code);
    EXPECT_STREQ(closed.error_name, "BOUNDARY MESH IS NOT WATERTIGHT");
    EXPECT_EQ(closed.missing_faces.size(), 0U);
    // The patch adds triangles of its own to the hard faces, so the total exceeds the number that
    // came in.
    EXPECT_GT(closed.hard_faces_total, closed.hard_faces_in);
  }
}

TEST(Closing, TwoBodiesThatRunIntoEachOtherBecomeOneMesh) {
  const tet_job job = cube_job(3, 3).add_cube({1.6, 1.45, 1.3}, 3, facing::outward, 3);
  const tet_step_data data = meshed(job.record(), {.strict = false, .subdomain_rule = 1, .optim_level = 0});
  // The exact volume of the union is not known beforehand because recovery may alter the surface
  // near the intersection. The mesh is checked against its own reported volume first, and that
  // volume then against the estimate.
  EXPECT_TRUE(holds_mesh(data, data.volume));
  // Each cube has volume 27. They overlap by 3 - 1.6 = 1.4, 3 - 1.45 = 1.55 and 3 - 1.3 = 1.7, so
  // about 54 - 3.7 = 50.3 remains.
  EXPECT_NEAR(data.volume, 54 - 1.4 * 1.55 * 1.7, 5);
  EXPECT_FALSE(data.conflicting_faces.empty());
}

TEST(HardEntities, AConflictIsAnErrorWhenStrictAndElseAWarning) {
  tet_job twin_node = cube_job(3), crossing_edges = cube_job(3), pierced_face = cube_job(3);
  twin_node.isolated_nodes = {twin_node.add_point({1, 1, 2}), twin_node.add_point({1, 1, 2})};
  // The two diagonals of one unit square meet at (1.5, 1.5, 1), which is a node of neither.
  crossing_edges.edges = {{crossing_edges.add_point({1, 1, 1}), crossing_edges.add_point({2, 2, 1})},
                          {crossing_edges.add_point({1, 2, 1}), crossing_edges.add_point({2, 1, 1})}};
  // This edge passes through the plane z = 1 at (1.4, 1.4), inside the triangle added next. The
  // conflict is reported for the edge, not for the face.
  pierced_face.edges = {{pierced_face.add_point({1.4, 1.4, 0.9}), pierced_face.add_point({1.4, 1.4, 1.1})}};
  pierced_face.triangles.push_back(
      {pierced_face.add_point({1, 1, 1}), pierced_face.add_point({2.5, 1, 1}), pierced_face.add_point({1, 2.5, 1})});

  struct conflict {
    const tet_job& job;
    const error& as_error;
    const warning& as_warning;
  };
  for (const conflict& c : {conflict{twin_node, tet_errors::node_conflict, tet_warnings::node_conflict},
                            {crossing_edges, tet_errors::edge_conflict, tet_warnings::edge_conflict},
                            {pierced_face, tet_errors::edge_conflict, tet_warnings::edge_conflict}}) {
    SCOPED_TRACE(c.as_error.code);
    const tet_step_data refused = meshed(c.job.record(), strict);
    EXPECT_EQ(refused.error_code, c.as_error.code);
    EXPECT_EQ(refused.connectM.cols(), 0U);

    const tet_step_data warned = meshed(c.job.record(), lenient);
    EXPECT_EQ(warned.warning_code, c.as_warning.code);
    EXPECT_TRUE(holds_mesh(warned, 27));

    const tet_step_data hull = meshed(c.job.record(), {.mode = th4_mode::insert_only});
    // Inserting twin nodes must end in the warning. For the two edge conflicts an error is
    // accepted as well.
    EXPECT_TRUE(hull.warning_code == c.as_warning.code ||
                (c.as_error.code != tet_errors::node_conflict.code && hull.error_raised()));
  }
}

// Whatever runs into a face is an edge or a node, which is reported first. A face is alone only when recovery gives up.
TEST(HardEntities, AFaceInConflictOnItsOwnIsListedAndReported) {
  for (const bool as_error : {true, false}) {
    const tet_job job = cube_job(1);
    tet_step_data data = job.record();
    delaunay_th4 mesher;
    // The mesher has to keep the input numbering, since the face added below is given by node ids
    // of the job.
    mesher.settings = {.optim_level = 0, .renumber_input = false};
    mesher.run_th4(data, root_context());
    // The cube is already meshed, so this puts a single face on the list of open work with no edge
    // or node in conflict. It is reversed, yet must be reported as input face 7, so the lookup
    // cannot depend on orientation.
    mesher.hard_work.add_hard_face_unmarked(reversed(job.triangles[7]));

    const root_context context(data, {});
    th4_run run{mesher, mesher.settings, data, context};
    check_hard_entities(run, {.conflicts_are_errors = as_error});
    EXPECT_EQ(data.error_code, as_error ? tet_errors::face_conflict.code : 0);
    EXPECT_EQ(data.warning_code, as_error ? 0 : tet_warnings::face_conflict.code);
    EXPECT_THAT(data.conflicting_faces, ElementsAre(7));
  }
}

TEST(HardEntities, ThoseOutsideTheDomainAreListedByTheirInputIdsAndNotCounted) {
  tet_job job = cube_job(2, 2);
  const node_id a = job.add_point({3, 0, 0}), b = job.add_point({3, 1, 0}), c = job.add_point({3, 0, 1});
  job.triangles.push_back({a, b, c});
  // Edge 0 joins a corner to the centre node and is inside, edge 1 has no length, and edge 2 lies
  // outside. Only the last is listed as discarded.
  job.edges = {{0, block_node(2, 1, 1, 1)}, {c, c}, {a, b}};

  const tet_step_data data = meshed(job.record(), strict);
  EXPECT_TRUE(holds_mesh(data, 8));
  EXPECT_EQ(data.warning_code, tet_warnings::nodes_outside.code);
  EXPECT_THAT(data.error_msg, HasSubstr("outside the domain"));
  EXPECT_THAT(data.discarded_nodes, ElementsAre(a, b, c));
  EXPECT_THAT(data.discarded_edges, ElementsAre(2));
  EXPECT_THAT(data.missing_faces, ElementsAre(48));
  EXPECT_EQ(data.hard_nodes_total, 27U);
  // The 48 surface triangles have 48 · 3 / 2 = 72 edges, and the edge to the centre adds one. The
  // 27 nodes are those of the 3 × 3 × 3 grid, without a, b and c.
  EXPECT_EQ(data.hard_edges_total, 72U + 1);
  EXPECT_EQ(data.hard_faces_total, 48U);
}

}  // namespace
}  // namespace quor::brickwork
