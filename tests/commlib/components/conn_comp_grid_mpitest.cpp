// The component splits on the grid, each process holding its share of the
// nodes as a captain (consecutive runs) or none as the general: by the
// smallest node of each part, and by the unions one machine makes.
#include <algorithm>
#include <string>
#include <vector>

#include "commlib/components/conn_comp_grid.h"
#include "commlib/components/conn_comp_grid_unions.h"
#include "commlib/components/conn_comp_local.h"
#include "tests/reference/conn_comp_recur_expected.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/grid_slice.h"
#include "tests/support/mpi_grid_fixture.h"
#include "tests/support/partition.h"

namespace {

// How the numbers travelled: all-gathers of lowered numbers, or all-reduces by the minimum.
struct Exchanges {
  int32_t compact = 0;
  int32_t full = 0;
};
Exchanges g_exchanges;
HostGridAllGatherCountsFn g_all_gather_counts = nullptr;
HostGridAllReduceFn g_all_reduce = nullptr;
HostGridWord g_min = nullptr;

int32_t counted_all_gather_counts(const void* send, int32_t count, HostGridWord send_type, void* receive,
                                  const int32_t* counts, const int32_t* offsets, HostGridWord type,
                                  HostGridWord comm) {
  ++g_exchanges.compact;
  return g_all_gather_counts(send, count, send_type, receive, counts, offsets, type, comm);
}
int32_t counted_all_reduce(const void* send, void* receive, int32_t count, HostGridWord type, HostGridWord operation,
                           HostGridWord comm) {
  if (operation == g_min) ++g_exchanges.full;
  return g_all_reduce(send, receive, count, type, operation, comm);
}

class ConnCompGridTest : public MpiGridTest<EngineTest> {
 protected:
  void SetUp() override {
    MpiGridTest<EngineTest>::SetUp();
    g_all_gather_counts = grid.all_gather_counts;
    g_all_reduce = grid.all_reduce;
    g_min = grid.min_operation;
    grid.all_gather_counts = counted_all_gather_counts;
    grid.all_reduce = counted_all_reduce;
  }

  struct Outcome {
    int32_t code = -1;
    std::vector<int32_t> labels;
    int32_t count = -1;
  };

  // A run on the directed links that sets the labels and hands the state to the step.
  Outcome relabel(const testhost::EdgeList& edges, const std::vector<int32_t>& labels,
                  const std::function<int32_t(CommApp&)>& step) {
    Outcome outcome;
    EXPECT_EQ(run_inspecting(table_of(edges, 1), [&](CommApp& app) {
      std::copy(labels.begin(), labels.end(), app.labels);
      app.community_count = -1;
      outcome.code = step(app);
      outcome.labels.assign(app.labels, app.labels + app.nodes);
      outcome.count = app.community_count;
      return 0;
    }), 0);
    return outcome;
  }

  using GridSplit = int32_t (*)(CommApp*, HostPool*);

  // A grid split on this process's share; fail_at > 0 fails that allocation of the call.
  Outcome split(const testhost::EdgeList& edges, const std::vector<int32_t>& labels, bool new_ids,
                int64_t fail_at = 0, GridSplit grid_split = connComp) {
    g_exchanges = {};
    return relabel(edges, labels, [&](CommApp& app) {
      EXPECT_TRUE(keep_grid_slice(app, rank, captains));
      app.engine_state.new_id_count = new_ids ? 1 : 0;
      host.fail_allocation_at(fail_at);
      const int32_t code = grid_split(&app, app.engine_state.work_pool);
      host.fail_allocation_at(0);
      restore_soloist(app);
      return code;
    });
  }

