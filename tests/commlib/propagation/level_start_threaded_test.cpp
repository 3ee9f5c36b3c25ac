// The start of a level: every node its own label of size 1, and local node i
// the (i + 1)-th draw from the base state, whichever worker sets it.
#include <string>
#include <vector>

#include "commlib/base/label_node_state.h"
#include "commlib/propagation/level_start.h"
#include "core/util/random.h"
#include "tests/support/engine_fixture.h"

namespace {

using LevelStartTest = EngineTest;

TEST_F(LevelStartTest, EveryThreadCountGivesTheDrawsInNodeOrder) {
  // A state of 2^31 - 1 draws 0 first and then reads the clock (fixed here): no skipping past it.
  host.set_fake_clock(12.345, 0.0);
  const int64_t bases[] = {1234, -7, (int64_t{9} << 32) | 5, 0x7FFFFFFF};
  testhost::EdgeList edges = edge_list(37, {});
  for (int32_t v = 0; v + 1 < 37; v += 2) edges.from.push_back(v), edges.to.push_back(v + 1);
  for (int64_t base : bases) {
    std::vector<int64_t> expected;
    int64_t state = base;
    for (int32_t i = 0; i < 37; ++i) {
      Random_Next(&state);
      expected.push_back(state);
    }
    for (int32_t threads : {1, 3, 8}) {
      options->engine_threads = threads;
      const std::string where = std::to_string(base) + ", " + std::to_string(threads) + " threads";
      EXPECT_EQ(run_inspecting(table_of(edges), [&](CommApp& app) {
        std::fill(app.labels, app.labels + app.nodes, -1);
        std::fill(app.community_sizes, app.community_sizes + app.nodes, 0);
        app.engine_state.generator_base = base;
        EXPECT_EQ(startLabelLevel(&app, app.engine_state.work_pool), 0) << where;
        EXPECT_EQ(app.community_count, 37) << where;
        for (int32_t i = 0; i < 37; ++i) {
          EXPECT_EQ(app.labels[i], i) << where;
          EXPECT_EQ(app.community_sizes[i], 1) << where;
          EXPECT_EQ(app.label_states[i].generator, expected[i]) << where << ", node " << i;
        }
        endLabelLevel(&app, app.engine_state.work_pool);
        return 0;
      }), 0);
    }
  }
  expect_nothing_left("level start");
}

}  // namespace
