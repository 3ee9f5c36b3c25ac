// Real grid runs: mpirun starts the launcher on three processes (captains 0
// and 1, the general 2) and this process is the client.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commlib/base/engine_messages.h"
#include "commlib/base/job_wire.h"
#include "commlib/input/grid_input_messages.h"
#include "testhost/grid/socket_io.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/grid_client.h"
#include "tests/support/grid_node_rows.h"
#include "tests/support/grid_rows.h"
#include "tests/support/grid_run.h"

namespace {

class GridRunTest : public GridClientTest<EngineTest> {
 protected:
  // The run ended with mpirun's exit code (0, kRefusedExit or kAbortExit), and nothing of it still runs.
  void expect_ended(GridRun& grid, int exit_code) {
    const int code = grid.wait_end();
    ASSERT_NE(code, -1) << "mpirun overstayed";
    EXPECT_EQ(code, exit_code);
    EXPECT_EQ(grid.leftover_processes(), 0);
  }
};

// Every launcher process says its run was refused and exits 1, so mpirun fails too.
TEST_F(GridRunTest, UndirectedInputIsRefusedOnEveryProcessAndTheClientGetsMinusTwo) {
  options->graph_type = 0;
  GridRun grid(3, {});
  ASSERT_TRUE(grid.started());
  EXPECT_EQ(run_client(grid), 0);
  EXPECT_EQ(solution->status, -2);
  EXPECT_EQ(solution->levels, 0);
  const auto refusals = handler.reports_with(kMessageEngineGridUndirected);
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0].level, kLevelError);
  expect_ended(grid, kRefusedExit);
  EXPECT_TRUE(grid.every_rank_refused(3)) << grid.error_output();
}

TEST_F(GridRunTest, ACaptainsRefusedStartEndsTheRunAndTheClientReturns) {
  options->graph_type = 1;
  GridRun grid(3, {"--fail-start", "0"});
  ASSERT_TRUE(grid.started());
  const int32_t code = run_client(grid);
  EXPECT_TRUE(code != 0 || solution->status == -2) << code;
  expect_ended(grid, kAbortExit);
}

TEST_F(GridRunTest, AClientClosingAfter100BytesEndsTheRun) {
  GridRun grid(3, {});
  ASSERT_TRUE(grid.started());
  const int fd = grid.accept_general();
  ASSERT_GE(fd, 0);
  std::vector<uint8_t> part(100, 0);
  EXPECT_EQ(testhost::write_all(fd, part.data(), 100), 0);
  close(fd);
  expect_ended(grid, kAbortExit);
  EXPECT_NE(grid.error_output().find("rank 2: the general's link to the client failed with code 0x803fc00e before "
                                     "the run's options and job arrived"),
            std::string::npos)
      << grid.error_output();
}

// The general fails its k-th allocation, from the first until a run goes through:
// each failing run ends every process and the client in time.
TEST_F(GridRunTest, TheGeneralFailingAnyAllocationEndsTheRunAndTheClientReturns) {
  options->graph_type = 0;  // a refused run: it completes without the grid input
  for (int k = 1;; ++k) {
    GridRun grid(3, {"--fail-allocation", "2:" + std::to_string(k)});
    ASSERT_TRUE(grid.started());
    solution->status = 0;
    const int32_t code = run_client(grid);
    const int ended = grid.wait_end();
    ASSERT_NE(ended, -1) << k;
    EXPECT_EQ(grid.leftover_processes(), 0) << k;
    if (ended == kRefusedExit) {
      EXPECT_EQ(code, 0);
      break;
    }
    EXPECT_EQ(ended, kAbortExit) << k;
    EXPECT_EQ(solution->status, -2) << k << ": code " << code;
    ASSERT_LT(k, 40);
  }
}

