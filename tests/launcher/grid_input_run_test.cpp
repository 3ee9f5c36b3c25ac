// Grid runs whose captains read rows from files: the input's agreement on
// widths, weights and rows, on two and three captains, with this process as
// the client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commlib/base/job_wire.h"
#include "commlib/input/grid_input_messages.h"
#include "testhost/grid/socket_channel.h"
#include "testhost/grid/socket_io.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/grid_client.h"
#include "tests/support/grid_rows.h"
#include "tests/support/grid_run.h"

namespace {

struct InputCase {
  const char* name;
  // Rows of captains 0, 1 and 2; with two captains captain 2's go to captain 1.
  std::vector<std::vector<std::string>> rows;
  bool weights;
  int32_t launcher_width;  // the rows' label columns
  int32_t option_width;    // the widths the client's options give
  int32_t shuffle;         // option 255
  int32_t status;          // the client's solution status
  uint32_t message;        // the general's one refusal message
};

const InputCase kCases[] = {
    {"MissingWeightBeatsSmallAndLarge", {{"a b 1e-20"}, {"c d missing"}, {"e f 1e300"}}, true, 8, 8, 0, -2,
     kMessageGridWeightMissing},
    {"NotANumberIsMissing", {{"a b 1"}, {"c d nan"}, {}}, true, 8, 8, 0, -2, kMessageGridWeightMissing},
    {"SmallBeatsLarge", {{"a b 1e300"}, {"c d 1e-12"}, {"e f 1"}}, true, 8, 8, 0, -2, kMessageGridWeightSmall},
    {"NegativeIsSmall", {{"a b 2"}, {"c d -3"}, {}}, true, 8, 8, 0, -2, kMessageGridWeightSmall},
    {"LargeWeight", {{"a b 2"}, {}, {"c d 1.4e154"}}, true, 8, 8, 0, -2, kMessageGridWeightLarge},
    {"NoRowsAnywhere", {{}, {}, {}}, false, 8, 8, 0, -2, kMessageGridNoRows},
    {"LabelWiderThan128", {{"a b"}, {}, {}}, false, 129, 129, 0, -2, 0x803fc003u},
    {"ShuffledRowAbove256", {{"a b 1"}, {}, {}}, true, 128, 128, 1, -2, 0x803fc003u},
    {"ColumnPastTheRowEnd", {{"a b"}, {}, {}}, false, 8, 16, 0, -2, 0x803fc003u},
    // Labels read at other widths than the columns' would be other labels.
    {"NarrowerThanTheColumns", {{"a b"}, {}, {}}, false, 8, 4, 0, -2, 0x803fc003u},
    {"WiderThanTheColumnsInsideTheRow", {{"a b 1"}, {}, {}}, true, 8, 12, 0, -2, 0x803fc003u},
    {"FromLabelOnTwoCaptains", {{"a b"}, {"a c"}, {}}, false, 8, 8, 0, -2, kMessageGridLabelTwice},
};

class GridInputFixture : public GridClientTest<EngineTest> {
 protected:
  void set_widths(int32_t width, bool weights, int32_t shuffle) {
    options->graph_type = 1;
    options->grid_words[kGridWordFromWidth] = width;
    options->grid_words[kGridWordToWidth] = width;
    options->grid_words[kGridWordWeights] = weights ? 1 : 0;
    options->grid_shuffle = shuffle;
  }
  static std::vector<std::vector<std::string>> rows_for(const InputCase& c, int captains) {
    std::vector<std::vector<std::string>> rows = c.rows;
    if (captains == 2) {
      rows[1].insert(rows[1].end(), rows[2].begin(), rows[2].end());
      rows.pop_back();
    }
    return rows;
  }
};

class GridInputRunTest : public GridInputFixture,
                         public ::testing::WithParamInterface<std::tuple<InputCase, int>> {};

TEST_P(GridInputRunTest, EveryProcessRefusesTheInputAndTheClientHearsItOnce) {
  const InputCase& c = std::get<0>(GetParam());
  const int captains = std::get<1>(GetParam());
  GridRowFiles files(rows_for(c, captains));
  ASSERT_TRUE(files.ok());
  set_widths(c.option_width, c.weights, c.shuffle);
  GridRun grid(captains + 1, {"--rows", files.pattern(), "--label-width", std::to_string(c.launcher_width),
                              "--weights", c.weights ? "1" : "0"});
  ASSERT_TRUE(grid.started());
  EXPECT_EQ(run_client(grid), 0);
  EXPECT_EQ(solution->status, c.status);
  const auto reports = handler.reports_with(c.message);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].level, kLevelError);
  EXPECT_EQ(grid.wait_end(), kRefusedExit);
  EXPECT_TRUE(grid.every_rank_refused(captains + 1)) << grid.error_output();
  EXPECT_EQ(grid.leftover_processes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, GridInputRunTest, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(2, 3)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "On" +
                                  std::to_string(std::get<1>(info.param)) + "Captains";
                         });

