// The general's store of three fabricated levels, read by the client at the
// other end of a socket pair.
#include <gtest/gtest.h>

#include "commlib/results/level_store.h"
#include "tests/support/general_link_fixture.h"

namespace {

using GeneralLevels = GeneralLinkTest;

TEST_F(GeneralLevels, TheClientStoresTheLevelsFiguresAndTableTheGeneralSent) {
  options->resolution_count = 3;
  const std::vector<std::vector<int32_t>> sizes = {{5, 3, 2, 2}, {7, 5}, {12}};
  CommApp app{};
  app.role = kRoleGeneral;
  app.nodes = 12;
  app.engine_state.input_links = 31;
  for (int32_t t = 0; t < kCommTasks; ++t) app.task_times[t] = 0.5 * t;
  general_solution.memory_first = 3.25;
  general_solution.memory_second = 9.75;
  void* general_table = nullptr;
  for (int32_t k = 0; k < 3; ++k) {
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
  general_solution.status = -2;
  ASSERT_EQ(saveLevelSolution(record, kRoleGeneral, nullptr, &app, options, &general_solution, nullptr), 0);
  EXPECT_EQ(general_solution.level_pool, nullptr);
  ASSERT_EQ(end_and_run_client(), 0);
  EXPECT_EQ(solution->status, -2);
  EXPECT_EQ(solution->levels, 0);
}

}  // namespace
