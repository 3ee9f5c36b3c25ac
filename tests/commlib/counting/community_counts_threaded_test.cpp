#include <vector>

#include "commlib/counting/community_counts.h"
#include "tests/support/engine_fixture.h"

namespace {

using CommunityCountsTest = EngineTest;

// Labels 0, 0, 2, 2, 2: sizes 2, 0, 3, 0, 0, then the counters go back to 0.
// On 8 workers the last chunks are empty.
TEST_F(CommunityCountsTest, CountCopyAndReset) {
  for (int32_t threads : {1, 4, 8}) {
    options->engine_threads = threads;
    EXPECT_EQ(run_inspecting(table_of(edge_list(5, {{0, 1}, {2, 3}, {3, 4}})), [](CommApp& app) {
      const std::vector<int32_t> labels = {0, 0, 2, 2, 2};
      std::copy(labels.begin(), labels.end(), app.labels);
      std::fill(app.community_sizes, app.community_sizes + 5, -1);
      EXPECT_EQ(countCommunityNodes(&app), 0);
      EXPECT_EQ(std::vector<int32_t>(app.community_sizes, app.community_sizes + 5),
                (std::vector<int32_t>{2, 0, 3, 0, 0}));
      EXPECT_EQ(app.label_counters[2].count, 3);
      EXPECT_EQ(resetCommunityCounters(&app), 0);
      for (int32_t l = 0; l < 5; ++l) EXPECT_EQ(app.label_counters[l].count, 0);
      EXPECT_EQ(app.community_sizes[2], 3) << "the sizes stay";
      return 0;
    }), 0) << threads << " threads";
  }
}

}  // namespace
