// The general's store of three fabricated levels, read by the client at the
// other end of a socket pair.
#include <gtest/gtest.h>

#include "commlib/driver/grid_run_end.h"
#include "commlib/results/level_store.h"
#include "tests/support/general_link_fixture.h"

namespace {

using GeneralLevels = GeneralLinkTest;

TEST_F(GeneralLevels, TheClientStoresTheLevelsFiguresAndTableTheGeneralSent) {
  options->resolution_count = 3;
  // Each level splits the same 12 nodes: 5 + 3 + 2 + 2, then 7 + 5, then 12 alone.
  const std::vector<std::vector<int32_t>> sizes = {{5, 3, 2, 2}, {7, 5}, {12}};
  CommApp app{};
  app.role = kRoleGeneral;
  app.nodes = 12;
  app.engine_state.input_links = 31;
  // A different time for each task, so a swapped row would show. Task 8 gets 4.0, and the 18.0 its
  // share is taken of is 0.5 times the sum of 0 to 8.
  for (int32_t t = 0; t < kCommTasks; ++t) app.task_times[t] = 0.5 * t;
  general_solution.memory_first = 3.25;
  general_solution.memory_second = 9.75;
  // One pointer goes through all three calls, and what it names at the end is compared with the
  // client's table.
  void* general_table = nullptr;
  for (int32_t k = 0; k < 3; ++k) {
    // This copy lives for one pass of the loop only, so the store needs its own copy of the sizes
    // for the later checks on general_solution to hold.
    std::vector<int32_t> level_sizes = sizes[k];
    app.resolution_index = k;
    app.community_count = static_cast<int32_t>(level_sizes.size());
    app.community_sizes = level_sizes.data();
    app.modularity = 0.1 * (k + 1);
    ASSERT_EQ(saveLevelSolution(record, kRoleGeneral, nullptr, &app, options, &general_solution, &general_table), 0);
  }
  void* client_table = nullptr;
  ASSERT_EQ(end_and_run_client(&client_table), 0);
  EXPECT_EQ(solution->status, 0);
  ASSERT_EQ(solution->levels, 3);
  ASSERT_EQ(general_solution.levels, 3);
  EXPECT_EQ(solution->nodes, 12);
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t m = general_solution.communities[k];
    ASSERT_EQ(solution->communities[k], m);
    // Compared exactly, not within a tolerance: the figure has to arrive unchanged.
    EXPECT_EQ(solution->modularity[k], general_solution.modularity[k]);
    EXPECT_EQ(std::vector<int32_t>(solution->community_sizes[k], solution->community_sizes[k] + m), sizes[k]);
    EXPECT_EQ(std::vector<int32_t>(general_solution.community_sizes[k], general_solution.community_sizes[k] + m),
              sizes[k]);
  }
  EXPECT_EQ(solution->memory_first, 3.25);
  EXPECT_EQ(solution->memory_second, 9.75);
  EXPECT_EQ(solution->remote_link_count, 31);
  const auto* sent = extensions.plisk.table(static_cast<PliskTable*>(general_table));
  const auto* received = extensions.plisk.table(static_cast<PliskTable*>(client_table));
  ASSERT_NE(sent, nullptr);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->rows, sent->rows);
  EXPECT_EQ(std::get<std::u16string>(received->rows[8][0]), u"Recursive Run");
  EXPECT_EQ(std::get<double>(received->rows[8][1]), 4.0);
  EXPECT_EQ(std::get<double>(received->rows[8][2]), 4.0 / 18.0);
}

TEST_F(GeneralLevels, ARefusedLevelCarriesOnlyItsStatus) {
  CommApp app{};
  // Set before the store is called, which then sends the status, makes no pool and still returns
  // 0, since passing on a refusal is no failure.
  general_solution.status = -2;
  ASSERT_EQ(saveLevelSolution(record, kRoleGeneral, nullptr, &app, options, &general_solution, nullptr), 0);
  EXPECT_EQ(general_solution.level_pool, nullptr);
  ASSERT_EQ(end_and_run_client(), 0);
  EXPECT_EQ(solution->status, -2);
  EXPECT_EQ(solution->levels, 0);
}

// The general failing any allocation of its store, on either of two levels:
// the client hears a run that failed, never a level cut short.
TEST_F(GeneralLevels, AFailedAllocationReachesTheClientAsAFailedRunNeverAsHalfALevel) {
  options->resolution_count = 2;
  // Answers success without moving any data, so the test needs no other process; the figures are
  // not checked here.
  grid.all_reduce = [](const void*, void*, int32_t, HostGridWord, HostGridWord, HostGridWord) { return 0; };
  for (int64_t k = 1;; ++k) {
    SCOPED_TRACE(k);
    // Every round runs the client to its end, so each starts with a new link and an empty store.
    // The old store is freed first, because the assignment would lose its pointers.
    connect();
    freeSolutionMemory(&general_solution);
    general_solution = CommSolution{};
    CommApp app = five_node_level();
    host.fail_allocation_at(k);
    int32_t code = kStatusOk;
    for (int32_t level = 0; level < 2 && code == kStatusOk; ++level) {
      app.resolution_index = level;
      code = saveLevelSolution(record, kRoleGeneral, nullptr, &app, options, &general_solution, nullptr);
    }
    // Switched off before the client runs, as it shares this host and its own allocations must not
    // fail.
    host.fail_allocation_at(0);
    EXPECT_EQ(endGridRun(record, kRoleGeneral, code), code);
    // The client's run returns kStatusOk in both outcomes; the general's failure shows only in the
    // solution's status.
    ASSERT_EQ(record->run(record, channel.get(), 1, nullptr, options, &job, solution, nullptr), kStatusOk);
    if (code == kStatusOk) {
      EXPECT_EQ(solution->status, 0);
      EXPECT_EQ(solution->levels, 2);
      break;
    }
    EXPECT_EQ(code, kStatusOutOfMemory);
    EXPECT_EQ(solution->status, -2);
    // Stops the loop if no round ever succeeds; normally it ends once k is past the last
    // allocation of both levels.
    ASSERT_LT(k, 40);
  }
}

}  // namespace
