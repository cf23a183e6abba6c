/*
 * Checks the rows of elements and of neighbours per node, the compaction of ids and the ordering
 * built on the neighbour rows, mostly against lists worked out by hand. The expected lists also
 * fix the order within a row, so a change that merely permutes neighbours fails here.
 */
#include "geometry/node_graph.hpp"

#include <gmock/gmock.h>

#include "core/id_lists.hpp"
#include "core/mersenne_twister.hpp"
#include "geometry/shapes.hpp"

namespace quor::brickwork {
namespace {

using testing::ElementsAre;

TEST(NodeGraph, SkipsEmptySlotsAndListsARepeatedNodeOnceAsANeighbour) {
  const std::vector<face> faces{triangle_face(4, 1, 1), {3, 1, 0, 4}};
  const compressed_rows incidence = node_elements_csr(faces), graph = node_graph_csr(faces);
  // Row n runs from offsets[n] to offsets[n + 1]: node 1 has entries 1 to 3, {0, 0, 1}, since face
  // 0 names it twice, and node 2, which no face uses, has an empty row.
  EXPECT_THAT(incidence.offsets, ElementsAre(0, 1, 4, 4, 5, 7));
  EXPECT_THAT(incidence.ids, ElementsAre(1, 0, 0, 1, 1, 0, 1));
  EXPECT_THAT(graph.offsets, ElementsAre(0, 3, 6, 6, 9, 12));
  EXPECT_THAT(graph.ids, ElementsAre(3, 1, 4, 4, 3, 0, 1, 0, 4, 1, 3, 0));
}

TEST(NodeGraph, CompactsIdsInOrderOfAppearanceAndMarksTheAbsentOnes) {
  std::vector<tet> records{{4, no_id, 2, 4}};
  const local_numbering numbering = compact_indices(records);
  EXPECT_THAT(records[0], ElementsAre(0, no_id, 1, 0));
  EXPECT_THAT(numbering.global_ids, ElementsAre(4, 2));
  EXPECT_THAT(numbering.local_ids, ElementsAre(no_id, no_id, 1, no_id, 0));
}

TEST(BandwidthOrdering, StartsEachComponentAtAFarEndAndTakesEnclosedNodesFirst) {
  // A node that no edge joins to another one, such as 3 in the fourth case, is left out. In the
  // last case node 5, whose one neighbour is 2, comes before 3 and 4, which also join each other.
  const std::vector<std::pair<std::vector<edge>, id_list>> cases{
      {{}, {}},
      {{{2, 2}}, {}},
      {{{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {4, 3, 2, 1, 0}},
      {{{0, 1}, {1, 2}, {2, 0}, {4, 5}}, {5, 4, 1, 0, 2}},
      {{{0, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 4}, {0, 6}, {6, 7}, {7, 8}}, {8, 7, 6, 0, 1, 2, 5, 3, 4}},
  };
  for (const auto& [edges, order] : cases) EXPECT_EQ(bandwidth_ordering(node_graph_csr(edges)), order);
}

TEST(BandwidthOrdering, BringsTheNeighboursOfAShuffledStripTogether) {
  id_list nodes = all_ids(400);
  mersenne_twister().shuffle(nodes);
  std::vector<face> quads;
  // The strip is four nodes wide, and k % 4 == 3 would join the end of one row to the start of the
  // next.
  for (unsigned k = 0; k + 5 < nodes.size(); ++k)
    if (k % 4 != 3) quads.push_back({nodes[k], nodes[k + 1], nodes[k + 5], nodes[k + 4]});

  const id_list order = bandwidth_ordering(node_graph_csr(quads));
  ASSERT_TRUE(std::ranges::is_permutation(order, nodes));
  id_list place(order.size());
  for (id_type k = 0; k < order.size(); ++k) place[order[k]] = k;
  for (const auto& [a, b, c, d] : quads) {
    const auto [first, last] = std::minmax({place[a], place[b], place[c], place[d]});
    EXPECT_LE(last - first, 12U);
  }
}

}  // namespace
}  // namespace quor::brickwork
