/*
 * Tests what a record does by itself, with no mesher run: copying, clearing, checking, handing out
 * views and sorting by colour. Most cases start from the valid sample record and change one thing.
 * Whether arrays are shared or duplicated is decided by comparing the addresses of their first
 * entries, which is why the copy test needs a record with no empty array.
 */
#include <gmock/gmock.h>

#include <numeric>

#include "interface/sample_record.hpp"
#include "support/failing_heap.hpp"

namespace quor::brickwork {
namespace {

using data_type = mesher::data_type;
using testing::ElementsAre;

// Fills the outputs with small made-up values; they need not fit the mesh, only be there and be
// recognisable after a copy or a clearing.
data_type record_with_outputs() {
  data_type data = sample_record();
  data.missing_faces = data.discarded_edges = data.discarded_nodes = data.conflicting_faces = {1};
  data.element_of_node = {0, 0, 0, 0, 0};
  data.neighbors = dense2D<unsigned>(6, 1, no_id);
  data.shape_qualities = {0.5};
  data.histo_QS.process(0.5);
  data.Qmin = 0.5;
  data.warning_code = -14;
  return data;
}

/// Where the first entry of each array lies.
std::vector<const void*> storage_of(const data_type& d) {
  // Takes the first entry without looking at the size, so no array may be empty. An array added to
  // the record has to be added here as well, or the copy test will not notice how it is copied.
  return {&d.pos(0, 0),        &d.connectB(0, 0),        &d.connectE(0, 0),     &d.isolated_nodes[0],
          &d.soft_nodes[0],    &d.background_mesh(0, 0), &d.metrics[0],         &d.connectM(0, 0),
          &d.missing_faces[0], &d.discarded_edges[0],    &d.discarded_nodes[0], &d.conflicting_faces[0],
          &d.colors[0],        &d.neighbors(0, 0),       &d.element_of_node[0], &d.shape_qualities[0]};
}

TEST(DataRecord, AssignmentDuplicatesEveryArrayAndShallowCopySharesEveryArray) {
  const data_type source = record_with_outputs();
  data_type duplicate, sharer;
  duplicate = source;
  sharer.shallow_copy(source);
  // The next two lines copy the record onto itself, deeply and then shallowly. Both must leave its
  // arrays alive and still apart from those of the source.
  const data_type& itself = duplicate;
  duplicate = itself;
  duplicate.shallow_copy(itself);

  EXPECT_EQ(storage_of(sharer), storage_of(source));
  // Compares address by address, so a single array that is still shared fails the test.
  EXPECT_THAT(storage_of(duplicate), testing::Pointwise(testing::Ne(), storage_of(source)));
  for (const data_type* copy : {&duplicate, &sharer}) {
    EXPECT_EQ(copy->pos, source.pos);
    EXPECT_THAT(copy->conflicting_faces, ElementsAre(1));
    EXPECT_EQ(copy->histo_QS.total_hits(), 1u);
    EXPECT_EQ(copy->Qmin, 0.5);
    EXPECT_EQ(copy->warning_code, -14);
  }
}

TEST(DataRecord, AnAssignmentThatRunsOutOfMemoryThrowsAndChangesNothing) {
  const data_type source = record_with_outputs();
  data_type target;
  // The lambda bounds the life of the failing heap: the exception destroys it on its way out,
  // before the test framework needs memory again.
  const auto assign = [&] {
    // Ten allocations pass and the next is refused, so the assignment fails partway. The target
    // must then still be empty, without the arrays copied up to that point.
    const failing_heap heap(10, failing_heap::once);
    target = source;
  };
  EXPECT_THROW(assign(), std::bad_alloc);
  EXPECT_TRUE(target.pos.empty());
}

TEST(DataRecord, ClearingTheOutputsKeepsTheInputsAndRestoresTheBins) {
  data_type data = record_with_outputs();
  // Drops whatever bins this histogram had. After the clearing it must have 20, and histo_QS must
  // have its 11 without the one hit.
  data.histo_QH = {};
  data.clear_data_out();
  EXPECT_EQ(data.connectM, sample_record().connectM);
  EXPECT_THAT(data.colors, ElementsAre(7));
  EXPECT_TRUE(data.conflicting_faces.empty() && data.neighbors.empty() && !data.warning_raised() && data.Qmin == 0);
  EXPECT_THAT((std::array{data.histo_QS.total_hits(), data.histo_QS.bins(), data.histo_QH.bins()}),
              ElementsAre(0, 11, 20));
}

TEST(DataRecord, CheckNamesTheInputAtFault) {
  // The sample has five nodes, 0 to 4, so 5 is the first id out of range. Arrays may be absent, as
  // in the cases that expect 0, but sizes must be positive and one for each node: a zero at the
  // last node and a list of four both give -8.
  const std::pair<int, void (*)(data_type&)> cases[] = {
      {0, [](data_type&) {}},
      {0, [](data_type& d) { d.clear(); }},
      {0, [](data_type& d) { d.clear(), d.pos.resize(4, 0); }},
      {0, [](data_type& d) { d.pos.resize(2, 5); }},
      {0, [](data_type& d) { d.colors.clear(); }},
      {-1, [](data_type& d) { d.pos.resize(4, 1); }},
      {-2, [](data_type& d) { d.connectB(3, 1) = 5; }},
      {-3, [](data_type& d) { d.connectE(1, 0) = no_id; }},
      {-4, [](data_type& d) { d.isolated_nodes.push_back(5); }},
      {-5, [](data_type& d) { d.soft_nodes.push_back(no_id); }},
      {-6, [](data_type& d) { d.connectM(4, 0) = 5; }},
      {-7, [](data_type& d) { d.background_mesh.resize(3, 1); }},
      {-8, [](data_type& d) { d.metrics[4] = 0; }},
      {-8, [](data_type& d) { d.metrics.resize(4); }},
      {-9, [](data_type& d) { d.colors.push_back(0); }},
  };
  for (const auto& c : cases) {
    data_type data = sample_record();
    c.second(data);
    EXPECT_EQ(data.check(), c.first) << "case " << &c - cases;
  }
}

TEST(DataRecord, ExtractGivesViewsOfTheBlocksAndNeverMoreThanThereIs) {
  data_type data = sample_record();
  // Eight rows and five columns, numbered along the columns: entry (r, c) becomes 8c + r. The
  // numbers are written through the list and read back from the matrix, so both must share their
  // storage.
  data.connectM.resize(8, 5);
  dense1D<unsigned> entries = data.connectM.as_vector();
  std::iota(entries.begin(), entries.end(), 0);
  // The blocks follow one another as hexes, wedges, pyramids and tets. Columns 0 and 1 are hexes
  // and column 2, starting at 16, is the pyramid. Three tets are claimed but only columns 3 and 4
  // are left, so two come out.
  data.hexes_count = 2;
  data.pyramids_count = 1;
  data.tets_count = 3;

  dense2D<double> pos;
  dense2D<unsigned> hexes, wedges, pyramids, tets;
  data.extract(pos, hexes, wedges, pyramids, tets);
  // Equal addresses show that the block is a view; equal values would not tell it from a copy.
  EXPECT_EQ(&hexes(7, 1), &data.connectM(7, 1));
  EXPECT_EQ(wedges, dense2D<unsigned>(6, 0));
  EXPECT_EQ(pyramids, dense2D<unsigned>({{16, 17, 18, 19, 20}}));
  EXPECT_EQ(tets, dense2D<unsigned>({{24, 25, 26, 27}, {32, 33, 34, 35}}));

  dense2D<unsigned> elements;
  data.extract(pos, elements);
  EXPECT_EQ(&pos(0, 0), &data.pos(0, 0));
  EXPECT_EQ(&elements(7, 4), &data.connectM(7, 4));
}

TEST(DataRecord, ElementsAreGroupedByColourInTheirOwnOrder) {
  data_type data;
  // Colour 0 has the elements 1 and 4, colour 2 has 3, and colour 7 has 0 and 2. The groups start
  // at 0, 2 and 3: unused colours get no start, and no closing entry with the total follows.
  data.colors = {7, 0, 7, 2, 0};
  dense1D<unsigned> ids, starts;
  data.IDs_sorted_by_color(ids, starts);
  EXPECT_THAT(ids, ElementsAre(1, 4, 3, 0, 2));
  EXPECT_THAT(starts, ElementsAre(0, 2, 3));
}

}  // namespace
}  // namespace quor::brickwork
