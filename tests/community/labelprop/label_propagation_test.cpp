// Label propagation: the vote and its tie rule, the sweep loop with its limit
// and notes, the numbering of the final labels, light links, and agreement
// with an independent rendering on karate (modularity by networkx and igraph).
#include <algorithm>
#include <vector>

#include "community/labelprop/label_propagation.h"
#include "community/labelprop/label_vote.h"
#include "community/labelprop/compute_q2.h"
#include "community/multilevel/light_links.h"
#include "community/state/link_bits.h"
#include "community/solve/comm_run_local.h"
#include "host/host_pool_guard.h"
#include "tests/reference/label_propagation_expected.h"
#include "tests/support/engine_levels.h"
#include "tests/support/multilevel_fixture.h"
#include "tests/support/weight_scales.h"

namespace {

constexpr uint32_t kLoopHeader = 0x82fff32du;
constexpr uint32_t kLoopRow = 0x82fff32eu;
constexpr uint32_t kLoopLimit = 0x82fff339u;
constexpr int32_t kLabelPropagation = 11;
constexpr int64_t kFirstDraw = 523580480;  // the generator's answer to 1234

class LabelPropagationTest : public MultilevelTest {
 protected:
  void SetUp() override {
    MultilevelTest::SetUp();
    options->algorithm = kLabelPropagation;
  }

  std::vector<int64_t> loop_rows_changes() const {
    std::vector<int64_t> out;
    for (const testhost::RecordedReport& report : handler.reports_with(kLoopRow))
      out.push_back(std::get<int64_t>(report.arguments[1]));
    return out;
  }

  // Every node's label, read from the run state as the sweeps start.
  static std::vector<int32_t> labels_of(const CommApp* app) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < app->nodes; ++i) out.push_back(app->node_records[i].community);
    return out;
  }

  int32_t solve_nested_or_not(CommApp* app) {
    new_solution();
    return labelPropagation(app, solution);
  }
};

// Node 0's neighbours carry labels 7 (one link of 2.0) and 4 (two links of
// 1.0, or 1.0 and 1.0000005): a tie, which the node's own label wins when
// it is among the best, and otherwise the first draw of the generator
// decides: 523580480 picks index 0 of the two, label 4.
TEST_F(LabelPropagationTest, TheVoteKeepsItsOwnLabelOnATieElseDrawsAmongTheBest) {
  struct VoteCase {
    const char* name;
    std::vector<double> weights;  // 0-7, 0-4, 0-5
    int32_t own;
    int32_t taken;
    int64_t state_after;
  };
  const VoteCase cases[] = {
      {"own label 4 among the best", {2.0, 1.0, 1.0}, 4, 4, 1234},
      {"own label 7 among the best", {2.0, 1.0, 1.0}, 7, 7, 1234},
      {"own label outside: the first draw picks index 0", {2.0, 1.0, 1.0}, 0, 4, kFirstDraw},
      {"sums within 1e-6 tie", {2.0, 1.0, 1.0000005}, 0, 4, kFirstDraw},
      {"sums 1e-5 apart do not", {2.0, 1.0, 1.00001}, 7, 4, 1234},
      {"a single best needs no draw", {2.5, 1.0, 1.0}, 4, 7, 1234},
  };
  for (const VoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    CommApp* app = problem(edge_list(8, {{0, 7}, {0, 4}, {0, 5}}, c.weights));
    app->node_records[0].community = c.own;
    app->node_records[5].community = 4;  // 4 and 5 vote as one label
    HostPoolGuard pool("vote");
    LabelVote vote;
    LabelGraph graph;
    ASSERT_TRUE(vote.allocate(pool.get(), app->nodes, app->max_degree));
    ASSERT_TRUE(LabelGraph_Build(app, pool.get(), &graph));
    std::vector<int32_t> labels = labels_of(app);
    int64_t state = 1234;
    EXPECT_EQ(vote.choose(graph, labels.data(), 0, &state), c.taken);
    EXPECT_EQ(state, c.state_after);
    // The sums and marks are cleared for the next node.
    labels[0] = 0;
    EXPECT_EQ(vote.choose(graph, labels.data(), 7, &state), 0) << "node 7's only neighbour";
  }
}