  // The one-machine split of the same labels.
  Outcome split_on_one_machine(const testhost::EdgeList& edges, const std::vector<int32_t>& labels) {
    return relabel(edges, labels, [](CommApp& app) { return connCompLocal(&app, app.engine_state.work_pool); });
  }
};

TEST_F(ConnCompGridTest, NumbersEveryComponentBySmallestNodeInBothForms) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    std::vector<int32_t> labels;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {"a link 3->5 alone joins node 5, which no link leaves inside its community",
       edge_list(9, {{3, 5}, {5, 7}}), {0, 1, 2, 3, 4, 3, 6, 7, 8}, {0, 1, 2, 3, 4, 3, 5, 6, 7}},
      {"a community in two unlinked parts becomes two, numbered by their smallest nodes",
       edge_list(9, {{8, 0}, {4, 5}, {6, 2}}), {7, 1, 5, 1, 7, 7, 5, 1, 7}, {0, 1, 2, 3, 4, 4, 2, 5, 0}},
      {"a chain of links against the node order carries the smallest number along",
       edge_list(9, {{8, 7}, {7, 6}, {6, 5}, {5, 4}, {4, 3}, {3, 2}, {2, 1}, {1, 0}}),
       {2, 2, 2, 2, 2, 2, 2, 2, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"links between communities join nothing", edge_list(9, {{0, 1}, {1, 2}, {2, 0}}),
       {0, 1, 0, 3, 3, 3, 3, 3, 3}, {0, 1, 0, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    for (bool new_ids : {false, true}) {
      const Outcome out = split(c.edges, c.labels, new_ids);
      const std::string what = c.name + (new_ids ? ", full form" : ", command form");
      EXPECT_EQ(out.code, kStatusOk) << what;
      EXPECT_EQ(out.labels, c.expected) << what;
      EXPECT_EQ(out.count, *std::max_element(c.expected.begin(), c.expected.end()) + 1) << what;
    }
  }
}

// Of N = 9 nodes, fewer than 3 lowered numbers travel alone; 3 or more go as the whole array.
TEST_F(ConnCompGridTest, FewerThanAThirdOfTheNodesLoweredTravelAlone) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    std::vector<int32_t> labels;
    bool compact;
  };
  const Case cases[] = {
      {"2 lowered", edge_list(9, {{4, 3}, {7, 6}}), {0, 1, 2, 3, 3, 5, 6, 6, 8}, true},
      {"3 lowered", edge_list(9, {{1, 0}, {4, 3}, {7, 6}}), {0, 0, 2, 3, 3, 5, 6, 6, 8}, false},
  };
  for (const Case& c : cases) {
    const Outcome out = split(c.edges, c.labels, false);
    EXPECT_EQ(out.code, kStatusOk) << c.name;
    EXPECT_EQ(out.labels, canonical_partition(c.labels)) << c.name;
    // One iteration lowers, the next finds nothing: one exchange, of two arrays when compact.
    EXPECT_EQ(g_exchanges.compact, c.compact ? 2 : 0) << c.name;
    EXPECT_EQ(g_exchanges.full, c.compact ? 0 : 1) << c.name;
  }
}

// The karate club and a random graph, both directions of every link, split
// alike on one machine and on the grid, whatever the captains and workers.
TEST_F(ConnCompGridTest, SplitsAsOneMachineDoes) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    int32_t label_kinds;
  };
  const Case cases[] = {
      {"karate, node mod 3", both_directions(karate_edges()), 3},
      {"karate, node mod 7", both_directions(karate_edges()), 7},
      {"random, node mod 4", both_directions(random_edges(60, 90, 17)), 4},
  };
  for (const Case& c : cases) {
    const std::vector<int32_t> labels = node_mod_labels(c.edges.node_count, c.label_kinds);
    const Outcome one = split_on_one_machine(c.edges, labels);
    ASSERT_EQ(one.code, kStatusOk) << c.name;
    for (int32_t threads : {1, 3}) {
      options->engine_threads = threads;
      for (bool new_ids : {false, true}) {
        const Outcome out = split(c.edges, labels, new_ids);
        const std::string what = c.name + ", " + std::to_string(threads) + " workers" + (new_ids ? ", full form" : "");
        EXPECT_EQ(out.code, kStatusOk) << what;
        EXPECT_EQ(out.labels, canonical_partition(one.labels)) << what;
        EXPECT_EQ(out.count, one.count) << what;
      }
    }
  }
}

