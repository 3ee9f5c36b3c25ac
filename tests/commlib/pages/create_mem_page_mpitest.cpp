// A captain's pages with and without the job's self-link switch: with it, a
// node listing more than one entry leaves out its self-links; a lone
// self-link stays; without it every entry stays, as on one machine.
#include <string>
#include <vector>

#include "tests/support/grid_engine_fixture.h"

namespace {

using GridPagesTest = GridEngineTest;

TEST_F(GridPagesTest, TheSelfLinkSwitchLeavesOutSelfLinksOfLongerLists) {
  // Node 0: a self-link among two links; node 1: a lone self-link; node 2:
  // two self-links; node 3: none. Every node spreads to the others' captains.
  testhost::EdgeList rows;
  rows.node_count = 4;
  rows.from = {0, 0, 0, 1, 2, 2, 3, 3};
  rows.to = {1, 0, 3, 1, 2, 2, 0, 2};
  rows.weights = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0};
  struct Case {
    int32_t self_link_switch;
    std::vector<std::vector<int32_t>> neighbours;  // per node
    std::vector<std::vector<double>> weights;
  };
  const Case cases[] = {
      {0, {{1, 0, 3}, {1}, {2, 2}, {0, 2}}, {{1.0, 2.0, 3.0}, {4.0}, {5.0, 6.0}, {7.0, 8.0}}},
      {1, {{1, 3}, {1}, {}, {0, 2}}, {{1.0, 3.0}, {4.0}, {}, {7.0, 8.0}}},
  };
  for (const Case& c : cases) {
    const GridSplit split = split_nodes(rows.node_count, captains, false);
    GraphLinkTable* table = table_of(rows, 1);
    EXPECT_EQ(run_inspecting(table, [&](CommApp& app) {
      app.job.words[4] = c.self_link_switch;
      EXPECT_EQ(become_grid_process(app, split), 0);
      std::vector<int32_t> seen;
      for (const WalkedRecord& record : walk_all(app)) {
        seen.push_back(record.node);
        EXPECT_EQ(record.neighbours, c.neighbours[static_cast<size_t>(record.node)]) << c.self_link_switch;
        EXPECT_EQ(record.weights, c.weights[static_cast<size_t>(record.node)]) << c.self_link_switch;
      }
      std::vector<int32_t> own;
      for (int32_t i = 0; i < app.engine_state.local_nodes; ++i) own.push_back(app.engine_state.first_node_id + i);
      EXPECT_EQ(seen, own);
      forget_split(app);
      return 0;
    }), 0);
  }
}

}  // namespace
