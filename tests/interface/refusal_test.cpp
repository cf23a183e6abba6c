#include <gtest/gtest.h>

#include <string>

#include "interface/sample_record.hpp"
#include "support/failing_heap.hpp"

namespace quor::brickwork {
namespace {

using data_type = mesher::data_type;

TEST(Run, RefusesBadSettingsAndDataBeforeItStarts) {
  const struct {
    mesher::settings_type settings;
    void (*spoil)(data_type&);
    int code, line;
  } cases[] = {
      {{.optim_weight = 1.5}, [](data_type& d) { d.soft_nodes = {99}; }, -101, 118},
      {{.mode = 3}, [](data_type&) {}, -101, 118},
      {{.mode = 1}, [](data_type& d) { d.connectM.clear(); }, -102, 120},
      {{.mode = 2}, [](data_type&) {}, -102, 122},
      {{.mode = 1}, [](data_type& d) { d.soft_nodes = {99}; }, -102, 125},
      {{}, [](data_type& d) { d.pos.resize(2, 5); }, -102, 125},
      {{}, [](data_type& d) { d.pos.resize(0, 5); }, -102, 125},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    data_type data = sample_record();
    c.spoil(data);
    data.error_code = -200;
    const bool keeps_mesh = c.settings.mode == 1 && !data.connectM.empty();
    mesher(c.settings).run(data);
    EXPECT_EQ(data.error_code, c.code);
    EXPECT_EQ(data.error_msg, " \nFile = mesher_h8, line = " + std::to_string(c.line) + ".\n");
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
    data.error_code = -200;
    bool has_failed = false;
    {
      const failing_heap heap(granted);
      mesher({.mode = 1}).run(data);
      has_failed = heap.has_failed();
    }
    ASSERT_EQ(data.error_code, has_failed ? -199 : -102);
    EXPECT_EQ(data.connectM, sample_record().connectM);
    if (!has_failed) break;
  }
  EXPECT_GT(granted, 0u);
}

}  // namespace
}  // namespace quor::brickwork