// Karate's links in both directions, labels the zero-padded node numbers,
// node v on captain v * captains / 34.
std::vector<std::vector<std::string>> karate_rows(const testhost::EdgeList& edges, int captains) {
  std::vector<std::vector<std::string>> rows(static_cast<size_t>(captains));
  auto add = [&](int32_t from, int32_t to) {
    char row[32];
    std::snprintf(row, sizeof row, "n%05d n%05d", from, to);
    rows[static_cast<size_t>(from * captains / edges.node_count)].push_back(row);
  };
  for (size_t j = 0; j < edges.from.size(); ++j) {
    add(edges.from[j], edges.to[j]);
    add(edges.to[j], edges.from[j]);
  }
  return rows;
}

class GridLevelNotesTest : public GridRunTest, public ::testing::WithParamInterface<int32_t> {};

// The general alone sends a level's notes (the client hears them once per
// level); the captains keep quiet. The memory figures of the last level
// reach the client when the print level asks for them.
TEST_P(GridLevelNotesTest, OnlyTheGeneralNotesAndTheFiguresFollowThePrintLevel) {
  const int32_t print_level = GetParam();
  GridRowFiles files(karate_rows(karate_edges(), 2));
  ASSERT_TRUE(files.ok());
  options->graph_type = 1;
  options->grid_words[kGridWordFromWidth] = 8;
  options->grid_words[kGridWordToWidth] = 8;
  options->print_level = print_level;
  options->debug_level = 1;
  GridRun grid(3, {"--rows", files.pattern(), "--label-width", "8"});
  ASSERT_TRUE(grid.started());
  EXPECT_EQ(run_client(grid), 0);
  EXPECT_EQ(solution->status, 0);
  expect_ended(grid, 0);
  const size_t expected_notes = print_level >= 2 ? 1 : 0;
  EXPECT_EQ(handler.reports_with(kMessageEngineLargestAfterMerge).size(), expected_notes);
  const std::string printed = grid.error_output();
  for (uint32_t code : {kMessageEngineModularity, kMessageEngineSecondPhase, kMessageEngineLargestAfterMerge}) {
    char captain_note[64];
    for (int captain = 0; captain < 2; ++captain) {
      std::snprintf(captain_note, sizeof captain_note, "rank %d: message 0x%08x", captain, code);
      EXPECT_EQ(printed.find(captain_note), std::string::npos) << captain_note;
    }
  }
  if (print_level > 0) {
    EXPECT_GT(solution->memory_first, 0.0);
    EXPECT_GE(solution->memory_second, solution->memory_first);
  } else {
    EXPECT_EQ(solution->memory_first, 0.0);
    EXPECT_EQ(solution->memory_second, 0.0);
  }
}

// A client that sent its job and is gone: the general's first send to it
// fails, and the job ends on every process instead of computing for no one;
// the general says why before the abort.
TEST_F(GridRunTest, AClientGoneAfterItsJobEndsTheJobOnEveryProcess) {
  GridRowFiles files(karate_rows(karate_edges(), 2));
  ASSERT_TRUE(files.ok());
  options->graph_type = 1;
  options->grid_words[kGridWordFromWidth] = 8;
  options->grid_words[kGridWordToWidth] = 8;
  options->resolution_count = 4;
  for (int32_t k = 0; k < 4; ++k) options->resolutions[k] = 1.0 - 0.2 * k;
  GridRun grid(3, {"--rows", files.pattern(), "--label-width", "8"});
  ASSERT_TRUE(grid.started());
  const int fd = grid.accept_general();
  ASSERT_GE(fd, 0);
  std::vector<uint8_t> wire(kJobWireBytes, 0);
  packJobDescriptor(&job, wire.data());
  EXPECT_EQ(testhost::write_all(fd, options, kOptionsWireBytes), 0);
  EXPECT_EQ(testhost::write_all(fd, wire.data(), kJobWireBytes), 0);
  close(fd);
  expect_ended(grid, kAbortExit);
  EXPECT_NE(grid.error_output().find("rank 2: the general's link to the client failed with code 0x803fc00e: the "
                                     "client is gone, so the grid run ends on every process"),
            std::string::npos)
      << grid.error_output();
}

