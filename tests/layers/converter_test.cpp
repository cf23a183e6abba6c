/*
 * Merges the tetrahedra of block meshes into larger elements and checks which candidates are
 * formed, what becomes of the nodes and how the rest of the mesh is finished. A mesh is loaded
 * first, then convert() takes candidates and returns those that were formed, and finishing comes
 * last. The node lists and the budget live beside the converter, so a test can set them before the
 * call and read them after it. Two tests go below this level, to the cluster of inner tetrahedra
 * and to the recovery of a candidate's skin.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/diagnostics.hpp"
#include "layers/skin_recovery.hpp"
#include "layers/tet_cluster.hpp"
#include "layers/th4_to_h8_converter.hpp"
#include "mesh/walks.hpp"
#include "support/blocks.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

/// A converter over a mesh of tetrahedra, once it is loaded.
struct conversion {
  void load(const plain_mesh& tets) {
    // The converter is made only once the mesh is loaded and the point locator is rebuilt, so
    // load() must come before convert().
    load_mesh(kernel, tets);
    kernel.rebuild_point_locator();
    converter.emplace(kernel, mesh, context);
  }

  /// The candidates that were formed.
  std::vector<element> convert(std::vector<element> candidates) {
    // The list is filtered in place and the survivors keep their order, so tests can compare it
    // directly with what they passed in.
    converter->convert(candidates, {wave_nodes, pending_nodes}, budget, context);
    return candidates;
  }

  root_context context;
  delaunay_mgr kernel;
  mixed_mesh mesh;
  // Declared after the kernel and the mesh, so it is destroyed before them. This matters because
  // kernel.frozen_tets is cleared when the converter goes.
  std::optional<th4_to_h8_converter> converter;
  id_list wave_nodes, pending_nodes;
  node_budget budget{node_budget::unlimited};
};

/// A block of tetrahedra, six to a cell.
class Converter : public testing::Test, protected conversion {
protected:
  static constexpr unsigned n = 3;
  // 13 = 1 + 3 * 1 + 9 * 1 is the centre of the 27 cells, the one cell with no face on the outside
  // of the block.
  static constexpr unsigned middle = 13;

  void load(double shake = 0) { conversion::load(make_block(shape::T4, n, shake)); }

  void finish(bool conformal = false) {
    converter->finish_conversion(0.6, context);
    EXPECT_FALSE(context.stopped());
    // The volume is 27 for a shaken block too: the new elements and the tetrahedra left over must
    // fill it together.
    EXPECT_TRUE(is_valid_mesh(mesh, {.volume = n * n * n, .conformal = conformal}));
  }

  // The nodes are numbered as in the block of tetrahedra, so these cells can serve as candidates
  // directly.
  const std::vector<element> cells = make_block(shape::H8, n).elements;
};

TEST_F(Converter, MergesEveryCellOfABlock) {
  load();
  EXPECT_EQ(convert(cells), cells);
  finish(true);
  EXPECT_EQ(mesh.elements(), cells);
  converter.reset();
  EXPECT_EQ(kernel.frozen_tets, nullptr);
}

TEST_F(Converter, FormsEveryShapeAndNothingTwice) {
  load();
  const element& cell = cells[middle];
  const std::vector<element> shapes{cells[0], hex_as_wedges(cells[1])[0], hex_as_tets(cells[2])[0],
                                    pyramid_record(cell[0], cell[1], cell[2], cell[3], cell[6])};
  EXPECT_EQ(convert(shapes), shapes);
  // Each of these four cells has already given tetrahedra to an element, so none can be merged
  // whole any more.
  EXPECT_TRUE(convert({cells[0], cells[1], cells[2], cell}).empty());
  finish();
}

TEST_F(Converter, RecoversTheFacesThatTheTetrahedraLack) {
  load(0.1);
  const element& cell = cells[middle];
  // The triangles 1, 2, 3 and 5, 6, 7 need the diagonals 1-3 and 5-7, but the tetrahedra cut these
  // faces along 0-2 and 4-6.
  const element crosswise = wedge_record(cell[1], cell[2], cell[3], cell[5], cell[6], cell[7]);
  EXPECT_EQ(convert({crosswise}).size(), 1U);
  // The list starts empty, so the nodes in it were put there by the conversion.
  for (node_id node : pending_nodes) EXPECT_GT(kernel.size(node), 0);
  finish();
}

TEST(ConverterBudget, CoversAllTheSteinerNodesOfACandidateTogether) {
  constexpr unsigned n = 5;
  const plain_mesh block = make_block(shape::T4, n, 0.2);
  const auto steiner_nodes_with = [&](node_budget budget) {
    conversion run;
    run.load(block);
    run.budget = budget;
    // No node can be collapsed to make room for another.
    for (node_id node = 0; node < block.points.size(); ++node) run.kernel.hard_input.add_hard_node(node);
    run.convert({wedge_record(block_node(n, 4, 1, 1), block_node(n, 4, 4, 1), block_node(n, 1, 4, 1),
                              block_node(n, 4, 1, 4), block_node(n, 4, 4, 4), block_node(n, 1, 4, 4))});
    return run.kernel.count_used_nodes() - count_of(block.points);
  };
  // Shows that the candidate takes more than 36 nodes when it may. Without this, the limits below
  // could hold even if the budget were ignored.
  EXPECT_GT(steiner_nodes_with(node_budget(node_budget::unlimited)), 36U);
  for (id_type spare : {0, 8, 19, 36}) EXPECT_LE(steiner_nodes_with(node_budget(spare)), spare);
}

TEST(ConverterSizes, LeavesNoNodeWithoutASize) {
  // A hexahedron across 3 x 3 x 3 cells needs Steiner nodes on its faces, and the smoothing between the passes merges
  // some of them into new nodes.
  constexpr unsigned n = 5;
  const element unit = make_block(shape::H8, 1).elements[0];
  element candidate = unit;
  for (unsigned c = 0; c < 8; ++c) {
    // Bit `axis` of a corner's number in the unit block is its coordinate, which is stretched from
    // 0 or 1 to 1 or 4. Corner 6, binary 110, goes to (1, 4, 4).
    const auto at = [&](unsigned axis) { return 1 + 3 * (unit[c] >> axis & 1); };
    candidate[c] = block_node(n, at(0), at(1), at(2));
  }
  for (double shake : {0.05, 0.1, 0.2}) {
    conversion run;
    run.load(make_block(shape::T4, n, shake));
    EXPECT_EQ(run.convert({candidate}).size(), 1U) << shake;
    for (node_id node = 0; node < run.kernel.node_count(); ++node) {
      if (run.kernel.is_attached(node)) {
        EXPECT_GT(run.kernel.size(node), 0) << shake << ", node " << node;
      }
    }
  }
}

TEST_F(Converter, SwallowsNoHardEntityAndJoinsNoSubdomains) {
  load();
  mesh.hard_input.add_hard_edge({cells[0][0], cells[0][6]});
  mesh.hard_input.add_hard_edge({cells[2][0], cells[2][1]});
  // At six tetrahedra to a cell, number 6 is the first of cell 1, which now spans two tags. Cell 0
  // fails because of the hard edge through its body, while the one in cell 2 runs along a side and
  // does no harm.
  kernel.set_tag(6, 1);
  EXPECT_EQ(convert({cells[0], cells[1], cells[2]}), std::vector{cells[2]});
}

TEST_F(Converter, SortsTheNodesOfAWaveByWhetherAnElementTookThem) {
  load();
  const node_id taken = block_node(n, 1, 1, 1), left = block_node(n, 2, 2, 2), waiting = block_node(n, 2, 1, 2);
  wave_nodes = {left, taken};
  pending_nodes = {waiting};
  kernel.set_size(left, 7);
  // The 99 has to be replaced by a size from 1 to 7, whereas the node that this wave leaves over
  // keeps the 7 it was given.
  kernel.set_size(waiting, 99);

  // Cell 0 has the taken node as a corner, but neither of the other two.
  convert({cells[0]});

  EXPECT_EQ(wave_nodes, id_list{taken});
  EXPECT_EQ(pending_nodes, (id_list{waiting, left}));
  EXPECT_EQ(kernel.size(left), 7);
  EXPECT_GE(kernel.size(waiting), 1);
  EXPECT_LE(kernel.size(waiting), 7);
}

TEST_F(Converter, FinishingImprovesOnlyWhatNoElementHasTaken) {
  load(0.2);
  const std::vector<vec3> before = kernel.points();
  ASSERT_EQ(convert({cells[0]}).size(), 1U);

  finish();

  // This node is a corner of the formed cell 0, so it must stay exactly where it was while free
  // nodes move.
  EXPECT_EQ(kernel.point(block_node(n, 1, 1, 1)), before[block_node(n, 1, 1, 1)]);
  EXPECT_NE(kernel.points(), before);
}

TEST_F(Converter, ElementsThatCannotBeLinkedAreAnError) {
  load();
  convert({cells[0]});
  // The hole left by cell 0 now belongs to an element somewhere else, whose faces do not match its
  // walls. The test then calls finish_conversion itself, since finish() expects that no error
  // occurs.
  mesh.set_element(0, cells[middle]);
  converter->finish_conversion(0.6, context);
  EXPECT_EQ(context.status().error_code, errors::converted_elements_not_linked.code);
}

TEST_F(Converter, AClusterThatLeaksIsRefused) {
  load();
  const bit_vector none;
  tet_cluster cluster(kernel, none, mesh.hard_input);
  // A tetrahedron of the centre cell has a neighbour behind each of its faces, so a skin with one
  // triangle missing leaves a way out.
  const tet t = kernel.element(6 * middle);
  skin_triangles skin;
  for (unsigned k = 0; k < 3; ++k) skin.push_back(element_face(t, k));
  EXPECT_FALSE(cluster.collect_inner_tets(tet_record(t), skin));
  skin.push_back(element_face(t, 3));
  EXPECT_TRUE(cluster.collect_inner_tets(tet_record(t), skin));
}

TEST(SkinRecovery, CutsAQuadrangleAlongTheFirstDiagonalThatIsAnEdge) {
  const plain_mesh cube = make_block(shape::T4, 1);
  const element cell = make_block(shape::H8, 1).elements[0];
  for (const face& f : faces_of(cell)) {
    conversion site;
    site.load(cube);
    // The quadrangle from its smallest node on: the faces of the cube are cut along one diagonal or the other.
    face quad = f;
    // Rotating changes only the starting node and keeps the direction of the quadrangle, so
    // quad[0] and quad[2] are the ends of its first diagonal.
    std::rotate(quad.begin(), std::min_element(quad.begin(), quad.end()), quad.end());
    const bool first_is_edge = find_element_with_edge(site.kernel, {quad[0], quad[2]}).has_value();
    const unsigned cut = first_is_edge ? 0 : 1;
    ASSERT_NE(first_is_edge, find_element_with_edge(site.kernel, {quad[1], quad[3]}).has_value());
    // A wall that was given cut the other way does not decide it.
    site.kernel.hard_input.add_hard_face(corner_triangle(quad, cut + 1));
    site.kernel.hard_input.add_hard_face(corner_triangle(quad, cut + 3));

    const temporary_stage stage(site.context, 1, 1);
    delaunay_th4_bdry worker(site.kernel, no_id, stage);
    skin_recovery recovery(site.kernel, worker);
    id_list steiner_nodes;
    EXPECT_EQ(recovery.candidate_faces_present(cell, 0, steiner_nodes), skin_state::present);
    EXPECT_TRUE(steiner_nodes.empty());
    const skin_triangles& skin = recovery.skin();
    // Six quadrangles with two triangles each.
    EXPECT_EQ(skin.size(), 12U);
    for (unsigned corner : {cut, cut + 2})
      EXPECT_TRUE(std::ranges::any_of(
          skin, [&](const triangle& t) { return compare_triangles(t, corner_triangle(quad, corner)) == 1; }));
  }
}

}  // namespace
}  // namespace quor::brickwork
