#include <algorithm>
#include <string>
#include <vector>

#include "commlib/base/grid_exchange.h"
#include "commlib/links/exchange_links.h"
#include "commlib/recursion/grid_recursion.h"
#include "tests/support/grid_engine_fixture.h"
#include "tests/support/partition.h"
#include "tests/support/recursion_graphs.h"

namespace {

class GridRecursionTest : public GridEngineTest {
 protected:
  struct Outcome {
    int32_t code = -1;
    std::vector<int32_t> labels;  // this process's after the join
    std::vector<int32_t> owner;
    int32_t count = -1;           // the general's
  };

  // The exchange, then the refinement and the join on every process.
  Outcome refine_on_grid(const testhost::EdgeList& edges, const std::vector<int32_t>& labels, int32_t limit) {
    Outcome outcome;
    options->size_limit = limit;
    const int32_t communities = *std::max_element(labels.begin(), labels.end()) + 1;
    HostPool* general_pool = host.create_test_pool("gridCommMain");
    outcome.code = in_grid_role(edges, labels, communities, [&](CommApp& app) {
      HostPool* pool = general() ? general_pool : app.engine_state.work_pool;
      int32_t code = captainExchangeLinks(pool, &app);
      if (code != 0) return code;
      outcome.owner.assign(app.engine_state.grid_exchange->owner,
                           app.engine_state.grid_exchange->owner + communities);
      code = runGridRecursion(pool, &app);
      outcome.labels.assign(app.labels, app.labels + app.nodes);
      outcome.count = app.community_count;
      app.engine_state.grid_exchange = nullptr;
      return code;
    });
    host_pool_destroy(general_pool);
    return outcome;
  }
};

// Without a large community every captain numbers its own communities
// densely, and the general puts each captain's numbers after those of the
// captains before it: the labels fill every number exactly once.
TEST_F(GridRecursionTest, JoinPutsEachCaptainAfterThoseBeforeIt) {
  const testhost::EdgeList edges = both_ways(36, triangle_ring(12));
  std::vector<int32_t> labels(36);
  for (int32_t i = 0; i < 36; ++i) labels[i] = i / 6;  // six communities of two triangles
  const Outcome outcome = refine_on_grid(edges, labels, 100);
  ASSERT_EQ(outcome.code, 0);
  std::vector<int32_t> offset(static_cast<size_t>(captains) + 1, 0);
  std::vector<int32_t> number(6, -1);
  for (int32_t c = 0; c < captains; ++c) {
    offset[c + 1] = offset[c];
    for (int32_t g = 0; g < 6; ++g)
      if (outcome.owner[g] == c) number[g] = offset[c + 1]++;
  }
  std::vector<int32_t> expected(36);
  for (int32_t i = 0; i < 36; ++i) expected[i] = number[labels[i]];
  EXPECT_EQ(outcome.labels, expected);
  if (general()) {
    EXPECT_EQ(outcome.count, 6);
  }
}

// Large communities come apart on the captains that own them as they do on
// one machine (directed input: each piece's sub-problem is the same).
TEST_F(GridRecursionTest, LargeCommunitiesRefinedAsOnOneMachine) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    std::vector<int32_t> labels;
    int32_t limit;
  };
  std::vector<int32_t> thirds(36);
  for (int32_t i = 0; i < 36; ++i) thirds[i] = i / 12;
  const Case cases[] = {
      {"three large communities", both_ways(36, triangle_ring(12)), thirds, 5},
      {"one large, one small", both_ways(8, kTrianglesAndPair), {1, 1, 1, 1, 1, 1, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    for (int32_t threads : {1, 2}) {
      options->engine_threads = threads;
      const std::vector<int32_t> alone = refine_on_one_machine(c.edges, c.labels, c.limit);
      const Outcome outcome = refine_on_grid(c.edges, c.labels, c.limit);
      ASSERT_EQ(outcome.code, 0) << c.name;
      EXPECT_EQ(canonical_partition(outcome.labels), canonical_partition(alone)) << c.name << ", " << threads;
      if (general()) {
        EXPECT_EQ(outcome.count, *std::max_element(alone.begin(), alone.end()) + 1) << c.name;
      }
    }
  }
}

}  // namespace
