#include <vector>

#include "commlib/base/label_node_state.h"
#include "commlib/counting/community_counts.h"
#include "tests/support/engine_fixture.h"

namespace {

using CommunityCountsTest = EngineTest;

// Labels 0, 0, 2, 2, 2: sizes 2, 0, 3, 0, 0, and the counters are 0 again.
// On 8 workers the last chunks are empty.
TEST_F(CommunityCountsTest, CountsBecomeSizesAndCountersReturnToZero) {
  for (int32_t threads : {1, 4, 8}) {
    options->engine_threads = threads;
    EXPECT_EQ(run_inspecting(table_of(edge_list(5, {{0, 1}, {2, 3}, {3, 4}})), [](CommApp& app) {
      const std::vector<int32_t> labels = {0, 0, 2, 2, 2};
      std::copy(labels.begin(), labels.end(), app.labels);
      std::fill(app.community_sizes, app.community_sizes + 5, -1);
      EXPECT_EQ(countCommunityNodes(&app), 0);
      EXPECT_EQ(std::vector<int32_t>(app.community_sizes, app.community_sizes + 5),
                (std::vector<int32_t>{2, 0, 3, 0, 0}));
      for (int32_t l = 0; l < 5; ++l) EXPECT_EQ(app.label_counters[l].count, 0);
      return 0;
    }), 0) << threads << " threads";
  }
}

// Thousands of labels scattered over the nodes, a few of them on a third of
// the nodes each: labels meet in the workers' own tables and push each other
// out, and every count still arrives once, whether the labels are counted
// where they stand or taken from the update's choices as they are counted (a
// single machine's loop).
TEST_F(CommunityCountsTest, ScatteredAndRecurringLabelsAreCountedExactly) {
  constexpr int32_t kNodes = 6000;
  std::vector<int32_t> labels(kNodes);
  std::vector<LabelNodeState> chosen(kNodes);
  std::vector<int32_t> expected(kNodes, 0);
  for (int32_t i = 0; i < kNodes; ++i) {
    labels[i] = i % 3 == 0 ? (i / 3) % 4 : static_cast<int32_t>((int64_t{i} * 7919) % kNodes);
    chosen[i].new_label = labels[i];
    ++expected[labels[i]];
  }
  for (const bool taken : {false, true}) {
    for (int32_t threads : {1, 3, 8}) {
      options->engine_threads = threads;
      EXPECT_EQ(run_inspecting(table_of(edge_list(kNodes, {{0, 1}})), [&](CommApp& app) {
        if (taken) {
          std::fill(app.labels, app.labels + kNodes, 0);
          LabelNodeState* const own = app.label_states;
          app.label_states = chosen.data();
          EXPECT_EQ(gatherAndCountCommunities(&app), 0);
          EXPECT_EQ(handOverCommunityCounts(&app), 0);
          app.label_states = own;
        } else {
          std::copy(labels.begin(), labels.end(), app.labels);
          EXPECT_EQ(countCommunityNodes(&app), 0);
        }
        EXPECT_EQ(std::vector<int32_t>(app.labels, app.labels + kNodes), labels);
        EXPECT_EQ(std::vector<int32_t>(app.community_sizes, app.community_sizes + kNodes), expected);
        int64_t left = 0;
        for (int32_t l = 0; l < kNodes; ++l) left += app.label_counters[l].count != 0;
        EXPECT_EQ(left, 0);
        return 0;
      }), 0) << threads << " threads" << (taken ? ", labels taken from the update" : "");
    }
  }
}

}  // namespace
