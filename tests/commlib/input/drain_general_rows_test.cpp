// The general drops whatever rows the grid extension has for it: it stops at
// the first empty or failed read, on an interrupt, and after a bounded number
// of calls when the extension never runs dry.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "commlib/input/grid_row_reader.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/settings_fixture.h"

namespace {

// A grid extension whose reads answer from a script; past its end every
// read repeats the last answer.
struct ScriptedRows {
  struct Answer {
    int32_t rows;
    int32_t status;
  };
  WenzoExtension extension{};
  std::vector<Answer> script;
  int64_t calls = 0;
  bool buffer_given = false;

  explicit ScriptedRows(std::vector<Answer> answers) : script(std::move(answers)) {
    extension.read_rows = &ScriptedRows::read;
  }
  static int32_t read(WenzoExtension* extension, void* buffer, int32_t, int32_t, int32_t* status) {
    auto* self = reinterpret_cast<ScriptedRows*>(extension);
    if (buffer != nullptr) self->buffer_given = true;
    const Answer& a = self->script[std::min<size_t>(self->calls++, self->script.size() - 1)];
    *status = a.status;
    return a.rows;
  }
};
static_assert(offsetof(ScriptedRows, extension) == 0);

class DrainGeneralRowsTest : public SettingsTest {};

TEST_F(DrainGeneralRowsTest, StopsAtTheFirstEmptyOrFailedReadOrAtTheBound) {
  struct Case {
    const char* name;
    std::vector<ScriptedRows::Answer> script;
    int64_t calls;
  };
  const Case cases[] = {
      {"nothing for the general", {{0, 0}}, 1},
      {"two batches then dry", {{3, 0}, {5, 0}, {0, 0}}, 3},
      {"a failed read", {{4, 0}, {4, 7}}, 2},
      {"a negative answer", {{-1, 0}}, 1},
      {"never dry", {{1, 0}}, int64_t{1} << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRows rows(c.script);
    EXPECT_EQ(drainGeneralRows(&rows.extension, &settings), c.calls);
    EXPECT_EQ(rows.calls, c.calls);
    EXPECT_FALSE(rows.buffer_given);
  }
}

TEST_F(DrainGeneralRowsTest, AnInterruptEndsTheDrain) {
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  interrupt.stop_after(5);
  ScriptedRows rows({{1, 0}});
  EXPECT_EQ(drainGeneralRows(&rows.extension, &settings), 6);
}

}  // namespace