// Karate labelled node mod 3: each label's components as networkx finds them,
// numbered by first appearance, which is the order of their smallest nodes.
TEST_F(ConnCompGridTest, KarateComponentsAsNetworkxFindsThem) {
  const testhost::EdgeList karate = both_directions(karate_edges());
  for (bool new_ids : {false, true}) {
    const Outcome out = split(karate, node_mod_labels(karate.node_count, 3), new_ids);
    EXPECT_EQ(out.code, kStatusOk);
    EXPECT_EQ(out.labels, kKarateModThreeComponents) << (new_ids ? "full form" : "command form");
    EXPECT_EQ(out.count, kKarateModThreeComponentCount);
  }
}

// The split by unions numbers every part as one machine does, to the
// number: the merge that follows visits the communities in that order.
TEST_F(ConnCompGridTest, TheSplitByUnionsNumbersAsOneMachineDoes) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    std::vector<int32_t> labels;
  };
  const testhost::EdgeList karate = both_directions(karate_edges());
  const testhost::EdgeList random = both_directions(random_edges(60, 90, 17));
  const Case cases[] = {
      // One machine's root of nodes 0 and 3 lies at node 3, behind the root of 1 and 2 at node 2.
      {"roots after their smallest nodes", both_directions(edge_list(4, {{0, 3}, {1, 2}})), {0, 0, 0, 0}},
      {"a chain against the node order", edge_list(9, {{8, 7}, {7, 6}, {6, 5}, {5, 4}, {4, 3}, {3, 2}, {2, 1}, {1, 0}}),
       {2, 2, 2, 2, 2, 2, 2, 2, 2}},
      {"karate, node mod 3", karate, node_mod_labels(karate.node_count, 3)},
      {"karate, node mod 7", karate, node_mod_labels(karate.node_count, 7)},
      {"random, node mod 4", random, node_mod_labels(random.node_count, 4)},
      {"random, one label", random, std::vector<int32_t>(static_cast<size_t>(random.node_count), 0)},
  };
  for (const Case& c : cases) {
    for (int32_t threads : {1, 3}) {
      options->engine_threads = threads;
      const Outcome one = split_on_one_machine(c.edges, c.labels);
      ASSERT_EQ(one.code, kStatusOk) << c.name;
      for (bool new_ids : {false, true}) {
        const Outcome out = split(c.edges, c.labels, new_ids, 0, connCompGridUnions);
        const std::string what = c.name + ", " + std::to_string(threads) + " workers" + (new_ids ? ", new ids" : "");
        EXPECT_EQ(out.code, kStatusOk) << what;
        EXPECT_EQ(out.labels, one.labels) << what;
        EXPECT_EQ(out.count, one.count) << what;
      }
    }
  }
}

// Any allocation of either split failing on any one process ends the call
// on every process with 0x803fc002 and the labels as they were; none waits.
class ConnCompGridFaultTest : public ConnCompGridTest,
                              public ::testing::WithParamInterface<ConnCompGridTest::GridSplit> {};

TEST_P(ConnCompGridFaultTest, NoMemoryOnOneProcessStopsEveryProcess) {
  const testhost::EdgeList edges = edge_list(9, {{4, 3}, {7, 6}, {2, 1}});
  const std::vector<int32_t> labels = {0, 1, 1, 3, 3, 5, 6, 6, 8};
  for (bool new_ids : {false, true}) {
    for (int32_t failing = 0; failing <= captains; ++failing) {
      for (int64_t k = 1;; ++k) {
        ASSERT_LT(k, 40);
        const Outcome out = split(edges, labels, new_ids, rank == failing ? k : 0, GetParam());
        const std::vector<int32_t> codes = from_every_rank(out.code);
        if (std::all_of(codes.begin(), codes.end(), [](int32_t code) { return code == kStatusOk; })) {
          EXPECT_EQ(out.labels, canonical_partition(labels));
          break;
        }
        for (int32_t code : codes) EXPECT_EQ(code, kStatusOutOfMemory) << "process " << failing << " failing at " << k;
        EXPECT_EQ(out.labels, labels);
      }
    }
  }
  expect_nothing_left("split");
}

INSTANTIATE_TEST_SUITE_P(Splits, ConnCompGridFaultTest, ::testing::Values(connComp, connCompGridUnions),
                         [](const auto& info) { return info.index == 0 ? "BySmallestNode" : "ByUnions"; });

}  // namespace
