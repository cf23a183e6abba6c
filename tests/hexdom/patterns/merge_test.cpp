/*
 * Checks the patterns that merge a small group of elements into fewer ones, on groups built by
 * hand on the nodes of a unit cube. A table pairs each group with its expected result, and the
 * parameterised tests put every pair on a bench that scores, plans or applies the pattern. Lost
 * edges, new quadrangles and gains are worked out here from the two element lists and compared
 * with what the optimiser reports. Two plain tests at the end look at single plans: the order of
 * the removed elements, and a pair of wedges that must be refused.
 */
#include <set>

#include "hexdom/patterns/pattern_fixtures.hpp"

namespace quor::brickwork {
namespace {

/// A group of elements, and what a pattern is to make of it.
struct merge_case {
  pattern code;
  std::vector<element> parts, merged;
};

/// The unit cube; its centre; two nodes on its axis; one over its top; the centre of the wedge on nodes 0, 1, 2.
const std::vector<vec3> nodes{{0, 0, 0},       {1, 0, 0},       {1, 1, 0},      {0, 1, 0},       {0, 0, 1},
                              {1, 0, 1},       {1, 1, 1},       {0, 1, 1},      {0.5, 0.5, 0.5}, {0.5, 0.5, 0.3},
                              {0.5, 0.5, 0.7}, {0.5, 0.5, 1.6}, {0.7, 0.3, 0.5}};
// Positions in the table above, so a node inserted before its end would shift them. The wedge is
// the half of the cube beside the plane through 0-2 and 4-6.
constexpr node_id centre = 8, low = 9, high = 10, peak = 11, wedge_centre = 12;
constexpr element cube{0, 1, 2, 3, 4, 5, 6, 7}, wedge = wedge_record(0, 1, 2, 4, 5, 6);

element tet_on(node_id a, node_id b, node_id c, node_id d) { return positive_tet(nodes, a, b, c, d); }

// A face that holds the apex would give a flat cone and is left out. The centre of the cube gives
// six pyramids and corner 7 three; node 1 of the wedge gives a tetrahedron on 4, 5, 6 and a
// pyramid on 0, 2, 6, 4.
std::vector<element> cones_in(const element& e, node_id apex) {
  std::vector<element> cones;
  for (const face& f : faces_of(e))
    if (!has_node(f, apex)) cones.push_back(cone(f, apex));
  return cones;
}

// Four wedges stand round the axis from low to the summit, one per side of the cube; for k = 3 the
// modulo closes the ring with 3, 0 and 7, 4. With high as summit a pyramid must fill the hollow
// under the top. With peak, the slanting triangles of the wedges become the sides of the cap.
std::vector<element> wedges_on_pyramid(node_id summit) {
  std::vector<element> parts{pyramid_record(0, 1, 2, 3, low)};
  for (node_id k = 0; k < 4; ++k) parts.push_back(wedge_record(k, (k + 1) % 4, low, k + 4, (k + 1) % 4 + 4, summit));
  if (summit == high) parts.push_back(pyramid_record(4, 7, 6, 5, high));
  return parts;
}

std::vector<merge_case> merge_cases() {
  // These two fill a third of the cube each, and the two tetrahedra on 1-7 a sixth each. The two
  // cases of wedge_of_tets cut the quadrangles along opposite diagonals: 0-6, 1-6 and 0-5, then
  // 2-4, 2-5 and 1-4.
  const element floor = pyramid_record(0, 1, 2, 3, 7), ceiling = pyramid_record(4, 7, 6, 5, 1);
  return {
      {pattern::pyramid_of_tets,
       {tet_on(0, 1, 2, centre), tet_on(0, 2, 3, centre)},
       {pyramid_record(0, 1, 2, 3, centre)}},
      {pattern::wedge_of_pyramid_and_tet, cones_in(wedge, 1), {wedge}},
      {pattern::wedge_of_tets, {tet_on(0, 1, 2, 6), tet_on(0, 1, 5, 6), tet_on(0, 4, 5, 6)}, {wedge}},
      {pattern::wedge_of_tets, {tet_on(0, 1, 2, 4), tet_on(1, 2, 4, 5), tet_on(2, 4, 5, 6)}, {wedge}},
      {pattern::hex_of_wedges, hex_as_wedges(cube), {cube}},
      {pattern::hex_of_tets,
       {tet_on(0, 2, 5, 7), tet_on(1, 0, 2, 5), tet_on(3, 0, 2, 7), tet_on(4, 0, 5, 7), tet_on(6, 2, 5, 7)},
       {cube}},
      {pattern::hex_of_pyramids, cones_in(cube, 7), {cube}},
      {pattern::hex_of_pyramids_and_tets, {floor, ceiling, tet_on(0, 1, 7, 4), tet_on(1, 2, 7, 6)}, {cube}},
      {pattern::wedge_around_node, cones_in(wedge, wedge_centre), {wedge}},
      {pattern::hex_around_node, cones_in(cube, centre), {cube}},
      {pattern::capped_hex_around_node, wedges_on_pyramid(peak), {cube, pyramid_record(4, 5, 6, 7, peak)}},
      {pattern::hex_around_edge, wedges_on_pyramid(high), {cube}},
  };
}

std::set<edge> edge_set_of(std::span<const element> elements) {
  // Neighbours may list a shared edge in either direction. The smaller of an edge and its reverse
  // stands for both, so the set holds it once.
  std::set<edge> edges;
  for (const element& e : elements)
    for (const edge& side : edges_of(e)) edges.insert(std::min(side, reversed(side)));
  return edges;
}

std::set<edge> edges_lost_in(const merge_case& merge) {
  std::set<edge> lost = edge_set_of(merge.parts);
  for (const edge& kept : edge_set_of(merge.merged)) lost.erase(kept);
  return lost;
}

/// The parts, and after them an element of its own on each of their outer faces.
plain_mesh surrounded(const merge_case& merge) {
  plain_mesh mesh{nodes, merge.parts};
  for (const face& f : outer_faces_of(merge.parts)) {
    // Faces turn counter-clockwise seen from inside, so this product points into the group and
    // subtracting it moves the new apex outwards. Seen from there the face turns the other way,
    // hence the reversal in the cone.
    const vec3 inward = cross(nodes[f[1]] - nodes[f[0]], nodes[f[2]] - nodes[f[0]]);
    // The count is the id of the point appended on the next line, so the two lines cannot change
    // places.
    mesh.elements.push_back(cone(reversed(f), count_of(mesh.points)));
    mesh.points.push_back(centroid(nodes, nodes_of(f)) - 0.2 * inward);
  }
  return mesh;
}

class Merge : public testing::TestWithParam<merge_case> {
protected:
  const merge_case& merge = GetParam();
  const plain_mesh parts{nodes, merge.parts};
  mersenne_twister random;
};

TEST_P(Merge, FiresHoweverTheElementsAreNumbered) {
  for (unsigned round = 0; round < 40; ++round) {
    plain_mesh given = renumbered(parts, random);
    random.shuffle(std::span(given.elements));
    pattern_bench bench(given);
    // Where two triangles of the parts are to become a quadrangle, the quadrangle is promised and
    // hard from the start, though the parts do not have it yet.
    bench.promise.boundary = outer_faces_of(merge.merged);
    bench.mesh.hard_input.add_hard_faces(*bench.promise.boundary);
    bench.settings.conformal = round % 2 == 0;
    // For a pattern that removes nodes, those that only transform elements are switched off, so
    // that none of them can take the parts first.
    bench.settings.transform_elements = !removes_nodes(merge.code);
    EXPECT_GT(bench.best_of(merge.code, asking::near_change).first, 1);

    ASSERT_EQ(bench.run().count(merge.code), 1U);
    ASSERT_EQ(bench.counts(), count_element_kinds(merge.merged));
    ASSERT_TRUE(bench.is_sound());
  }
}

TEST_P(Merge, KnowsTheEdgesThatItLosesAndWhatLiesBeyondEachNewQuadrangle) {
  const auto outer_before = outer_faces_of(merge.parts);
  // Quadrangles that replace two outer triangles: one for the pyramid of two tetrahedra, three for
  // a wedge of tetrahedra, six for a cube of tetrahedra, none for the merges around a node or an
  // edge.
  const auto new_quads = std::ranges::count_if(outer_faces_of(merge.merged), [&](const face& f) {
    return std::ranges::find(outer_before, f) == outer_before.end();
  });
  for (unsigned round = 0; round < 40; ++round) {
    pattern_bench bench(renumbered(surrounded(merge), random));
    bench.exclude_from(count_of(merge.parts));
    bench.settings.conformal = false;
    const auto [gain, candidate] = bench.best_of(merge.code);
    ASSERT_GT(gain, 0);
    const pattern_plan plan = plan_pattern(bench.mesh, candidate).value();

    std::set<edge> lost;
    for (const edge& e : plan.lost_edges) lost.insert(std::min(e, reversed(e)));
    ASSERT_EQ(lost, edges_lost_in(merge));
    ASSERT_EQ(plan.joined.size(), new_quads);
    for (const quad_seam& seam : plan.joined) {
      ASSERT_NE(seam.first, seam.second);
      // Beyond each half of a new quadrangle stands one surrounding tetrahedron, which has just
      // the three nodes of that half.
      for (element_id e : {seam.first, seam.second})
        ASSERT_TRUE(e >= merge.parts.size() && std::ranges::count_if(seam.quad, [&](node_id n) {
                                                 return has_node(bench.mesh.element(e), n);
                                               }) == 3);
    }

    bench.settings.conformal = true;
    // In a conformal mesh a quadrangle may not face two triangles, so a merge that makes one gains
    // nothing here; the others keep their gain.
    ASSERT_EQ(bench.gain_of(merge.code), new_quads == 0 ? gain : 0);
  }
}

TEST_P(Merge, GainsByQualityNewQuadranglesAndTheFitOfTheLostEdges) {
  constexpr double size = 3;
  pattern_bench bench(parts, {.size = size, .hard_boundary = false});
  const double ratio = min_quality(nodes, merge.merged) / bench.worst_quality();
  const auto outer = [](const auto& elements) { return static_cast<int>(outer_faces_of(elements).size()); };
  // Each new quadrangle doubles the gain. Two tetrahedra have six outer faces and their pyramid
  // five, a factor of 2; five tetrahedra have twelve and their cube six, a factor of 64.
  const double faces = std::pow(2, outer(merge.parts) - outer(merge.merged));
  double fit = 1;
  // The shortest lost edge decides. For the diagonal 0-2 the fit is 1.414 / 3 = 0.471, and
  // dividing by its power of 0.4 raises the gain by a factor of about 1.35.
  for (const edge& e : edges_lost_in(merge)) fit = std::min(fit, distance(nodes[e[0]], nodes[e[1]]) / size);

  EXPECT_NEAR(bench.gain_of(merge.code), faces * std::pow(ratio, 0.6) / std::pow(fit, 0.4), 1e-9);
  std::ranges::fill(bench.mesh.sizes(), 0);
  EXPECT_EQ(bench.gain_of(merge.code), 0);
  // With the whole weight on shape the fit drops out, so the sizes, still zero, no longer cancel
  // the gain.
  bench.opt.params.shape_exponent = 1;
  EXPECT_NEAR(bench.gain_of(merge.code), faces * ratio, 1e-9);
  bench.settings.min_quality = 1.001 * min_quality(nodes, merge.merged);
  EXPECT_EQ(bench.gain_of(merge.code), 0);
}

TEST_P(Merge, SparesHardEdgesWallsOtherSubdomainsAndExcludedElements) {
  const auto gain_after = [&](auto protect) {
    pattern_bench bench(parts);
    protect(bench);
    return bench.gain_of(merge.code);
  };
  for (const edge& e : edges_lost_in(merge))
    EXPECT_EQ(gain_after([&](auto& bench) { bench.mesh.hard_input.add_hard_edge(e); }), 0);
  for (element_id e = 0; e < merge.parts.size(); ++e) {
    EXPECT_EQ(gain_after([&](auto& bench) { bench.mesh.set_tag(e, 1); }), 0);
    EXPECT_EQ(gain_after([&](auto& bench) { bench.opt.excluded_elements.set(e); }), 0);
    for (const face& f : faces_of(merge.parts[e])) {
      // A face found on one part is on the outside and survives; one found on two lies between
      // them and would vanish.
      if (std::ranges::count_if(merge.parts, [&](const element& part) { return has_face(part, f); }) < 2) continue;
      const auto build_wall = [&](auto& bench) {
        // Inside a hard surface, the sides of a quadrangular wall no longer protect it.
        if (!is_triangle(f)) bench.mesh.hard_input.add_hard_faces(outer_faces_of(merge.merged));
        bench.mesh.hard_input.add_hard_face(f);
      };
      EXPECT_EQ(gain_after(build_wall), 0);
    }
    for (node_id n : nodes_of(merge.parts[e])) {
      // Protecting a node stops the merge just when the result would lose it, as with low and high
      // in the cube around an edge.
      const bool stays = std::ranges::any_of(merge.merged, [&](const element& kept) { return has_node(kept, n); });
      EXPECT_EQ(gain_after([&](auto& bench) { bench.opt.changed_nodes.set(n); }) > 0, stays);
      EXPECT_EQ(gain_after([&](auto& bench) { bench.mesh.hard_input.add_hard_node(n); }) > 0, stays);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, Merge, testing::ValuesIn(merge_cases()));

// The merged element takes the first removed slot, so the order of the removed ones decides the numbering.
TEST(Patterns, AWedgeAroundANodeRemovesThePyramidsNeighboursInTheOrderOfItsFaces) {
  const plain_mesh parts{nodes, cones_in(wedge, wedge_centre)};
  mersenne_twister random;
  unsigned turned = 0;
  for (unsigned round = 0; round < 20; ++round) {
    pattern_bench bench(renumbered(parts, random));
    for (element_id p = 0; p < bench.mesh.element_count(); ++p) {
      if (!is_pyramid(bench.mesh, p)) continue;
      const optional_plan plan = plan_wedge_around_node(bench.mesh, {p, pattern::wedge_around_node});
      ASSERT_TRUE(plan);
      // The pyramid meets the four other parts across its triangles, slots 0 to 3, and is itself
      // removed last.
      const static_vector<element_id, 6> in_face_order{bench.mesh.neighbour(p, 0), bench.mesh.neighbour(p, 1),
                                                       bench.mesh.neighbour(p, 2), bench.mesh.neighbour(p, 3), p};
      EXPECT_EQ(plan->removed, in_face_order);
      turned += is_pyramid(bench.mesh, bench.mesh.neighbour(p, 0)) ? 1U : 0U;
    }
  }
  EXPECT_GT(turned, 0U) << "no pyramid had another pyramid across its first triangle";
}

TEST(Patterns, WedgesThatCrossAtARightAngleAreNoHexahedron) {
  // The wedges share the square 0, 1, 2, 3, but the ridge 4-5 runs along y and 6-7 along x, so
  // their triangles do not pair up into the sides of a hexahedron.
  plain_mesh crossed{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0, 1}, {0.5, 1, 1}, {0, 0.5, -1}, {1, 0.5, -1}},
                     {wedge_record(0, 4, 1, 3, 5, 2), wedge_record(0, 6, 3, 1, 7, 2)}};
  mersenne_twister random;
  for (unsigned round = 0; round < 20; ++round) {
    pattern_bench bench(renumbered(crossed, random));
    ASSERT_TRUE(bench.is_sound());
    // Renumbering moves the shared square to another slot of the first wedge, so the slot is
    // looked up in each round.
    const auto side = static_cast<std::uint8_t>(bench.mesh.neighbour_slot(0, 1));
    EXPECT_FALSE(plan_hex_of_wedges(bench.mesh, {0, pattern::hex_of_wedges, side}));
  }
}

}  // namespace
}  // namespace quor::brickwork