class GridReadFailureTest : public GridInputFixture {};

// A captain's failed row read ends every process through the abort; the client returns.
TEST_F(GridReadFailureTest, AFailedRowReadEndsTheJobAndTheClientReturns) {
  GridRowFiles files({{"a b", "b c"}, {"c a"}});
  ASSERT_TRUE(files.ok());
  set_widths(8, false, 0);
  GridRun grid(3, {"--rows", files.pattern(), "--fail-read", "1:1"});
  ASSERT_TRUE(grid.started());
  const int32_t code = run_client(grid);
  EXPECT_TRUE(code != 0 || solution->status == -2) << code;
  EXPECT_EQ(handler.reports_with(kMessageGridReadFailed).size(), 1u);
  EXPECT_EQ(grid.wait_end(), kAbortExit);
  EXPECT_EQ(grid.leftover_processes(), 0);
}

// A failure every process agreed on, with the general held before each of
// its sends to the client: the captains are sure to reach the run's end
// first, and the client must still hear the general's message, the status
// and the end of the run before the job ends.
struct HeldCase {
  InputCase input;
  const char* fail_read;  // the launcher's --fail-read, or none
  int mpirun_end;         // refused input ends it with kRefusedExit, a failed read through the abort
};

std::vector<HeldCase> held_cases() {
  std::vector<HeldCase> cases;
  for (const InputCase& c : kCases) cases.push_back({c, nullptr, kRefusedExit});
  const InputCase read_failed{"ARowReadFailed", {{"a b", "b c"}, {"c a"}, {}}, false, 8, 8, 0, -2,
                              kMessageGridReadFailed};
  cases.push_back({read_failed, "1:1", kAbortExit});
  return cases;
}

class GridHeldGeneralTest : public GridInputFixture, public ::testing::WithParamInterface<HeldCase> {
 protected:
  static constexpr int kCaptains = 3;
  static constexpr const char* kHoldMs = "400";
};

TEST_P(GridHeldGeneralTest, TheClientHearsTheAgreedFailureBeforeTheJobEnds) {
  const HeldCase& held = GetParam();
  const InputCase& c = held.input;
  GridRowFiles files(rows_for(c, kCaptains));
  ASSERT_TRUE(files.ok());
  set_widths(c.option_width, c.weights, c.shuffle);
  std::vector<std::string> arguments = {"--rows", files.pattern(), "--label-width", std::to_string(c.launcher_width),
                                        "--weights", c.weights ? "1" : "0", "--hold-client-sends", kHoldMs};
  if (held.fail_read != nullptr) arguments.insert(arguments.end(), {"--fail-read", held.fail_read});
  GridRun grid(kCaptains + 1, arguments);
  ASSERT_TRUE(grid.started());
  // 0: the end of the run arrived after the status.
  EXPECT_EQ(run_client(grid), 0);
  EXPECT_EQ(solution->status, c.status);
  EXPECT_EQ(handler.reports_with(c.message).size(), 1u);
  EXPECT_EQ(grid.wait_end(), held.mpirun_end);
  EXPECT_EQ(grid.leftover_processes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, GridHeldGeneralTest, ::testing::ValuesIn(held_cases()),
                         [](const auto& info) { return std::string(info.param.input.name); });

}  // namespace
