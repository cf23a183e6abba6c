/*
 * Exercises the tetrahedral and the mixed mesh store: reuse of freed ids, compaction, lack of
 * memory, shared nodes, neighbour links and replacement of elements. Freed slots still count until
 * compaction, and additions take them up again. The replacement tests run on both stores: they cut
 * one tetrahedron into four around a new node, put it back, and offer patches that must be refused
 * without changing the mesh.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "geometry/primitives.hpp"
#include "mesh/element_sets.hpp"
#include "support/blocks.hpp"
#include "support/failing_heap.hpp"
#include "support/mesh_validator.hpp"

namespace quor::brickwork {
namespace {

using testing::Each;
using testing::ElementsAre;

TEST(MeshStore, AReusedIdKeepsNothingOfItsPast) {
  tet_mesh mesh;
  load_mesh(mesh, make_block(shape::T4, 1));
  mesh.begin_round();
  EXPECT_FALSE(mesh.is_recent(3));
  mesh.free_element(3);
  EXPECT_TRUE(mesh.is_recent(3));
  ASSERT_EQ(mesh.add_element({0, 1, 2, 4}, 7, 0.25), 3);
  EXPECT_THAT(mesh.neighbours(3), Each(no_id));
  EXPECT_EQ(mesh.tag(3), 7);
  EXPECT_EQ(mesh.quality(3), 0.25);
  EXPECT_EQ(mesh.mark(3), mesh.current_mark());

  { const trial_node dropped(mesh, {5, 5, 5}, 2); }
  EXPECT_EQ(mesh.size(8), 0);
  // The dropped trial node gave slot 8 back, so this one takes it again and the count ends at 9,
  // not 10.
  trial_node(mesh, {6, 6, 6}, 3).keep();
  EXPECT_EQ(mesh.node_count(), 9);
  EXPECT_FALSE(mesh.is_free_node(8));
}

TEST(MeshStore, DroppingTheOutsideAndCompactingLeavesADenseValidMesh) {
  const plain_mesh block = make_block(shape::T4, 2);
  tet_mesh mesh;
  load_mesh(mesh, block);
  for (node_id n = 0; n < mesh.node_count(); ++n) mesh.set_size(n, 1 + mesh.point(n).z);
  constexpr element_id tets_per_cell = 6;
  for (element_id t = 0; t < mesh.element_count(); ++t) {
    // With the old id stored as tag, quality and mark, the last loop can trace every surviving
    // element through compaction: new_ids leads from the old id to the new one.
    mesh.set_tag(t, t / tets_per_cell % 2 == 0 ? t : outside_tag);  // The cells at x > 1 go.
    mesh.set_quality(t, t);
    mesh.set_mark(t, t);
  }
  mesh.rebuild_node_elements();
  id_list nodes{0, 1, 2};
  mesh.keep_nodes_on_live_tets(nodes);
  // Node 1 at x = 1 still belongs to cells that stay; node 2 at x = 2 touches outside tetrahedra
  // only.
  EXPECT_THAT(nodes, ElementsAre(0, 1));

  EXPECT_EQ(mesh.drop_outside_tets(), 24);
  EXPECT_EQ(mesh.count_used_nodes(), 18);
  for (node_id n = 0; n < mesh.node_count(); ++n)
    if (!mesh.is_attached(n)) mesh.free_node(n);
  const id_list new_ids = mesh.compact_elements();
  mesh.compact_nodes();

  EXPECT_TRUE(is_valid_mesh(mesh, {.volume = 4}));
  EXPECT_EQ(mesh.element_count(), 24);
  EXPECT_EQ(mesh.node_count(), 18);
  for (node_id n = 0; n < mesh.node_count(); ++n) EXPECT_EQ(mesh.size(n), 1 + mesh.point(n).z);
  for (element_id t = 0; t < mesh.element_count(); ++t) {
    EXPECT_EQ(new_ids[mesh.tag(t)], t);
    EXPECT_EQ(mesh.quality(t), mesh.tag(t));
    EXPECT_EQ(mesh.mark(t), mesh.tag(t));
  }
}

TEST(MeshStore, GrowthFailsCleanlyAndFreeingNeedsNoMemory) {
  for (std::size_t granted = 0; granted < 80; ++granted) {
    mixed_mesh mesh;
    id_type nodes = 0, elements = 0;
    bool reserved = false;
    {
      // Each counter rises only after its add has returned, so it holds the number of finished
      // additions when bad_alloc ends the loops. If the nodes already run out, elements stays 0.
      const failing_heap heap(granted);
      try {
        for (; nodes < 100; ++nodes) mesh.add_node({}, 1);
        for (; elements < 100; ++elements) mesh.add_element(tet_record(0, 1, 2, 3), 0);
      } catch (const std::bad_alloc&) {
      }
    }
    {
      const failing_heap heap(0);
      // The result is kept and checked after the heap is back to normal, because a failing
      // expectation needs memory for its message.
      reserved = mesh.reserve(1000, 1000);
      for (element_id e = 0; e < elements; ++e) mesh.free_element(e);
      for (node_id n = 0; n < nodes; ++n) mesh.free_node(n);
    }
    EXPECT_FALSE(reserved);
    EXPECT_TRUE(mesh.node_count() == nodes && mesh.sizes().size() == nodes);
    EXPECT_TRUE(mesh.element_count() == elements && mesh.tags().size() == elements);
  }
}

TEST(MeshStore, OnlySizedNodesWithoutElementAreLoose) {
  mixed_mesh mesh;
  load_mesh(mesh, make_block(shape::H8, 1));
  ASSERT_TRUE(mesh.load_nodes(std::vector<vec3>{{0.5, 0.5, 0.5}, {0.2, 0.2, 0.2}}, std::vector{1.0}));
  // Node 8 is listed twice but counts once, 0 belongs to the hexahedron, and 9 has no size because
  // the size list ends after one entry.
  EXPECT_EQ(mesh.index_loose_nodes(id_list{8, 0, 9, 8}), 1);
  EXPECT_TRUE(mesh.loose_nodes.contains(8));
}

TEST(MeshStore, TwoMeshesShareTheirNodesUntilTheMixedOneIsCleared) {
  const plain_mesh block = make_block(shape::H8, 1);
  tet_mesh tets;
  mixed_mesh mixed;
  mixed.share_nodes(tets);
  ASSERT_TRUE(tets.load_nodes(block.points));
  EXPECT_FALSE(mixed.is_attached(7));
  mixed.link_element_nodes(mixed.add_element(block.elements[0], 0));
  // Lifting one corner of the unit cube by 1 bends its top to 1 + xy, so the volume seen through
  // the mixed mesh grows by 1/4 to 1.25.
  tets.set_node_position(7, {1, 1, 2});
  mixed.free_node(mixed.add_node({}, 1));
  // The slot freed through one mesh is handed out by the other, so free ids are shared as well as
  // points.
  EXPECT_EQ(tets.add_node({0.5, 0.5, 0.5}, 1), 8);
  EXPECT_TRUE(is_valid_mesh(mixed, {.volume = 1.25}));
  EXPECT_EQ(mixed.index_loose_nodes(id_list{8}), 1);

  mixed.clear();
  EXPECT_EQ(tets.node_count(), 9);
  EXPECT_EQ(mixed.node_count(), 0);
}

TEST(NeighbourBuilding, LinksOnlyFacesThatAreMetOnceFromEachSide) {
  const tet above{0, 1, 2, 3}, below{2, 1, 0, 4};
  const auto pair = neighbours_by_face_hash(std::vector{above, below});
  ASSERT_TRUE(pair);
  // Slot k lies opposite node k, so the shared face 0, 1, 2 appears in slot 3 of both tetrahedra.
  // The other 8 - 2 = 6 faces are boundary.
  EXPECT_THAT(*pair, ElementsAre(ElementsAre(no_id, no_id, no_id, 1), ElementsAre(no_id, no_id, no_id, 0)));
  EXPECT_EQ(boundary_faces(std::vector{above, below}, *pair).size(), 6U);
  // {1, 2, 0} is {0, 1, 2} turned, not reversed, so both tetrahedra lie on the same side of that
  // face. The next list puts a third tetrahedron on it.
  EXPECT_FALSE(neighbours_by_face_hash(std::vector<tet>{above, {1, 2, 0, 4}}));
  EXPECT_FALSE(neighbours_by_face_hash(std::vector<tet>{above, below, {2, 1, 0, 5}}));

  mixed_mesh mesh;
  ASSERT_TRUE(mesh.load_elements(std::vector{pyramid_record(0, 1, 2, 3, 4), tet_record(0, 1, 2, 5)}, 0));
  ASSERT_TRUE(mesh.build_neighbours());
  EXPECT_THAT(mesh.neighbours(), Each(Each(no_id)));
}

// ---- Replacement, in both stores

template <class Mesh>
class Replacement : public testing::Test {
protected:
  Replacement() { load_mesh(store, block); }

  bool replace(const id_list& old_ids, const std::vector<tet>& tets) {
    std::vector<typename Mesh::element_type> patch;
    for (const tet& t : tets)
      if constexpr (std::same_as<Mesh, tet_mesh>)
        patch.push_back(t);
      else
        patch.push_back(tet_record(t));
    return store.replace_elements(old_ids, patch, std::vector(tets.size(), 0.125), new_ids);
  }

  /// The four tetrahedra into which a new node at its centroid cuts element `e`.
  std::vector<tet> star_in(element_id e) {
    const node_id centre = store.add_node(centroid(store.points(), nodes_of(block.elements[e])), 1);
    std::vector<tet> star(4, as_tet(block.elements[e]));
    // Copy k has its k-th node replaced by the centre, which keeps the orientation and the outer
    // face opposite that node.
    for (unsigned k = 0; k < 4; ++k) star[k][k] = centre;
    return star;
  }

  static constexpr element_id on_boundary = 0, inner = 13 * 6;
  const plain_mesh block = make_block(shape::T4, 3, 0.1);
  Mesh store;
  id_list new_ids;
};

using both_stores = testing::Types<tet_mesh, mixed_mesh>;
TYPED_TEST_SUITE(Replacement, both_stores);

TYPED_TEST(Replacement, ReusesOldIdsAndRelinksTheSurroundings) {
  auto& mesh = this->store;
  const mesh_promise before = promise_of(mesh);
  for (element_id e : {this->inner, this->on_boundary}) {
    mesh.set_tag(e, 5);
    mesh.begin_round();
    const std::vector<tet> star = this->star_in(e);
    ASSERT_TRUE(this->replace({e}, star));
    EXPECT_TRUE(is_valid_mesh(mesh, before));
    const id_list star_ids = this->new_ids;
    // The first new element takes the id just freed. The other three are appended for the first
    // star; for the second they fill the slots left when the first was undone, hence the growth by
    // 3.
    EXPECT_EQ(star_ids[0], e);
    for (element_id made : star_ids)
      EXPECT_TRUE(mesh.tag(made) == 5 && mesh.quality(made) == 0.125 && mesh.is_recent(made));

    ASSERT_TRUE(this->replace(star_ids, {as_tet(this->block.elements[e])}));
    EXPECT_TRUE(is_valid_mesh(mesh, before));
    EXPECT_THAT(this->new_ids, ElementsAre(e));
    EXPECT_FALSE(mesh.is_attached(star[0][0]));
  }
  EXPECT_EQ(mesh.element_count(), this->block.elements.size() + 3) << "only the first star grows the store";
}

TYPED_TEST(Replacement, RefusesAPatchThatDoesNotFitAndChangesNothing) {
  auto& mesh = this->store;
  const element_id e = this->inner;
  const auto [a, b, c, d] = as_tet(this->block.elements[e]);
  const std::vector<tet> star = this->star_in(e), boundary_star = this->star_in(this->on_boundary);
  const node_id x = star[0][0];
  // In "same neighbour twice" the two extra tetrahedra mirror each other and match on all four
  // faces, so they leave no face open that would give them away.
  const struct {
    const char* fault;
    id_list old_ids;
    std::vector<tet> patch;
  } cases[] = {
      {"inverted", {e}, {{b, a, c, d}}},
      {"overlap", {e}, {star[0], star[1], star[2], star[3], star[3]}},
      {"hole", {e}, {star[0], star[1], star[2]}},
      {"hole at the boundary", {this->on_boundary}, {boundary_star[0], boundary_star[1]}},
      {"nothing put back", {e}, {}},
      {"stray element", {e}, {{a, b, c, d}, {0, 1, 2, x}}},
      {"same neighbour twice", {e}, {{a, b, c, d}, {0, 1, 2, x}, {1, 0, 2, x}}},
      {"listed twice", {e, e}, star},
      {"nothing taken out", {}, star},
  };
  const auto elements = mesh.elements();
  const auto neighbours = mesh.neighbours();
  for (const auto& refused : cases) {
    SCOPED_TRACE(refused.fault);
    // The leftover entry shows that a refusal empties the output rather than leaving it untouched.
    this->new_ids = {1};
    EXPECT_FALSE(this->replace(refused.old_ids, refused.patch));
    EXPECT_TRUE(this->new_ids.empty());
    EXPECT_TRUE(mesh.elements() == elements && mesh.neighbours() == neighbours);
  }
  EXPECT_TRUE(is_valid_mesh(mesh, {.volume = 27}));
}

}  // namespace
}  // namespace quor::brickwork
