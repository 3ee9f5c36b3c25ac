// --option CODE=VALUE reaches any option of an instance through the entry
// table, an integer or a double as the instance reads the code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "examples/run_options.h"
#include "tests/support/bound_table_fixture.h"
#include "tests/support/settings_fixture.h"

namespace {

using ExampleRunOptions = BoundTableTest<SettingsTest>;

// Textual settings are applied to a new instance for each case, then read back through the entry
// table's getters. The instance decides how a text is read: the same code can be a double option
// for one kind and unknown to another, as 340 is for kinds 4 and 1. Settings apply in order and
// stop at the first failure.
TEST_F(ExampleRunOptions, EachSettingTakesTheKindOfItsOption) {
  struct Case {
    int32_t kind;
    std::vector<OptionSetting> settings;
    bool ok;
    const char* error;  // a part of the reason
    int32_t int_code;   // read back after the settings (0: none)
    int32_t int_value;
    int32_t double_code;
    double double_value;
  };
  // When 104 is set to 5 and then 7, the later value stands. The refused rows that read 104 back
  // expect 20, the value it has with nothing applied.
  const Case cases[] = {
      {4, {{104, "100"}}, true, "", 104, 100, 0, 0.0},
      {4, {{340, "0.25"}}, true, "", 0, 0, 340, 0.25},
      {4, {{104, "5"}, {104, "7"}, {341, "1e-3"}}, true, "", 104, 7, 341, 1e-3},
      {3, {{207, "1"}, {320, "0.5"}}, true, "", 207, 1, 320, 0.5},
      {1, {{110, "12"}}, true, "", 110, 12, 0, 0.0},
      {4, {{104, "1.5"}}, false, "an integer option takes a whole number", 104, 20, 0, 0.0},
      {4, {{104, "2147483648"}}, false, "an integer option takes at most 2147483647", 0, 0, 0, 0.0},
      {4, {{340, "x"}}, false, "a double option takes a number", 0, 0, 0, 0.0},
      {4, {{340, "0.5x"}}, false, "a double option takes a number", 0, 0, 0, 0.0},
      {4, {{999, "1"}}, false, "--option 999=1: the instance has no option of this code", 0, 0, 0, 0.0},
      {1, {{340, "0.5"}}, false, "no option of this code", 0, 0, 0, 0.0},
      // A later setting is not applied once one fails.
      {4, {{999, "1"}, {104, "3"}}, false, "no option of this code", 104, 20, 0, 0.0},
  };
  for (const Case& c : cases) {
    const std::string line = std::to_string(c.kind) + " " + std::to_string(c.settings[0].code) + "=" + c.settings[0].value;
    int32_t status = -1;
    GraphExtInstance* instance = table->create_instance(table, c.kind, &status);
    ASSERT_EQ(status, 0) << line;
    std::string error;
    EXPECT_EQ(apply_options(table, instance, c.settings, &error), c.ok) << line;
    // An empty expected text is found in any string, so for accepted rows this line checks
    // nothing.
    EXPECT_NE(error.find(c.error), std::string::npos) << line << ": " << error;
    // Read back after refusals too, which shows that a failed setting left the option unchanged.
    if (c.int_code != 0) {
      int32_t value = -1;
      EXPECT_EQ(table->get_int_option(instance, c.int_code, &value), 0) << line;
      EXPECT_EQ(value, c.int_value) << line;
    }
    if (c.double_code != 0) {
      double value = -1.0;
      EXPECT_EQ(table->get_double_option(instance, c.double_code, &value), 0) << line;
      // Exact equality holds because the text and the literal, such as 1e-3, must convert to the
      // same double.
      EXPECT_EQ(value, c.double_value) << line;
    }
    EXPECT_EQ(table->destroy_instance(instance), 0);
  }
}

}  // namespace
