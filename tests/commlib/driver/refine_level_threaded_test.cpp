/*
 * Refines one hand-made labelling under several size limits and checks the partition, the
 * community count and the reports. The fixture's relabel sets up the graph and labels and calls
 * back into computeQ and then refineLevel; the test reads the new labels and the handler's
 * messages.
 */
#include <string>
#include <vector>

#include "commlib/base/engine_messages.h"
#include "commlib/components/compute_q.h"
#include "commlib/driver/refine_level.h"
#include "tests/support/labelling_fixture.h"
#include "tests/support/partition.h"

namespace {

// A clique of five (0 to 4), two triangles joined by a link (5 to 10) and a pair (11, 12).
class RefineLevelTest : public LabellingTest {
 protected:
  int32_t refine(const std::vector<int32_t>& labels, int32_t limit, bool last_level, std::vector<int32_t>* out,
                 int32_t* count) {
    options->size_limit = limit;
    testhost::EdgeList edges = edge_list(13, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3},
                                              {2, 4}, {3, 4}, {5, 6}, {6, 7}, {5, 7}, {8, 9}, {9, 10}, {8, 10},
                                              {7, 8}, {11, 12}});
    return relabel(
        edges, labels,
        [&](CommApp& app) {
          // The sizes and the largest community of the labelling, as the level has them.
          int32_t count = 0;
          // Labels count from 0, so the highest plus one is the number of communities; the
          // labelling below gives 3. This count hides the output parameter of the same name.
          for (int32_t label : labels) count = std::max(count, label + 1);
          app.community_count = count;
          // A failing computeQ ends the callback with its code, and refineLevel is not run.
          const int32_t code = computeQ(&app, app.role, app.engine_state.work_pool);
          return code != 0 ? code : refineLevel(&app, app.engine_state.work_pool, last_level);
        },
        out, count);
  }
};

TEST_F(RefineLevelTest, LargeCommunitiesRefinedSplitAndWarnedAfterTheLastLevel) {
  struct Case {
    std::string name;
    int32_t limit;
    bool last_level;
    std::vector<int32_t> refined;  // up to numbering
    size_t still_too_large;        // warnings
  };
  // Community 0 is the clique of five, 1 holds both triangles (six nodes) and 2 is the pair.
  const std::vector<int32_t> three = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2};
  // At limit 3 the six nodes fall into two triangles of 3, while the clique stays at 5 and earns
  // the one warning. At limit 5 only the six nodes are too large, as a community of exactly the
  // limit is within it.
  const Case cases[] = {
      {"the clique cannot be split: warned after the last level", 3, true,
       {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3}, 1},
      {"not before it", 3, false, {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3}, 0},
      {"every community within the limit", 5, true, {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3}, 0},
      {"no limit: nothing happens", 0, true, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2}, 0},
  };
  options->print_level = 2;
  for (const Case& c : cases) {
    // Reports of the case before would otherwise be counted again.
    handler.clear();
    std::vector<int32_t> out;
    int32_t count = 0;
    EXPECT_EQ(refine(three, c.limit, c.last_level, &out, &count), 0) << c.name;
    EXPECT_EQ(canonical_partition(out), c.refined) << c.name;
    EXPECT_EQ(count, *std::max_element(c.refined.begin(), c.refined.end()) + 1) << c.name;
    EXPECT_EQ(handler.reports_with(kMessageEngineStillTooLarge).size(), c.still_too_large) << c.name;
    const auto largest = handler.reports_with(kMessageEngineLargestAfterRecursion);
    // The report comes once whenever a limit is set, even before the last level. It names 5 in
    // each such case because the clique stays whole.
    ASSERT_EQ(largest.size(), c.limit > 0 ? 1u : 0u) << c.name;
    if (!largest.empty()) { EXPECT_EQ(std::get<double>(largest[0].arguments.at(0)), 5.0) << c.name; }
  }
}

}  // namespace
