// The size-limit step of a level on the grid, each process holding its share
// of the nodes as a captain (consecutive runs) or none as the general.
#include <algorithm>
#include <string>
#include <vector>

#include "commlib/base/engine_messages.h"
#include "commlib/driver/refine_level.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/grid_slice.h"
#include "tests/support/mpi_grid_fixture.h"
#include "tests/support/partition.h"
#include "tests/support/recursion_graphs.h"

namespace {

class GridRefineLevelTest : public MpiGridTest<EngineTest> {
 protected:
  struct Outcome {
    int32_t code = -1;
    std::vector<int32_t> labels;
    int32_t count = -1;
    int32_t largest = -1;
  };

  // The step on the labels, on this process's share or on one machine.
  Outcome refine(const testhost::EdgeList& edges, const std::vector<int32_t>& labels, int32_t limit, bool on_grid) {
    Outcome outcome;
    EXPECT_EQ(run_inspecting(table_of(edges, 1), [&](CommApp& app) {
      std::copy(labels.begin(), labels.end(), app.labels);
      const int32_t count = *std::max_element(labels.begin(), labels.end()) + 1;
      std::fill(app.community_sizes, app.community_sizes + count, 0);
      for (int32_t label : labels) ++app.community_sizes[label];
      app.community_count = count;
      app.options.size_limit = limit;
      if (on_grid) {
        EXPECT_TRUE(keep_grid_slice(app, rank, captains));
      }
      outcome.code = refineLevel(&app, app.engine_state.work_pool, true);
      if (on_grid) restore_soloist(app);
      outcome.labels.assign(app.labels, app.labels + app.nodes);
      outcome.count = app.community_count;
      outcome.largest = app.largest_community;
      app.engine_state.grid_exchange = nullptr;
      return 0;
    }), 0);
    return outcome;
  }
};

// Refined, joined and split on the grid as on one machine: the same
// partition on every process, the same count, each community within the limit.
TEST_F(GridRefineLevelTest, LargeCommunitiesComeApartAsOnOneMachine) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    std::vector<int32_t> labels;
    int32_t limit;
  };
  std::vector<int32_t> thirds(36);
  for (int32_t i = 0; i < 36; ++i) thirds[i] = i / 12;
  std::vector<int32_t> halves(36);
  for (int32_t i = 0; i < 36; ++i) halves[i] = i % 2;  // each half in pieces no link joins
  const Case cases[] = {
      {"three large communities", both_ways(36, triangle_ring(12)), thirds, 5},
      {"one large, one small", both_ways(8, kTrianglesAndPair), {1, 1, 1, 1, 1, 1, 0, 0}, 3},
      {"no large community: the split alone", both_ways(36, triangle_ring(12)), halves, 100},
  };
  for (const Case& c : cases) {
    const Outcome alone = refine(c.edges, c.labels, c.limit, false);
    const Outcome grid_outcome = refine(c.edges, c.labels, c.limit, true);
    ASSERT_EQ(alone.code, 0) << c.name;
    ASSERT_EQ(grid_outcome.code, 0) << c.name;
    EXPECT_EQ(canonical_partition(grid_outcome.labels), canonical_partition(alone.labels)) << c.name;
    EXPECT_EQ(grid_outcome.count, alone.count) << c.name;
    std::vector<int32_t> sizes(static_cast<size_t>(grid_outcome.count));
    for (int32_t label : grid_outcome.labels) ++sizes[label];
    for (int32_t size : sizes) EXPECT_LE(size, c.limit) << c.name;
  }
}

}  // namespace
