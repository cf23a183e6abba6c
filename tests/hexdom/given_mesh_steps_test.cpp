/*
 * Hands the mesher a finished mesh, with mode = 1, and checks how it is sorted, measured, improved
 * or refused. The meshes are blocks of one shape from make_block, or the two-coloured mix of
 * chequered_record, whose volumes per colour show whether subdomains survive. Settings that forbid
 * one kind of change at a time show what the others do to nodes and elements. The later tests
 * spoil the input or the heap, and expect the caller to get back the elements that he gave, or at
 * least a valid mesh of the same volume.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/diagnostics.hpp"
#include "geometry/primitives.hpp"
#include "gridkit/conversions.hpp"
#include "support/failing_heap.hpp"
#include "support/records.hpp"

namespace quor::brickwork {
namespace {

using data_type = mesher::data_type;
using testing::HasSubstr;

/// Of the cells of a chequered record below x = 1, and of the others.
constexpr unsigned low_x_colour = 4, high_x_colour = 1;

/// A block whose every other cell is six pyramids, with one colour on each side of the plane x = 1.
data_type chequered_record(unsigned n, double shake) {
  const plain_mesh hexes = make_block(shape::H8, n, shake);
  plain_mesh mixed{hexes.points, {}};
  dense1D<unsigned> colors;
  for (element_id cell = 0; cell < hexes.elements.size(); ++cell) {
    const element& hex = hexes.elements[cell];
    if (cell % 2 == 0) {
      // The pyramids already name their apex by the number of points so far, so the centroid must
      // be the very next point added.
      append(mixed.elements, hex_as_pyramids(hex, count_of(mixed.points)));
      mixed.points.push_back(centroid(hexes.points, nodes_of(hex)));
    } else {
      mixed.elements.push_back(hex);
    }
    // Growing the array gives the colour to the elements just added and leaves the earlier ones
    // alone, whether the cell became one element or six. With n = 2 both remainders agree: the
    // split cells are then just those of low_x_colour.
    colors.resize(mixed.elements.size(), cell % n == 0 ? low_x_colour : high_x_colour);
  }
  data_type data = mesh_record(mixed);
  data.colors = colors;
  return data;
}

double volume_of_color(const data_type& data, unsigned color) {
  std::vector<element> part;
  for (element_id e = 0; e < data.connectM.cols(); ++e)
    if (data.colors[e] == color) part.push_back(gridkit::record_at<element>(data.connectM, e));
  // Faces between two elements of the colour drop out, so the volume comes from the surface of the
  // subdomain and does not depend on how its inside is cut up.
  return enclosed_volume(gridkit::to_points(data.pos), outer_faces_of(part));
}

/// A tetrahedron around the block, over nodes of its own, with a size that grows along x.
void add_background(data_type& data) {
  const node_id first = data.pos.cols();
  // Brings the sizes level with the nodes first, so that each one added below belongs to the node
  // added with it. The corners get 0.9, 0.9, 2.9 and 0.9, and interpolating between them gives 1 +
  // 0.1 * x anywhere inside.
  data.metrics.resize(first);
  for (const vec3& p : {vec3{-1, -1, -1}, vec3{-1, 19, -1}, vec3{19, -1, -1}, vec3{-1, -1, 19}}) {
    data.pos.push_back({p.x, p.y, p.z});
    data.metrics.push_back(1 + 0.1 * p.x);
  }
  data.background_mesh = {{first, first + 1, first + 2, first + 3}};
}

TEST(GivenMesh, AtLevelZeroIsOnlySortedIntoBlocksAndMeasured) {
  data_type data = chequered_record(2, 0);
  data.pos.push_back({9, 9, 9});
  const data_type given = data;
  mesher({.mode = 1, .compute_edge_qualities = true, .optim_level = 0}).run(data);

  ASSERT_TRUE(is_valid_result(data, {.volume = 8}));
  // The expected order has the greatest shape value first, and being stable it keeps the given
  // order within a shape.
  std::vector<element> sorted = gridkit::to_records<element>(given.connectM);
  std::ranges::stable_sort(sorted, std::greater(), [](const element& e) { return shape_of(e); });
  EXPECT_EQ(gridkit::to_records<element>(data.connectM), sorted);
  EXPECT_EQ(data.pos, given.pos);
  EXPECT_EQ(data.used_nodes_count, data.nodes_count - 1);
  EXPECT_NEAR(volume_of_color(data, low_x_colour), 4, 1e-12);
  // One more than the highest colour, 4, though only two colours are in use.
  EXPECT_EQ(data.subdomains_count, 5u);
  EXPECT_NEAR(data.volume_hexes, 4, 1e-12);
  EXPECT_NEAR(data.volume_pyramids, 4, 1e-12);
  EXPECT_EQ(data.Qmin_in, data.Qmin);
  EXPECT_EQ(data.histo_QS.total_hits(), 28u);
  // A block of 2 has 3 * 3 * 3 * 2 = 54 edges, and the centre of each of the 4 split cells adds 8,
  // one to each corner. The 28 elements above are 4 hexahedra and 4 * 6 pyramids.
  EXPECT_EQ(data.histo_QH.total_hits(), 54u + 4 * 8);
  EXPECT_GT(data.speed, 0);

  EXPECT_EQ(data.connectB.cols(), 24u + 4) << "the outer faces, and those between the colours once";
  EXPECT_EQ(data.hard_faces_total, 28u);
  // Turns one wall of the complete list the other way round. The next run must leave even that as
  // it stands.
  std::ranges::reverse(data.connectB.col(0));
  const data_type listed = data;
  mesher({.mode = 1}).run(data);
  EXPECT_EQ(data.connectB, listed.connectB) << "a complete list is left alone";
}

TEST(GivenMesh, ImprovesWithinItsWallsAndLeavesSharedArraysAlone) {
  for (shape kind : {shape::T4, shape::P5, shape::W6, shape::H8}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const plain_mesh block = make_block(kind, 4, 0.2);
    const data_type given = mesh_record(block);
    data_type data;
    data.shallow_copy(given);
    mesher({.mode = 1}).run(data);

    EXPECT_TRUE(is_valid_result(data, {.volume = 64, .boundary = outer_faces_of(block.elements)}));
    if (kind == shape::T4)  // They are traded for fewer and nobler elements, at some cost in shape.
      EXPECT_LT(data.tets_count, block.elements.size() * 3 / 4);
    else
      EXPECT_GT(data.Qmin, data.Qmin_in);
    EXPECT_EQ(given.pos, mesh_record(block).pos);
    EXPECT_EQ(given.connectM, mesh_record(block).connectM);
  }
}

TEST(GivenMesh, KeepsItsSubdomains) {
  data_type data = chequered_record(3, 0.2);
  const double given_volume = volume_of_color(data, low_x_colour);
  mesher({.mode = 1}).run(data);
  ASSERT_TRUE(is_valid_result(data, {.volume = 27}));
  EXPECT_NEAR(volume_of_color(data, low_x_colour), given_volume, 1e-9);
}

TEST(GivenMesh, MovesNoNodeCloseToASoftNodeWhereverItLies) {
  for (double offset : {-0.5, 10.0}) {
    SCOPED_TRACE(offset);
    plain_mesh block = make_block(shape::H8, 2, 0);
    // Of 3 * 3 * 3 = 27 nodes the middle one is 27 / 2 = 13. The index has to be taken before the
    // extra point is added, and the centre after the shift but before the node is pushed 0.3
    // aside.
    const node_id inner = count_of(block.points) / 2;
    for (vec3& p : block.points) p += vec3{offset, offset, offset};
    const vec3 centre = block.points[inner];
    block.points[inner].x += 0.3;
    block.points.push_back(centre);

    // Both runs hold the extra point at the centre and differ only in listing it as soft, so that
    // alone decides whether the node returns to within 0.1 or stays some 0.3 away.
    const auto distance_left = [&](bool soft) {
      data_type data = mesh_record(block);
      data.metrics.resize(data.pos.cols(), 1);
      if (soft) data.soft_nodes = {data.pos.cols() - 1};
      mesher({.mode = 1}).run(data);
      EXPECT_TRUE(is_valid_result(data, {.volume = 8}));
      return distance(gridkit::to_points(data.pos)[inner], centre);
    };
    EXPECT_LT(distance_left(false), 0.1);
    EXPECT_GT(distance_left(true), 0.29);
  }
}

TEST(GivenMesh, IsChangedOnlyInTheWaysThatTheSettingsAllow) {
  const data_type given = mesh_record(make_block(shape::P5, 3, 0.2));
  const auto run = [&](mesher::settings_type settings) {
    data_type data = given;
    settings.mode = 1;
    mesher(settings).run(data);
    EXPECT_TRUE(is_valid_result(data, {.volume = 27}));
    return data;
  };
  EXPECT_LT(run({}).used_nodes_count, given.pos.cols());
  EXPECT_EQ(run({.add_nodes = false, .remove_nodes = false}).used_nodes_count, given.pos.cols());

  const data_type smoothed = run({.add_nodes = false, .remove_nodes = false, .transform_elements = false});
  EXPECT_EQ(smoothed.connectM, given.connectM);
  EXPECT_NE(smoothed.pos, given.pos);
  // Nodes may still be removed here, but that may only take them out of use: the array of
  // positions has to stay as given.
  EXPECT_EQ(run({.smooth_nodes = false, .add_nodes = false}).pos, given.pos);
}

TEST(GivenMesh, GetsNodesForSmallerSizesUpToTheLimit) {
  constexpr unsigned block_nodes = 4 * 4 * 4;
  const auto nodes_used = [](unsigned limit) {
    data_type data = mesh_record(make_block(shape::T4, 3, 0.2));
    data.metrics.resize(block_nodes, 0.3);
    mesher({.mode = 1, .transform_elements = false, .nodes_limit = limit, .optim_weight = 0.1}).run(data);
    EXPECT_TRUE(is_valid_result(data, {.volume = 27}));
    return data.used_nodes_count;
  };
  // Shows that the sizes ask for more than 70 nodes, so that in the next check it is the limit
  // that holds the number down.
  EXPECT_GT(nodes_used(no_id), 70u);
  EXPECT_THAT(nodes_used(70), testing::AllOf(testing::Gt(block_nodes), testing::Le(70u)));
}

TEST(GivenMesh, TakesItsSizesFromTheBackgroundThenTheCallerThenItsEdges) {
  data_type data = mesh_record(make_block(shape::H8, 2));
  data.metrics = {0.25, -1};
  // Copied before the first run, so that the second starts from the caller's sizes and not from
  // those that the first filled in.
  data_type with_background = data;
  mesher({.mode = 1, .optim_level = 0}).run(data);
  EXPECT_EQ(data.metrics[0], 0.25);
  EXPECT_DOUBLE_EQ(data.metrics[1], 1);

  add_background(with_background);
  // Off its place, the inner node is bound to move, and its size must then fit where it ends up
  // and not where it began.
  with_background.pos(0, block_node(2, 1, 1, 1)) = 1.3;
  mesher({.mode = 1}).run(with_background);
  ASSERT_TRUE(is_valid_result(with_background));
  EXPECT_LT(with_background.pos(0, block_node(2, 1, 1, 1)), 1.3);
  // Even node 0, to which the caller gave 0.25, must follow the background. The loop ends with the
  // last node of the block, before those of the background itself.
  for (node_id node = 0; node <= block_node(2, 2, 2, 2); ++node)
    EXPECT_NEAR(with_background.metrics[node], 1 + 0.1 * with_background.pos(0, node), 1e-9) << node;
}

TEST(GivenMesh, AWallThatStaysMissingIsTriedAgainOnlyByASecondRunThatHoldsTheWallPass) {
  const auto attempts = [](unsigned level) {
    data_type data = mesh_record(make_block(shape::W6, 2));
    data.connectB = {{0, 1, 4, 3}};  // Its diagonal is a side of the outer triangles, and so hard.
    unsigned count = 0;
    const auto count_attempt = [](void* counter, unsigned, const char* text) {
      *static_cast<unsigned*>(counter) += std::string_view(text) == "  Wall-quad enforcement.\n";
    };
    mesher({.mode = 1, .optim_level = level, .display_hdl = count_attempt, .pass_thru = &count}).run(data);
    EXPECT_TRUE(is_valid_result(data, {.volume = 8}));
    return count;
  };
  EXPECT_EQ(attempts(2), 5u);
  EXPECT_EQ(attempts(3), 5u + 5);
  EXPECT_EQ(attempts(4), 1u) << "the second run begins after the pass that enforces the walls";
  EXPECT_EQ(attempts(25), 1u);
}

/// The elements with their colours, in an order of their own.
auto coloured_elements(const data_type& data) {
  // Sorted pairs compare equal whatever the order of the elements, but not if a colour went to
  // another element.
  std::vector<std::pair<element, unsigned>> all;
  for (element_id e = 0; e < data.connectM.cols(); ++e)
    all.emplace_back(gridkit::record_at<element>(data.connectM, e), data.colors[e]);
  std::ranges::sort(all);
  return all;
}

TEST(GivenMesh, ThatIsRefusedStaysWithTheCallerInItsColours) {
  const struct {
    void (*spoil)(data_type&);
    const error& expected;
  } cases[] = {
      {[](data_type& d) { std::ranges::for_each(d.pos.as_vector(), [](double& x) { x = -x; }); },
       errors::given_mesh_not_valid},
      {[](data_type& d) { d.pos(1, 13) = NAN; }, errors::given_mesh_not_valid},
      {[](data_type& d) { d.colors[3] = outside_tag; }, errors::given_mesh_not_valid},
      {[](data_type& d) { d.colors[3] = freed_tag; }, errors::given_mesh_not_valid},
      {[](data_type& d) { std::ranges::copy(d.connectM.col(0), d.connectM.col(1).begin()); },
       errors::given_mesh_not_conformal},
      {[](data_type& d) {  // Six tetrahedra take the place of the first six pyramids, and meet quadrangles.
         const std::vector<element> tets = hex_as_tets(make_block(shape::H8, 2).elements[0]);
         for (unsigned e = 0; e < 6; ++e) std::ranges::copy(tets[e], d.connectM.col(e).begin());
       },
       errors::given_mesh_not_conformal},
      {[](data_type& d) {
         add_background(d);
         std::swap(d.background_mesh(0, 0), d.background_mesh(1, 0));
       },
       errors::bad_background_mesh},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    data_type data = chequered_record(2, 0);
    c.spoil(data);
    // Taken after the spoiling, since a refused mesh must come back as it was handed over, with
    // its doubled elements and reserved colours.
    const auto given = coloured_elements(data);
    mesher({.mode = 1}).run(data);
    EXPECT_EQ(data.error_code, c.expected.code);
    EXPECT_THAT(data.error_msg, HasSubstr("line = " + std::to_string(c.expected.line)));
    EXPECT_EQ(coloured_elements(data), given);
  }
}

/// The elements, turned inside out where they are not positive.
plain_mesh positive_mesh(std::vector<vec3> points, std::vector<element> elements) {
  // Swapping 1 with 2 and 4 with 5 mirrors both ends of a wedge; of a tetrahedron only the first
  // swap touches a node. A hexahedron would not be turned by this, so the cube below is listed
  // positive from the start.
  for (element& e : elements)
    if (volume(points, e) < 0) std::swap(e[1], e[2]), std::swap(e[4], e[5]);
  return {std::move(points), std::move(elements)};
}

TEST(GivenMesh, WhoseElementsOverlapIsRefusedThoughEachFaceMeetsAtMostOneOther) {
  // In the first mesh node 5, at height 0.5, lies inside the tetrahedron whose apex is at height
  // 1. In the second, nodes 10 and 11 lie on top of the cube, half way across.
  const plain_mesh cases[] = {
      // Three tetrahedra around the edge from 4 to 5 reach into the tetrahedron 0 1 2 3 through its face 0 1 2.
      positive_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, 0.3, 1}, {0.3, 0.3, -1}, {0.3, 0.3, 0.5}},
                    {tet_record(0, 1, 2, 3), tet_record(4, 0, 1, 5), tet_record(4, 1, 2, 5), tet_record(4, 2, 0, 5)}),
      // A wedge beside the edge from 0 to 1 of a cube turns into it.
      positive_mesh({{0, 0, 0},
                     {1, 0, 0},
                     {1, 1, 0},
                     {0, 1, 0},
                     {0, 0, 1},
                     {1, 0, 1},
                     {1, 1, 1},
                     {0, 1, 1},
                     {0, -1, 0},
                     {1, -1, 0},
                     {0, 0.5, 1},
                     {1, 0.5, 1}},
                    {{0, 1, 2, 3, 4, 5, 6, 7}, wedge_record(0, 8, 10, 1, 9, 11)}),
  };
  for (const plain_mesh& overlapping : cases) {
    SCOPED_TRACE(&overlapping - cases);
    // The check of faces and volumes alone passes these meshes, so the refusal below has to come
    // from the overlap.
    ASSERT_TRUE(is_valid_mesh(overlapping.points, overlapping.elements));
    data_type data = mesh_record(overlapping);
    mesher({.mode = 1}).run(data);
    EXPECT_EQ(data.error_code, errors::given_mesh_not_conformal.code);
    EXPECT_THAT(data.error_msg, HasSubstr("line = " + std::to_string(errors::given_mesh_not_conformal.line)));
    EXPECT_THAT(gridkit::to_records<element>(data.connectM), testing::UnorderedElementsAreArray(overlapping.elements));
  }
}

TEST(GivenMesh, ReportsAFlatOrPoorElementThatItCannotMend) {
  const auto run = [](double height) {
    data_type data = mesh_record({{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0.3, 0.3, height}, {0.3, 0.3, -1}},
                                  {tet_record(0, 1, 2, 3), tet_record(2, 1, 0, 4)}});
    mesher({.mode = 1, .optim_level = 0}).run(data);
    return std::pair(data.error_code, data.warning_code);
  };
  // Only the height of node 3 varies: 1 is good, 1e-4 is poor but still positive and earns a
  // warning, and 0 leaves no volume and is an error. Level 0 keeps the mesher from mending it.
  EXPECT_EQ(run(1), std::pair(0, 0));
  EXPECT_EQ(run(1e-4), std::pair(0, warnings::given_poor_quality.code));
  EXPECT_EQ(run(0), std::pair(errors::given_degenerate_element.code, 0));
}

TEST(GivenMesh, SurvivesMemoryThatRunsOutAtAnyPoint) {
  const data_type given = chequered_record(2, 0.2);
  bool sizes_named = false;
  // Up to 100 the grant rises by one, then by 2, and from 200 by 3, so that early requests are
  // refused one by one and later ones are sampled.
  for (std::size_t granted = 0;; granted += 1 + granted / 100) {
    data_type data = given;
    bool has_failed = false;
    {
      const failing_heap heap(granted, failing_heap::once);
      mesher({.mode = 1}).run(data);
      has_failed = heap.has_failed();
    }
    // A run from walls may absorb a refusal, but a run on a given mesh must report it, and the
    // mesh is checked all the same.
    ASSERT_EQ(data.error_code, has_failed ? -199 : 0) << granted;
    sizes_named |= std::string_view(data.error_msg)
                       .ends_with("line = " + std::to_string(errors::no_memory_for_given_sizes.line) + ".\n");
    ASSERT_TRUE(
        is_valid_mesh(gridkit::to_points(data.pos), gridkit::to_records<element>(data.connectM), {.volume = 8}));
    ASSERT_NEAR(volume_of_color(data, low_x_colour), volume_of_color(given, low_x_colour), 1e-9);
    if (!has_failed) break;
  }
  EXPECT_TRUE(sizes_named);
}

}  // namespace
}  // namespace quor::brickwork