// The launcher reads its own arguments before MPI starts, so it runs here
// without mpirun: a missing or empty link, an unknown switch, a switch
// without its value, a value out of range or no number stops it with the
// switch's name and the reason. Past these checks it would start MPI on
// one process and say it needs a captain instead.
TEST(GridLauncherArguments, ARefusedArgumentStopsTheLauncherWithItsNameBeforeMpiStarts) {
  struct Case {
    const char* arguments;
    const char* reason;
  };
  const Case cases[] = {
      {"", "--link: the client's link is required"},
      {"--threads 2", "--link: the client's link is required"},
      {"--link ''", "--link: an empty path"},
      {"--link", "--link: no value"},
      {"--link /nowhere --bogus 1", "--bogus: no such switch"},
      {"--link /nowhere stray", "stray: no such switch"},
      {"--link /nowhere --threads", "--threads: no value"},
      {"--threads --link /nowhere", "--threads: no value"},
      {"--link /nowhere --weights 2", "--weights 2: a whole number from 0 to 1 expected"},
      {"--link /nowhere --threads 0", "--threads 0: a whole number from 1 to 2147483647 expected"},
      {"--link /nowhere --label-width 8x", "--label-width 8x: a whole number from 1 to 1048576 expected"},
      {"--link /nowhere --timeout-ms 4294967296",
       "--timeout-ms 4294967296: a whole number from 1 to 2147483647 expected"},
      {"--link /nowhere --rows-per-read -1", "--rows-per-read -1: a whole number from 1 to 2147483647 expected"},
      {"--link /nowhere --fail-read 1:2x", "--fail-read 1:2x: RANK:K expected, a rank from 0 and a count from 1"},
      {"--link /nowhere --fail-table 1", "--fail-table 1: RANK:K expected, a rank from 0 and a count from 1"},
  };
  for (const Case& c : cases) {
    const std::string command = std::string(GRID_LAUNCHER_PATH) + " " + c.arguments + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string printed;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, out) != nullptr) printed += chunk;
    const int status = pclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.arguments;
    EXPECT_EQ(printed.rfind(std::string("grid_launcher: ") + c.reason + "\nusage: ", 0), 0u) << printed;
  }
}

INSTANTIATE_TEST_SUITE_P(PrintLevels, GridLevelNotesTest, ::testing::Values(0, 2),
                         [](const auto& info) { return "PrintLevel" + std::to_string(info.param); });

// Each level's exchange of the links inside communities replaces the one
// before. What the largest process holds at the last level then grows with
// the level count only by the levels' own results, at most one int32 per
// node and level; the exchange sets of karate's refined levels are larger.
TEST_F(GridRunTest, TheMemoryHeldAtTheLastLevelGrowsOnlyByTheLevelsResults) {
  const testhost::EdgeList edges = karate_edges();
  GridRowFiles files(node_rows_by_captain(edges, 3));
  ASSERT_TRUE(files.ok());
  options->graph_type = 1;
  options->grid_words[kGridWordFromWidth] = 8;
  options->grid_words[kGridWordToWidth] = 8;
  options->print_level = 1;
  options->size_limit = 5;
  constexpr int32_t kLevels[] = {1, 4};
  double held[2] = {};
  for (int32_t run = 0; run < 2; ++run) {
    options->resolution_count = kLevels[run];
    for (int32_t k = 0; k < kLevels[run]; ++k) options->resolutions[k] = 1.0;
    GridRun grid(4, {"--rows", files.pattern(), "--label-width", "8"});
    ASSERT_TRUE(grid.started());
    ASSERT_EQ(run_client(grid), 0) << kLevels[run] << " levels";
    ASSERT_EQ(solution->status, 0) << kLevels[run] << " levels";
    expect_ended(grid, 0);
    held[run] = solution->memory_second * 1048576.0;
  }
  EXPECT_GT(held[0], 0.0);
  EXPECT_LE(held[1] - held[0], (kLevels[1] - kLevels[0]) * 4.0 * edges.node_count);
}

}  // namespace
