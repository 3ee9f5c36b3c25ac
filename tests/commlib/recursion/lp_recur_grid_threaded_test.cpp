/*
 * Runs lpRecurGrid in a single process and compares its result with the refinement on one machine.
 * A helper builds the GridExchange by hand, runs the refinement inside an engine run and turns the
 * arrays it leaves in the exchange back into one label per node. The tests cover the refined
 * partition, a process that owns no community, links naming foreign nodes, and failures injected
 * one after another. The engine state only points at the exchange, so each test must detach it
 * before the local arrays behind it go.
 */
#include <cstring>
#include <string>
#include <vector>

#include "commlib/base/grid_exchange.h"
#include "commlib/recursion/lp_recur.h"
#include "commlib/recursion/lp_recur_grid.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/partition.h"
#include "tests/support/recursion_faults.h"
#include "tests/support/recursion_graphs.h"

namespace {

class LpRecurGridTest : public EngineTest {
 protected:
  struct Outcome {
    int32_t code = -1;
    std::vector<int32_t> labels;  // joined: every own node's new number
    int32_t count = -1;
    bool options_kept = false;
  };

  // One captain that owns every community and received every link inside one.
  Outcome refine_grid(const testhost::EdgeList& edges, const std::vector<int32_t>& labels, int32_t limit,
                      const std::function<void()>& arm = [] {}) {
    Outcome outcome;
    EXPECT_EQ(run_inspecting(table_of(edges, 1), [&](CommApp& app) {
      const int32_t count = *std::max_element(labels.begin(), labels.end()) + 1;
      // The run's labelling is replaced, so sizes and count are rebuilt from the new labels; old
      // values would describe other communities. The largest label plus one gives the count, hence
      // labels must not be empty.
      std::copy(labels.begin(), labels.end(), app.labels);
      std::fill(app.community_sizes, app.community_sizes + count, 0);
      for (int32_t label : labels) ++app.community_sizes[label];
      app.community_count = count;
      app.options.size_limit = limit;
      std::vector<int32_t> owner(static_cast<size_t>(count), 0);
      std::vector<int32_t> own(static_cast<size_t>(count));
      for (int32_t g = 0; g < count; ++g) own[g] = g;
      std::vector<GridIntraLink> links;
      // Links between communities are dropped here, as the exchange is to hold only those with
      // both ends in one community.
      for (size_t i = 0; i < edges.from.size(); ++i)
        if (labels[edges.from[i]] == labels[edges.to[i]])
          links.push_back({edges.from[i], edges.to[i], edges.weights[i]});
      // The links go in as raw bytes with their number and record size. Owner, own and link arrays
      // stay in this scope and must outlive the call.
      GridExchange exchange{owner.data(), count, reinterpret_cast<uint8_t*>(links.data()),
                            static_cast<int64_t>(links.size()), kGridIntraLinkBytes, count, own.data(),
                            static_cast<int32_t>(labels.size()), nullptr, nullptr, 0, 0};
      app.engine_state.grid_exchange = &exchange;
      app.role = kRoleCaptain;
      app.general_rank = 1;
      HostPool* pool = host.create_test_pool("gridCommMain");
      const CommOptions before = app.options;
      // Faults are armed after all setup and disarmed straight after the call, so only lpRecurGrid
      // can meet them, not the pool creation above or the rest of the run.
      arm();
      outcome.code = lpRecurGrid(pool, &app);
      disarm_recursion_faults(host);
      outcome.options_kept = std::memcmp(&before, &app.options, sizeof before) == 0;
      // After a failure the labels stay empty and the count stays -1, since the result arrays are
      // read only on success. A node missing from local_node would keep -1.
      if (outcome.code == 0) {
        outcome.labels.assign(labels.size(), -1);
        for (int32_t j = 0; j < exchange.own_nodes; ++j) outcome.labels[exchange.local_node[j]] = exchange.relabel[j];
        outcome.count = exchange.small_count;
      }
      // Role, rank and exchange go back before the run continues, because the engine finishes as a
      // soloist and the exchange dies with this callback. Returning 0 keeps a refinement error in
      // the outcome instead of failing the run.
      app.role = kRoleSoloist;
      app.general_rank = 0;
      app.engine_state.grid_exchange = nullptr;
      host_pool_destroy(pool);
      return 0;
    }), 0);
    return outcome;
  }

  // Hides the fixture's check of the same name and calls it first, then looks for pools by name,
  // including the one refine_grid creates and destroys itself.
  void expect_nothing_left(const std::string& what) {
    EngineTest::expect_nothing_left(what.c_str());
    for (const std::string& name : host.live_pool_names())
      EXPECT_TRUE(name != "gridCommMain" && name != "qv_app Pool" && name != "lp worker pool" &&
                  name != "createSolutionMemory" && name != "commMainOld_new" && name != "initApp")
          << what << ": pool " << name;
  }
};

TEST_F(LpRecurGridTest, OwnCommunitiesRefinedAsOneMachineRefinesThem) {
  const LinkPairs ring = triangle_ring(12);
  std::vector<int32_t> halves(36);
  // Nodes 0 to 17 get community 1 and the rest community 0, so the numbers run against the node
  // order. Each half has 18 nodes, well over the limit of 5.
  for (int32_t i = 0; i < 36; ++i) halves[i] = i < 18 ? 1 : 0;
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    std::vector<int32_t> labels;
    int32_t limit;
    int32_t count;
  };
  // In the first row community 1 has 6 nodes, over the limit of 3, and splits in two beside the
  // pair: 3 in all. In the second the sizes are 3, 2 and 3, and a size equal to the limit is not
  // large. A count of -1 means it is taken from the one-machine result.
  const Case cases[] = {
      {"the two triangles come apart after the small pair", both_ways(8, kTrianglesAndPair),
       {1, 1, 1, 1, 1, 1, 0, 0}, 3, 3},
      {"no large community: each keeps its nodes, numbered densely", both_ways(8, kTrianglesAndPair),
       {2, 2, 2, 0, 0, 0, 1, 1}, 3, 3},
      {"a ring of triangles in two halves", both_ways(36, ring), halves, 5, -1},
  };
  for (const Case& c : cases) {
    // The reference is computed once per case, so both thread counts are held to the same
    // partition.
    const std::vector<int32_t> alone = refine_on_one_machine(c.edges, c.labels, c.limit);
    for (int32_t threads : {1, 3}) {
      options->engine_threads = threads;
      const Outcome outcome = refine_grid(c.edges, c.labels, c.limit);
      ASSERT_EQ(outcome.code, 0) << c.name;
      EXPECT_TRUE(outcome.options_kept) << c.name;
      EXPECT_EQ(canonical_partition(outcome.labels), canonical_partition(alone)) << c.name << ", " << threads;
      const int32_t pieces = *std::max_element(alone.begin(), alone.end()) + 1;
      EXPECT_EQ(outcome.count, c.count < 0 ? pieces : c.count) << c.name;
      expect_nothing_left(c.name);
    }
  }
}

