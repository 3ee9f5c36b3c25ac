// Real grid runs: mpirun starts the launcher on three processes (captains 0
// and 1, the general 2) and this process is the client.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "commlib/base/engine_messages.h"
#include "commlib/base/job_wire.h"
#include "testhost/grid/socket_io.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/grid_run.h"

namespace {

class GridRunTest : public EngineTest {
 protected:
  // Runs the client against the general of a started grid; the client's code.
  int32_t run_client(GridRun& grid) {
    const int fd = grid.accept_general();
    if (fd < 0) return testhost::kLinkClosed;
    testhost::SocketClientChannel channel(fd, 60000);
    void* table = nullptr;
    return record->run(record, &channel, 1, nullptr, options, &job, solution, &table);
  }
  // The run ended, by the binding's abort (-1) when it failed, and nothing of it still runs.
  void expect_ended(GridRun& grid, bool aborted) {
    const int code = grid.wait_end();
    ASSERT_NE(code, -1) << "mpirun overstayed";
    EXPECT_EQ(code, aborted ? kAbortExit : 0);
    EXPECT_EQ(grid.leftover_processes(), 0);
  }
  static constexpr int kAbortExit = 255;
  JobDescriptor job{};
};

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
  expect_ended(grid, false);
}

TEST_F(GridRunTest, ACaptainsRefusedStartEndsTheRunAndTheClientReturns) {
  options->graph_type = 1;
  GridRun grid(3, {"--fail-start", "0"});
  ASSERT_TRUE(grid.started());
  const int32_t code = run_client(grid);
  EXPECT_TRUE(code != 0 || solution->status == -2) << code;
  expect_ended(grid, true);
}

TEST_F(GridRunTest, AClientClosingAfter100BytesEndsTheRun) {
  GridRun grid(3, {});
  ASSERT_TRUE(grid.started());
  const int fd = grid.accept_general();
  ASSERT_GE(fd, 0);
  std::vector<uint8_t> part(100, 0);
  EXPECT_EQ(testhost::write_all(fd, part.data(), 100), 0);
  close(fd);
  expect_ended(grid, true);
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
    if (ended == 0) {
      EXPECT_EQ(code, 0);
      break;
    }
    EXPECT_EQ(ended, kAbortExit) << k;
    EXPECT_TRUE(code != 0 || solution->status == -2) << k << ": code " << code;
    ASSERT_LT(k, 40);
  }
}

}  // namespace
