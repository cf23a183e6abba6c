/*
 * Runs the mesher on copies of the sample record that have been made unfit for it, and checks what
 * each record holds afterwards. The first test pairs settings and data with the refusal they must
 * give; the second raises the heap's allowance by one each round until a run gets as far as the
 * data check that ends it. Both set an old error code first, so that a result left unwritten
 * shows.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/diagnostics.hpp"
#include "interface/sample_record.hpp"
#include "support/failing_heap.hpp"

namespace quor::brickwork {
namespace {

using data_type = mesher::data_type;

/// Left in the record by an earlier run: a new one must replace it.
constexpr int earlier_error = -200;

TEST(Run, RefusesBadSettingsAndDataBeforeItStarts) {
  // The first row has a weight out of range as well as node 99, which a record of five nodes
  // lacks: the settings are judged first.
  const struct {
    mesher::settings_type settings;
    void (*spoil)(data_type&);
    const error& refusal;
  } cases[] = {
      {{.optim_weight = 1.5}, [](data_type& d) { d.soft_nodes = {99}; }, errors::bad_settings},
      {{.mode = 3}, [](data_type&) {}, errors::bad_settings},
      {{.mode = 1}, [](data_type& d) { d.connectM.clear(); }, errors::no_given_mesh},
      {{.mode = 2}, [](data_type&) {}, errors::boundary_not_triangles},
      {{.mode = 1}, [](data_type& d) { d.soft_nodes = {99}; }, errors::bad_data},
      {{}, [](data_type& d) { d.pos.resize(2, 5); }, errors::bad_data},
      {{}, [](data_type& d) { d.pos.resize(0, 5); }, errors::bad_data},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    data_type data = sample_record();
    c.spoil(data);
    data.error_code = earlier_error;
    // Noted before the run, because a refusal empties connectM except in mode 1, where it is the
    // given mesh.
    const bool keeps_mesh = c.settings.mode == 1 && !data.connectM.empty();
    mesher(c.settings).run(data);
    EXPECT_EQ(data.error_code, c.refusal.code);
    EXPECT_EQ(data.error_msg, std::string(c.refusal.text) + "\nFile = " + c.refusal.unit +
                                  ", line = " + std::to_string(c.refusal.line) + ".\n");
    EXPECT_EQ(data.total_time, 0);
    EXPECT_EQ(!data.connectM.empty(), keeps_mesh);
  }
}

TEST(Run, ReportsMemoryThatRunsOutWhileItClearsOrChecksTheRecord) {
  std::size_t granted = 0;
  for (;; ++granted) {
    data_type data = sample_record();
    data.histo_QS = data.histo_QH = {};
    data.colors.push_back(0);  // The last check fails, so that the run ends there.
    data.error_code = earlier_error;
    bool has_failed = false;
    {
      const failing_heap heap(granted);
      mesher({.mode = 1}).run(data);
      has_failed = heap.has_failed();
    }
    ASSERT_EQ(data.error_code, has_failed ? errors::allocation_failed.code : errors::bad_data.code);
    EXPECT_EQ(data.connectM, sample_record().connectM);
    if (!has_failed) break;
  }
  EXPECT_GT(granted, 0u);
}

}  // namespace
}  // namespace quor::brickwork
