/*
 * Exercises the insertion of nodes into a tetrahedral mesh and the walk that finds where a point
 * lies. Whole triangulations are checked against an independent Delaunay test, by node counts and
 * by volume, and bad input against its error code. The fixture then crowds a small block with
 * nodes under different guards, to show that each one keeps its edge, face or tetrahedra and that
 * nothing survives by chance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/diagnostics.hpp"
#include "kernel/initial_triangulation.hpp"
#include "kernel/node_moves.hpp"
#include "mesh/walks.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

// The generator starts afresh in each call, so equal arguments give equal points.
std::vector<vec3> random_points(unsigned count, double low, double high) {
  mersenne_twister random;
  std::vector<vec3> points;
  while (points.size() < count) points.push_back(jitter_point({}, low, high, random));
  return points;
}

std::vector<vec3> points_on_a_sphere(unsigned count) {
  std::vector<vec3> points = random_points(count, -1, 1);
  for (vec3& p : points) p /= norm(p);
  return points;
}

// Returns void because ASSERT_TRUE can stand only in such a function; a failure leaves this
// helper, not the test that called it.
void triangulate(delaunay_mgr& kernel, point_span points, const run_context& context, const enclosure& options = {}) {
  ASSERT_TRUE(kernel.load_nodes(points));
  triangulate_nodes(kernel, all_ids(count_of(points)), options, context);
}

/// By the determinant of the lifted corners, which shares nothing with the kernel's own test.
bool is_well_inside_circumsphere(point_span points, const tet& t, const vec3& p) {
  const vec3 a = points[t[0]] - p, b = points[t[1]] - p, c = points[t[2]] - p, d = points[t[3]] - p;
  const std::array terms{squared_norm(a) * det3(b, c, d), -squared_norm(b) * det3(a, c, d),
                         squared_norm(c) * det3(a, b, d), -squared_norm(d) * det3(a, b, c)};
  double sum = 0, magnitude = 0;
  for (double term : terms) sum += term, magnitude += std::abs(term);
  // The bound scales with the terms, so that rounding on points that share a sphere, such as the
  // corners of a block's cell, does not count. When p is a corner of t, every term is zero and the
  // result is false.
  return sum < -1e-9 * magnitude;
}

TEST(Insertion, GivesADelaunayMeshOfTheEnclosingCube) {
  constexpr std::size_t cube_corners = 8, nodes_per_helper = 100;
  for (const auto& points : {random_points(300, 0, 1), make_block(shape::H8, 5).points, points_on_a_sphere(200)}) {
    delaunay_mgr kernel;
    const root_context context;
    triangulate(kernel, points, context, {.helper_nodes = true});

    // With 300 points this is 300 + 8 + 3 = 311: the points, the corners of the cube and one
    // helper for each full hundred.
    EXPECT_EQ(kernel.count_used_nodes(), points.size() + cube_corners + points.size() / nodes_per_helper);
    unsigned violations = 0;
    for (element_id t = 0; t < kernel.element_count(); ++t) {
      if (!kernel.is_live(t)) continue;
      kernel.set_tag(t, 0);
      for (const vec3& p : points) violations += is_well_inside_circumsphere(kernel.points(), kernel.element(t), p);
    }
    EXPECT_EQ(violations, 0U);
    EXPECT_TRUE(is_valid_mesh(kernel, {.volume = std::pow(kernel.box.largest_extent(), 3)}));
  }
}

TEST(Insertion, HandsOnANodeThatLiesOnAnother) {
  std::vector<vec3> points = random_points(20, 0, 1);
  points.push_back(points[3]);
  delaunay_mgr kernel;
  const root_context context;
  triangulate(kernel, points, context);

  EXPECT_FALSE(context.stopped());
  // The shuffled order decides which of the twins goes in first, so either may be attached, but
  // not both; the other must be flagged as hard work.
  EXPECT_NE(kernel.is_attached(3), kernel.is_attached(20));
  EXPECT_EQ(kernel.hard_work.node_bits().flagged_ids(), id_list{kernel.is_attached(3) ? 20U : 3U});
}

TEST(Insertion, RefusesNodesThatNoCubeCanEnclose) {
  // With height 0 all four points lie in one plane; the other two heights are not finite. Each
  // must be refused before an element is made.
  const std::pair<double, const error&> heights_and_refusals[] = {
      {0, tet_errors::aligned_nodes},
      {std::numeric_limits<double>::quiet_NaN(), tet_errors::illegal_coordinates},
      {std::numeric_limits<double>::infinity(), tet_errors::illegal_coordinates}};
  for (const auto& [height, refusal] : heights_and_refusals) {
    delaunay_mgr kernel;
    const root_context context;
    triangulate(kernel, std::vector<vec3>{{0, 0, 0}, {1, 0, 0}, {1, 1, height}, {0, 1, 0}}, context);
    EXPECT_EQ(context.status().error_code, refusal.code);
    EXPECT_EQ(kernel.element_count(), 0U);
  }
}

/// Two tetrahedra, the second on the slanted face of the first and reaching under its base. From the first, a point
/// under the base lies beyond the base (face 0, on the boundary) and beyond the slanted face (face 1).
TEST(PointLocation, PassesOverTheFaceAfterABoundaryExit) {
  const vec3 apex{0, 0, 1}, origin{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, below{1, 1, -0.5};
  delaunay_mgr kernel;
  load_mesh(kernel, {{apex, origin, x, y, below}, {tet_record(0, 1, 2, 3), tet_record(3, 2, 0, 4)}});
  // This is (0.8, 0.8, -0.25). Its weights of 0.7, 0.1, 0.1 and 0.1 are positive and add up to 1,
  // so it lies strictly inside the second tetrahedron.
  const vec3 p = 0.7 * below + 0.1 * (x + y + apex);
  constexpr unsigned base = 0;

  mersenne_twister random;
  unsigned found = 0, lost = 0;
  for (unsigned trial = 0; trial < 16; ++trial) {
    // The walk leaves through the slanted face only when it is tried first; otherwise the base is the exit face.
    const bool slanted_first = mersenne_twister(random).next() % 4 == base;
    // The prediction drew on a copy, so the walk still gets that same number as its first draw.
    const auto holder = kernel.locator.locate_point(p, random, {.start = 0});
    EXPECT_EQ(holder, slanted_first ? std::optional<element_id>(1) : std::nullopt);
    (holder ? found : lost) += 1;
  }
  // Both outcomes must turn up in the 16 trials, or the loop would have tested only one way out.
  EXPECT_GT(found, 0U);
  EXPECT_GT(lost, 0U);
}

/// A block of tetrahedra that is about to take so many nodes that whatever is not guarded goes.
struct CrowdedBlock : testing::Test {
  CrowdedBlock() {
    load_mesh(kernel, make_block(shape::T4, 3, 0.1));
    kernel.rebuild_point_locator();
  }

  void crowd(cavity_guard guard) {
    // Taken before any node goes in, because it is what the crowded mesh must still fulfil.
    const mesh_promise before = promise_of(kernel);
    id_list nodes, rejected;
    for (const vec3& p : random_points(crowd_size, 0.05, 2.95)) nodes.push_back(kernel.add_node(p, 1));
    kernel.cavity_mode = guard;
    kernel.insert_nodes_shuffled(nodes, rejected, root_context());
    EXPECT_LT(rejected.size(), crowd_size / 10);
    // Rejected nodes keep their ids but are not used, hence the difference.
    EXPECT_EQ(kernel.count_used_nodes(), kernel.node_count() - rejected.size());
    EXPECT_TRUE(is_valid_mesh(kernel, before));
  }

  bool has_face(const triangle& t) const {
    return std::ranges::any_of(inside_elements(kernel), [&](const element& e) {
      return has_node(e, t[0]) && has_node(e, t[1]) && has_node(e, t[2]);
    });
  }

  static constexpr std::size_t crowd_size = 400;
  static constexpr edge diagonal{block_node(3, 1, 1, 1), block_node(3, 2, 2, 2)};
  static constexpr triangle fin{diagonal[0], diagonal[1], block_node(3, 2, 1, 1)};
  delaunay_mgr kernel;
};

TEST_F(CrowdedBlock, LosesWhatIsNotGuarded) {
  ASSERT_TRUE(has_face(fin));
  // The triangle is registered here too, but no guard is set: the loss of its edge shows that the
  // crowd is dense enough for the tests below to mean something.
  kernel.hard_input.add_hard_face(fin);
  crowd(cavity_guard::none);
  EXPECT_FALSE(find_element_with_edge(kernel, diagonal));
}

TEST_F(CrowdedBlock, KeepsAHardTriangle) {
  kernel.hard_input.add_hard_face(fin);
  crowd(cavity_guard::hard_faces);
  EXPECT_TRUE(has_face(fin));
}

TEST_F(CrowdedBlock, KeepsAHardEdge) {
  kernel.hard_input.add_hard_edge(diagonal);
  crowd(cavity_guard::hard_faces_and_edges);
  EXPECT_TRUE(find_element_with_edge(kernel, diagonal));
}

TEST_F(CrowdedBlock, KeepsFrozenTetrahedra) {
  id_list shell;
  edge_shell(kernel, diagonal, shell);
  bit_vector frozen;
  for (element_id t : shell) frozen.set(t);
  const std::vector<tet> before = kernel.elements();
  // The kernel gets a pointer, so the bits must outlive the insertions.
  kernel.frozen_tets = &frozen;
  crowd(cavity_guard::none);
  for (element_id t : shell) EXPECT_TRUE(kernel.is_live(t) && kernel.element(t) == before[t]);
}

TEST_F(CrowdedBlock, ARefusalChangesNothing) {
  kernel.hard_input.add_hard_face(fin);
  kernel.cavity_mode = cavity_guard::hard_faces;
  const std::vector<tet> before = kernel.elements();
  const vec3 on_fin = (kernel.point(fin[0]) + kernel.point(fin[1]) + kernel.point(fin[2])) / 3;
  // One point would split the guarded triangle, one repeats a node and one lies outside the block.
  // The list holds copies, so p does not depend on the kernel's storage while add_node adds to it.
  for (const vec3& p : {on_fin, vec3{kernel.point(fin[0])}, vec3{4, 1, 1}}) {
    EXPECT_FALSE(kernel.insert_node(kernel.add_node(p, 1)));
    EXPECT_EQ(kernel.elements(), before);
  }
}

}  // namespace
}  // namespace quor::brickwork