TEST_F(LpRecurGridTest, WithoutOwnCommunitiesNothingChanges) {
  for (int32_t role : {kRoleCaptain, kRoleGeneral}) {
    CommApp app{};
    app.role = role;
    std::vector<int32_t> labels = {0, 0, 1};
    app.labels = labels.data();
    app.nodes = 3;
    app.community_count = 2;
    // Both communities belong to owner 1 and the zeroed exchange lists no own ones, so the call
    // must succeed without touching labels, setting relabel or leaving a block in the pool.
    int32_t owner[] = {1, 1};
    GridExchange exchange{};
    exchange.owner = owner;
    exchange.owner_count = 2;
    app.engine_state.grid_exchange = &exchange;
    HostPool* pool = host.create_test_pool("gridCommMain");
    EXPECT_EQ(lpRecurGrid(pool, &app), 0) << role;
    EXPECT_EQ(labels, (std::vector<int32_t>{0, 0, 1})) << role;
    EXPECT_EQ(exchange.relabel, nullptr) << role;
    EXPECT_EQ(exchange.small_count, 0) << role;
    EXPECT_EQ(testhost::FakePool::of(pool)->live_blocks(), 0) << role;
    host_pool_destroy(pool);
  }
}

// A received link that names a node of no own community is refused.
TEST_F(LpRecurGridTest, LinksOutsideTheOwnCommunitiesAreRefused) {
  const testhost::EdgeList edges = both_ways(8, kTrianglesAndPair);
  EXPECT_EQ(run_inspecting(table_of(edges, 1), [&](CommApp& app) {
    const std::vector<int32_t> labels = {1, 1, 1, 1, 1, 1, 0, 0};
    std::copy(labels.begin(), labels.end(), app.labels);
    app.community_sizes[0] = 2;
    app.community_sizes[1] = 6;
    app.community_count = 2;
    app.options.size_limit = 3;
    // Only community 1, nodes 0 to 5, is owned here; nodes 6 and 7 belong to owner 1.
    int32_t owner[] = {1, 0};
    int32_t own[] = {1};
    // The three links cover a node of a foreign community, an index past the 8 nodes and a
    // negative index. Each is the only link of its exchange, so the refusal can come from nothing
    // else.
    for (GridIntraLink bad : {GridIntraLink{6, 7, 1.0}, GridIntraLink{0, 99, 1.0}, GridIntraLink{-1, 0, 1.0}}) {
      GridExchange exchange{owner, 2, reinterpret_cast<uint8_t*>(&bad), 1, kGridIntraLinkBytes, 1, own, 6,
                            nullptr, nullptr, 0, 0};
      app.engine_state.grid_exchange = &exchange;
      app.role = kRoleCaptain;
      // Labels are restored each round so that one refused call cannot influence the next.
      std::copy(labels.begin(), labels.end(), app.labels);
      HostPool* pool = host.create_test_pool("gridCommMain");
      EXPECT_EQ(lpRecurGrid(pool, &app), kStatusBadArgument) << bad.from << " " << bad.to;
      host_pool_destroy(pool);
    }
    app.role = kRoleSoloist;
    app.engine_state.grid_exchange = nullptr;
    return 0;
  }), 0);
}

// Each allocation, pool, event, lock and thread failing in turn: the run's
// code, the options as they were, no thread or object left.
TEST_F(LpRecurGridTest, FailuresLeaveNothingBehind) {
  options->engine_threads = 2;
  const testhost::EdgeList edges = both_ways(8, kTrianglesAndPair);
  const std::vector<int32_t> labels = {1, 1, 1, 1, 1, 1, 0, 0};
  for (const RecursionFault& fault : recursion_faults(host)) {
    // k moves the failure one step further each round, until a run succeeds because the fault no
    // longer strikes; the bound of 500 keeps a fault that always strikes from looping forever.
    for (int64_t k = 1;; ++k) {
      ASSERT_LT(k, 500) << fault.name;
      const Outcome outcome = refine_grid(edges, labels, 3, [&] { fault.arm(k); });
      // Leftovers and options are checked before the break, so the final successful run is covered
      // too.
      expect_nothing_left(fault.name + " " + std::to_string(k));
      EXPECT_TRUE(outcome.options_kept) << fault.name << " " << k;
      if (outcome.code == kStatusOk) break;
      EXPECT_NE(std::find(fault.codes.begin(), fault.codes.end(), outcome.code), fault.codes.end())
          << fault.name << " " << k << ": " << outcome.code;
    }
  }
}

}  // namespace
