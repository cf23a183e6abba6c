/*
 * Tests two layers of node placement. analytic_centre takes bare points and triangles and seeks a
 * central point between them, which a regular tetrahedron makes easy to check. star_mover works on
 * a mesh: star_centre chooses the node, move_if_better tries a place for it, and
 * relocate_free_nodes does this for a list and counts the moves.
 */
#include "optim/star_mover.hpp"

#include <gtest/gtest.h>

#include "core/id_lists.hpp"
#include "geometry/solids.hpp"
#include "mesh/qualities.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

struct regular_cage {
  std::vector<vec3> points = regular_solids().front().points;
  static_vector<triangle, 6> faces = faces_of(tet{0, 1, 2, 3});
  // Members are initialised in this order, so the points must come before their centroid.
  vec3 centre = centroid(points);
  analytic_centre descent{1e-4};

  centred_point from(const vec3& start) { return descent.optimise_node_position(points, faces, start); }
  double clearance(const vec3& p) const {
    // Starts above any clearance inside the cage, whose largest is the inradius, sqrt(6) / 12 or
    // about 0.204.
    double least = 1;
    for (const triangle& t : faces)
      least = std::min(least, dot(normalised(triangle_normal(points, t)), p - points[t[0]]));
    return least;
  }
};

TEST(AnalyticCentre, APointInsideNeverLosesClearanceAndNearsTheCentre) {
  regular_cage cage;
  EXPECT_LT(distance(cage.from(cage.centre).position, cage.centre), 1e-9);
  // The square of the inradius: 6 / 144 = 1 / 24.
  EXPECT_NEAR(cage.from(cage.centre).smallest, 1.0 / 24, 1e-12);

  scatter random;
  for (unsigned i = 0; i < 20; ++i) {
    // Exactly 0.2 from the centre, just less than the inradius, so each start is inside whatever
    // its direction.
    const vec3 start = cage.centre + 0.2 * normalised(random.point());
    const centred_point found = cage.from(start);
    EXPECT_TRUE(found.inside());
    EXPECT_GT(cage.clearance(found.position), cage.clearance(start));
    EXPECT_LT(distance(found.position, cage.centre), 0.02);
  }
}

TEST(AnalyticCentre, APointOutsideIsBroughtIn) {
  regular_cage cage;
  // Below the base, which lies at z = 0.
  const centred_point found = cage.from({0.45, 0.3, -0.5});
  EXPECT_TRUE(found.inside());
  EXPECT_LT(distance(found.position, cage.centre), 0.02);
}

TEST(AnalyticCentre, NothingIsInsideNoTrianglesOrADegenerateOne) {
  regular_cage cage;
  // A triangle without area has no inner side, so no point can count as inside.
  cage.faces.push_back({0, 1, 1});
  EXPECT_FALSE(cage.from(cage.centre).inside());
  cage.faces.clear();
  EXPECT_FALSE(cage.from(cage.centre).inside());
  EXPECT_EQ(cage.from(cage.centre).position, cage.centre);
}

TEST(StarMover, MovesOnlyAFreeNodeAndOnlyForTheBetter) {
  constexpr node_id inner = block_node(2, 1, 1, 1);
  plain_mesh block = make_block(shape::T4, 2);
  block.points[inner] += {0.4, -0.3, 0.1};
  tet_mesh mesh;
  load_mesh(mesh, block);
  const id_list tets = all_ids(mesh.element_count());
  const double before = mesh.min_stored_quality(tets);
  // No element uses this node. It joins the list with the boundary nodes to show that only the
  // inner node is moved, hence the count of 1 below.
  mesh.add_node({1, 1, 0.5}, 1);
  const id_list nodes = all_ids(mesh.node_count());
  const root_context context;
  star_mover mover(mesh);

  bit_vector frozen;
  frozen.set(inner);
  EXPECT_EQ(mover.relocate_free_nodes(context, nodes, &frozen), 0U);
  mover.star_centre(inner);
  // This place is further from the middle than the present one, 0.61 against 0.51. The next lies
  // outside the block and is refused even with 0 as the second argument.
  EXPECT_FALSE(mover.move_if_better({1.45, 0.6, 1.1}, 1));
  EXPECT_FALSE(mover.move_if_better({3, 1, 1}, 0));
  EXPECT_EQ(mesh.point(inner), block.points[inner]);

  EXPECT_EQ(mover.relocate_free_nodes(context, nodes), 1U);
  EXPECT_LT(distance(mesh.point(inner), {1, 1, 1}), 0.1);
  const double stored = mesh.min_stored_quality(tets);
  EXPECT_GT(stored, 1.5 * before);
  // Exact, so the mover must have stored the qualities of the tetrahedra at their final points.
  EXPECT_EQ(stored, min_quality(mesh, tets));
  EXPECT_TRUE(is_valid_mesh(mesh, {.volume = 8}));
}

}  // namespace
}  // namespace quor::brickwork