// Light links neither vote nor count in the sweep's modularity: at 60 %,
// node 0 sees 2 (weight 1.0) and, through light links of 0.6, 1 and 3,
// which would outvote it as one label.
TEST_F(LabelPropagationTest, LightLinksNeitherVoteNorCount) {
  options->light_link_percent = 60;
  CommApp* app = problem(edge_list(5, {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {3, 4}}, {0.6, 1.0, 0.6, 1.0, 1.0}));
  ASSERT_EQ(removeSmallWeightLinks(app), kStatusOk);
  ASSERT_FALSE(LinkBits_Test(app->link_alive, 0));
  ASSERT_FALSE(LinkBits_Test(app->link_alive, 2));
  app->node_records[1].community = 3;
  HostPoolGuard pool("vote");
  LabelVote vote;
  LabelGraph graph;
  ASSERT_TRUE(vote.allocate(pool.get(), app->nodes, app->max_degree));
  ASSERT_TRUE(LabelGraph_Build(app, pool.get(), &graph));
  int64_t state = 1234;
  EXPECT_EQ(vote.choose(graph, labels_of(app).data(), 0, &state), 2);
  // All in one label: only the three alive links count inside, at both ends.
  const std::vector<int32_t> one_label(5, 0);
  double q = -1.0;
  ASSERT_EQ(computeQ2(app, graph, one_label.data(), &q), kStatusOk);
  const double m = app->total_weight;  // twice 4.2
  EXPECT_NEAR(q, (6.0 - m) / m, 1e-15);
}

TEST_F(LabelPropagationTest, ModularityOfTheLabelsIsZeroWithoutWeight) {
  CommApp* app = problem(edge_list(3, {{0, 1}}));
  app->total_weight = 0.0;
  HostPoolGuard pool("graph");
  LabelGraph graph;
  ASSERT_TRUE(LabelGraph_Build(app, pool.get(), &graph));
  double q = -1.0;
  ASSERT_EQ(computeQ2(app, graph, labels_of(app).data(), &q), kStatusOk);
  EXPECT_EQ(q, 0.0);
}

// Sweeps until nothing changes or option 104 sweeps ran; one row per sweep
// at print level 2, the limit warned of unless nested; nodes without links
// keep their own community and send nothing.
TEST_F(LabelPropagationTest, SweepsStopAtNoChangeOrTheLimit) {
  const testhost::EdgeList path = edge_list(4, {{0, 1}, {1, 2}, {2, 3}});
  const testhost::EdgeList self_links = edge_list(3, {{0, 0}, {2, 2}});
  struct SweepCase {
    const char* name;
    const testhost::EdgeList* edges;
    int32_t limit;
    int32_t nested;
    std::vector<int64_t> changes;  // per loop row
    bool warned;
    std::vector<int32_t> numbers;
  };
  const SweepCase cases[] = {
      {"path: a sweep of changes, then none", &path, 20, 0, {3, 0}, false, {0, 0, 0, 0}},
      {"limit 1: one sweep and the warning", &path, 1, 0, {3}, true, {0, 0, 0, 0}},
      {"nested: neither rows nor warning", &path, 1, 1, {}, false, {0, 0, 0, 0}},
      {"self-links only: no vote, no rows", &self_links, 20, 0, {}, false, {0, 1, 2}},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    options->pass_limit = c.limit;
    options->print_level = 2;
    CommApp* app = problem(*c.edges);
    app->nested = c.nested;
    handler.clear();
    ASSERT_EQ(solve_nested_or_not(app), kStatusOk);
    EXPECT_EQ(loop_rows_changes(), c.changes);
    EXPECT_EQ(handler.reports_with(kLoopHeader).size(), c.changes.empty() ? 0u : 1u);
    EXPECT_EQ(handler.reports_with(kLoopLimit).size(), c.warned ? 1u : 0u);
    ASSERT_EQ(solution->levels, 1);
    EXPECT_EQ(level_numbers(), c.numbers);
    std::vector<int32_t> sizes(static_cast<size_t>(solution->communities[0]), 0);
    for (int32_t k : c.numbers) ++sizes[static_cast<size_t>(k)];
    EXPECT_EQ(level_sizes(), sizes);
  }
}

// The labels of node 2 win everywhere: label numbers are node numbers, so
// the community numbers follow the labels' order, not the nodes'.
TEST_F(LabelPropagationTest, CommunitiesAreNumberedInTheOrderOfTheirLabels) {
  // Star of 3 around 4 and a link 0-1: labels end as 1 (for 0, 1) and 4.
  CommApp* app = problem(edge_list(5, {{4, 2}, {4, 3}, {0, 1}, {4, 2}}));
  ASSERT_EQ(solve_nested_or_not(app), kStatusOk);
  const std::vector<int32_t> numbers = level_numbers();
  EXPECT_EQ(numbers[0], numbers[1]);
  EXPECT_EQ(numbers[2], numbers[3]);
  EXPECT_EQ(numbers[2], numbers[4]);
  EXPECT_LT(numbers[0], numbers[2]) << "the smaller label first";
  EXPECT_EQ(level_sizes(), (std::vector<int32_t>{2, 3}));
}

// Through the driver on karate: the partition of the independent rendering,
// its modularity as networkx and igraph give it, and the same again on a
// second run.
TEST_F(LabelPropagationTest, KarateAgreesWithTheReferenceAndRepeats) {
  GraphLinkTable* table = table_of(karate());
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    new_solution();
    ASSERT_EQ(commRunLocal(table, options, solution), kStatusOk);
    ASSERT_EQ(solution->status, kStatusOk);
    EXPECT_EQ(level_numbers(), kKarateLabelPropagation.communities);
    EXPECT_NEAR(solution->modularity[0], kKarateLabelPropagation.networkx_modularity, 1e-12);
    EXPECT_NEAR(solution->modularity[0], kKarateLabelPropagation.igraph_modularity, 1e-12);
  }
  expect_nothing_left("after karate");
}

// A vote on summed weights: multiplying every weight by one constant, however
// small or large, gives the partition of unit weights, also on weights of
// their own (the weighted karate club).
TEST_F(LabelPropagationTest, EveryWeightScaledAlikeKeepsThePartition) {
  const struct {
    const char* name;
    testhost::EdgeList edges;
  } graphs[] = {
      {"karate", karate_edges()},
      {"weighted karate", karate_weighted()},
      {"planted partition", small_planted_partition()},
  };
  for (const auto& g : graphs) {
    new_solution();
    ASSERT_EQ(commRunLocal(table_of(g.edges), options, solution), kStatusOk) << g.name;
    const std::vector<int32_t> unscaled = level_numbers();
    ASSERT_GT(solution->communities[0], 1) << g.name;
    for (const double scale : kWeightScales) {
      SCOPED_TRACE(testing::Message() << g.name << " x " << scale);
      new_solution();
      ASSERT_EQ(commRunLocal(table_of(scaled_weights(g.edges, scale)), options, solution), kStatusOk);
      ASSERT_EQ(solution->status, kStatusOk);
      EXPECT_EQ(level_numbers(), unscaled);
    }
  }
  expect_nothing_left("scaled weights");
}

// Every allocation of the call, failed in turn: 0x803fc002 and nothing
// live, but for the sweep's modularity figure, which it does without.
TEST_F(LabelPropagationTest, FailuresGiveOutOfMemoryAndLeaveNothing) {
  options->print_level = 2;
  const testhost::EdgeList path = edge_list(4, {{0, 1}, {1, 2}, {2, 3}});
  CommApp* app = problem(path);
  const int64_t allocations = host.allocations();
  const int64_t pools = host.pool_creations();
  ASSERT_EQ(solve_nested_or_not(app), kStatusOk);
  const std::vector<int32_t> unfaulted = level_numbers();
  const int64_t own_allocations = host.allocations() - allocations;
  const int64_t own_pools = host.pool_creations() - pools;
  int64_t survived = 0;
  for (bool pool_fault : {false, true}) {
    const int64_t count = pool_fault ? own_pools : own_allocations;
    for (int64_t k = 1; k <= count; ++k) {
      SCOPED_TRACE(testing::Message() << (pool_fault ? "pool " : "allocation ") << k);
      app = problem(path);
      new_solution();
      const int64_t live_pools = host.live_pools();
      if (pool_fault)
        host.fail_pool_creation_at(k);
      else
        host.fail_allocation_at(k);
      const int32_t code = labelPropagation(app, solution);
      host.fail_allocation_at(0);
      host.fail_pool_creation_at(0);
      EXPECT_EQ(host.live_pools(), live_pools);
      EXPECT_EQ(extensions.ferqon.live_trees(), 0);
      EXPECT_EQ(extensions.ferqon.live_handles(), 0);
      if (code == kStatusOk) {
        ++survived;
        EXPECT_EQ(level_numbers(), unfaulted);
        continue;
      }
      EXPECT_EQ(code, kStatusOutOfMemory);
    }
  }
  EXPECT_GT(survived, 0) << "a sweep's modularity pool or records failed without failing the run";
}

TEST_F(LabelPropagationTest, WithoutTheTreeExtensionTheRunIsOutOfMemory) {
  host.fail_extension(kFerqonName, true);
  EXPECT_EQ(solve_nested_or_not(problem(edge_list(3, {{0, 1}}))), kStatusOutOfMemory);
  host.fail_extension(kFerqonName, false);
  extensions.ferqon.faults().fail_call_at(1, 0);
  EXPECT_EQ(solve_nested_or_not(problem(edge_list(3, {{0, 1}}))), kStatusOutOfMemory) << "no tree";
  extensions.ferqon.faults().fail_call_at(0, 0);
  EXPECT_EQ(extensions.ferqon.live_handles(), 0);
  EXPECT_EQ(extensions.ferqon.live_trees(), 0);
}

}  // namespace
