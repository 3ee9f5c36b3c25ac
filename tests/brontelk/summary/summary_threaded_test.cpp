// Graph summary: the core's blocks and checks, its message sequences, the
// runs on one graph and by group (workers and large groups), interrupts,
// allocation failures, and Zachary's karate club through the entry table
// against networkx.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "brontelk/src/paths/path_distance.h"
#include "brontelk/src/summary/summary_by_group.h"
#include "brontelk/src/summary/summary_core.h"
#include "brontelk/src/summary/summary_run.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/group_subgraph.h"
#include "core/link_table/link_table.h"
#include "frame/entry_table.h"
#include "frame/instance.h"
#include "host/message_handler.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/bound_table_fixture.h"
#include "tests/support/summary_fixture.h"

namespace {

using testhost::ObjectKind;

// In the message sequences below this code appears only with a nonzero line width: at width 0 the
// same runs report the same codes without it.
constexpr uint32_t kSeparator = 0x82fff002u;
// Reported at warning level, not as an error, when a run is stopped by the host's interrupt check.
constexpr uint32_t kInterrupted = 0x82fff0dau;

// networkx: [d["club"] == "Officer" for _, d in nx.karate_club_graph().nodes(data=True)]
const std::vector<int32_t> kKarateClub = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0,
                                          0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Fixture for the summary core's two runs, comp on one graph and by_group on a link table. Both
// take the shared options object, and a field set for one run stays set for the next, so a test
// that loops over cases has to write every field its cases vary.
class SummaryTest : public SummaryTestBase {
 protected:
  // The thread count is read after the base class has torn down, so a worker that outlives its run
  // fails the test that started it.
  void TearDown() override {
    SummaryTestBase::TearDown();
    EXPECT_EQ(host.running_threads(), 0) << "a worker thread is still running";
  }

  // Keeps the order of the reports and drops levels and arguments, so that a test can compare a
  // whole message sequence with one list.
  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> out;
    for (const auto& report : handler.reports()) out.push_back(report.code);
    return out;
  }

  // A run has two outcomes: rc is what the call returns, results->status how the run itself ended.
  // A refused or interrupted run can return kStatusOk with a nonzero status, so callers look at
  // both. The results go into the handle whatever rc says, as some tests read them after a failed
  // call.
  SummaryResultsHandle comp(Graph* graph, int32_t* rc) {
    GraphSummaryResults* results = nullptr;
    *rc = GraphSummary_Comp(graph, options, &results);
    return SummaryResultsHandle(results);
  }

  // A link table of the graph with its build options (type and summary flags).
  struct Table {
    // The options are kept beside the table because by_group hands both to the core.
    GraphBuildOptions* build = nullptr;
    GraphLinkTable* table = nullptr;
    // The table goes first, then the options it was created from.
    ~Table() {
      GraphLinkTable_Destroy(table);
      GraphBuildOptions_Free(build);
    }
  };
  // Per-node arrays, both component searches and both path statistics.
  void select_every_figure() {
    // The approximate diameter is not among these: tests that want it set approx_diameter
    // themselves. In components, 3 asks for both searches, where the cases below use 1 or 2 for a
    // single one.
    options->per_node_results = 1;
    options->components = 3;
    options->path_statistics = 3;
  }

  // Type and summary flag have to be in the build options before the table is created, since
  // creation reads them from there. A failed ASSERT returns from this helper alone; the calling
  // test goes on.
  void make_table(const Graph* graph, int32_t type, Table* out) {
    int32_t status = -1;
    out->build = GraphBuildOptions_Create(&settings, &status);
    ASSERT_EQ(status, kStatusOk);
    GraphBuildOptions_Set(out->build, kBuildGraphType, type);
    GraphBuildOptions_Set(out->build, kBuildSummary, 1);
    out->table = GraphLinkTable_Create(graph, out->build, &status);
    ASSERT_EQ(status, kStatusOk);
  }

  // Zachary's karate club as a graph, and flat into the table.
  testhost::GraphHandle karate_with_table(Table* out) {
    // The graph and its table are both of type 0, so a run on either describes the same undirected
    // club.
    auto graph = summary_graph(0, karate_edges());
    make_table(graph.get(), 0, out);
    return graph;
  }

  // Only the labels' address is passed, not their number: the vector must hold one label for each
  // node of the table.
  SummaryResultsHandle by_group(const Table& t, const std::vector<int32_t>& labels, int32_t* rc) {
    GraphSummaryResults* results = nullptr;
    *rc = GraphSummary_CompByGroup(t.table, t.build, labels.data(), options, &results);
    return SummaryResultsHandle(results);
  }
};

// Density is links over ordered pairs of nodes. Two links among 3 nodes give 2/6 when self-pairs
// are left out (3·2 pairs) and 2/9 when they count (3·3). A single node has no pair at all without
// its self-pair, which gives 1.0 by rule; with it the density is 0/1 = 0.0.
TEST_F(SummaryTest, BasicCountsAndDensity) {
  struct Case {
    int32_t n;
    Links links;
    int32_t exclude_self;
    double density;
    double links_per_node;  // NaN for no nodes
  };
  const Case cases[] = {
      {1, {}, 1, 1.0, 0.0},
      {1, {}, 0, 0.0, 0.0},
      {3, {{0, 1}, {1, 2}}, 1, 2.0 / 6.0, 2.0 / 3.0},
      {3, {{0, 1}, {1, 2}}, 0, 2.0 / 9.0, 2.0 / 3.0},
  };
  for (const Case& c : cases) {
    auto graph = summary_graph(0, edge_list(c.n, c.links));
    options->exclude_self_pairs = c.exclude_self;
    int32_t rc = -1;
    auto results = comp(graph.get(), &rc);
    ASSERT_EQ(rc, kStatusOk);
    EXPECT_EQ(results->counts.nodes, c.n);
    EXPECT_EQ(results->counts.links, static_cast<int64_t>(c.links.size()));
    EXPECT_DOUBLE_EQ(results->counts.density, c.density);
    EXPECT_DOUBLE_EQ(results->counts.links_per_node, c.links_per_node);
  }
}

// The one link 0 to 1 of weight 2 must show as 2.0 at its source and as 2.0 at its target: not 0
// at one of them, and not 4 from being counted in both directions.
TEST_F(SummaryTest, DirectedNodeSumsCountEachLinkOnceAtEachEnd) {
  auto graph = summary_graph(2, edge_list(2, {{0, 1}}, {2.0}));
  options->per_node_results = 1;
  int32_t rc = -1;
  auto results = comp(graph.get(), &rc);
  ASSERT_EQ(rc, kStatusOk);
  EXPECT_EQ(results->node_arrays.link_weight_sums[0], 2.0);
  EXPECT_EQ(results->node_arrays.link_weight_sums[1], 2.0);
}

// The three kinds of outcome: a connected path of 4 nodes gives its true length 3, two nodes
// without a link give a missing value, and a graph of no nodes gives 0.0.
TEST_F(SummaryTest, ApproximateDiameter) {
  options->approx_diameter = 2;
  int32_t rc = -1;
  auto path = summary_graph(0, edge_list(4, {{0, 1}, {1, 2}, {2, 3}}));
  // The results live only to the end of this statement, which is long enough for the one figure
  // read here.
  EXPECT_EQ(comp(path.get(), &rc)->counts.approx_diameter_unweighted, 3.0);
  auto apart = summary_graph(0, edge_list(2, {}));
  EXPECT_TRUE(missing(comp(apart.get(), &rc)->counts.approx_diameter_unweighted));
  auto empty = summary_graph(0, edge_list(0, {}));
  auto results = comp(empty.get(), &rc);
  EXPECT_EQ(results->counts.approx_diameter_unweighted, 0.0);
  EXPECT_EQ(results->counts.density, 1.0);
  // Links per node is 0/0 for an empty graph, while its density follows the rule for no pairs,
  // 1.0.
  EXPECT_TRUE(std::isnan(results->counts.links_per_node));
}

// The samples and what they leave in the results' distance and visited
// arrays: nodes no sample reached come first, lowest index first; once every
// node was reached, the farthest unvisited one. Path 0-...-6 beside the link
// 7-8: from 0, then 7 (unreached), then 6 (farthest from both).
TEST_F(SummaryTest, ApproximateDiameterSamplesUnreachedNodesFirst) {
  // What the distance array holds for a node that no sample reached.
  constexpr double kInf = kInfiniteDistance;
  struct Case {
    const char* name;
    int32_t n;
    Links links;
    // For each node the distance to the closest sample, not to the latest one.
    std::vector<double> nearest;
    // 1 for a node that served as a sample, 0 for one that was at most reached.
    std::vector<int32_t> visited;
  };
  // In the second case the samples are 0, 3 and 4: 0 reaches 1 and 2, 3 is the lowest node left
  // and reaches nobody, and 4 reaches 5, so 6 to 8 stay infinite. In the third case node 4 lies 4
  // from sample 0 and 2 from sample 6, hence its 2. The 4-node case ends after two samples, the
  // 9-node cases after three.
  const Case cases[] = {
      {"two links apart", 4, {{0, 1}, {2, 3}}, {0, 1, 0, 1}, {1, 0, 1, 0}},
      {"isolated nodes",
       9,
       {{0, 1}, {1, 2}, {4, 5}},
       {0, 1, 2, 0, 0, 1, kInf, kInf, kInf},
       {1, 0, 0, 1, 1, 0, 0, 0, 0}},
      {"farthest after every node was reached",
       9,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {7, 8}},
       {0, 1, 2, 3, 2, 1, 0, 0, 1},
       {1, 0, 0, 0, 0, 0, 1, 1, 0}},
  };
  options->approx_diameter = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = summary_graph(0, edge_list(c.n, c.links));
    int32_t rc = -1;
    auto results = comp(graph.get(), &rc);
    ASSERT_EQ(rc, kStatusOk);
    const GraphSummaryNodeArrays& a = results->node_arrays;
    // The result arrays are bare pointers, so the copy takes its length from the case's node
    // count.
    EXPECT_EQ(std::vector<double>(a.approx_distances, a.approx_distances + c.n), c.nearest);
    EXPECT_EQ(std::vector<int32_t>(a.approx_visited, a.approx_visited + c.n), c.visited);
    // None of these graphs is connected, so there is no diameter to give even where every node has
    // a finite distance to some sample.
    EXPECT_TRUE(missing(results->counts.approx_diameter_unweighted));
  }
}

// A refused run still returns kStatusOk: the refusal stands in the results' status and in one
// error message. The graph has 3 nodes, so a node count of 0 shows that not even the basic block
// ran.
TEST_F(SummaryTest, ChecksStopBeforeAnyBlock) {
  struct Case {
    const char* name;
    int32_t type;
    // All three are written for every case, so that a selection made for one does not trigger the
    // check of the next.
    int32_t components, paths, approx;
    std::vector<double> weights;
    int32_t status;
    uint32_t message;
  };
  const double kMissing = MissingValue();
  // Each case sets one thing wrong. In the weight cases the first link is sound and the second is
  // bad, so a check that looked at the first weight alone would let them pass.
  const Case cases[] = {
      {"biconnected on directed", 1, 2, 0, 0, {}, -3, 0x82fff0d7u},
      {"approximate diameter on directed", 1, 0, 0, 2, {}, -3, 0x82fff0d7u},
      {"missing weight", 0, 0, 1, 0, {1.0, kMissing}, -9, 0x82fff102u},
      {"weight too large", 0, 0, 3, 0, {1.0, 1e200}, -8, 0x82fff0fau},
      {"negative weight", 0, 0, 0, 1, {1.0, -1.0}, -2, 0x82fff0f8u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handler.clear();
    auto graph = summary_graph(c.type, edge_list(3, {{0, 1}, {1, 2}}, c.weights));
    options->components = c.components;
    options->path_statistics = c.paths;
    options->approx_diameter = c.approx;
    int32_t rc = -1;
    auto results = comp(graph.get(), &rc);
    EXPECT_EQ(rc, kStatusOk);
    EXPECT_EQ(results->status, c.status);
    EXPECT_EQ(results->counts.nodes, 0) << "no block may run";
    ASSERT_EQ(handler.reports_with(c.message).size(), 1u);
    EXPECT_EQ(handler.reports_with(c.message)[0].level, kLevelError);
  }
}

// H opens a run and E ends it; each block reports B, M and T. With path_statistics at 2 there are
// two blocks, so level 2 has two such groups. A nested run leaves out H and the separators of the
// outer frame: 13 codes become 10. Width 0 removes every separator, which leaves 8.
TEST_F(SummaryTest, MessageSequencesByPrintLevelNestingAndWidth) {
  constexpr uint32_t H = 0x82fff2a9u, B = 0x82fff2abu, M = 0x82fff2afu, T = 0x82fff2adu, E = 0x82fff2aeu,
                     S = kSeparator;
  struct Case {
    int32_t print_level, nested, width;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {0, 0, 30, {}},
      {1, 0, 30, {H, E, S}},
      {1, 1, 30, {E, S}},
      {1, 0, 0, {H, E}},
      {2, 0, 30, {H, S, B, M, T, S, B, M, T, S, E, S, S}},
      {2, 1, 30, {B, M, T, S, B, M, T, S, E, S}},
      {2, 0, 0, {H, B, M, T, B, M, T, E}},
  };
  auto graph = summary_graph(0, edge_list(3, {{0, 1}, {1, 2}}));
  options->path_statistics = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "P" << c.print_level << " nested " << c.nested << " width " << c.width);
    handler.clear();
    // The width belongs to the shared settings, not to the options, and is read by the run that
    // follows.
    GraphExtSettings_SetLineSize(&settings, c.width);
    options->print_level = c.print_level;
    options->nested_run = c.nested;
    int32_t rc = -1;
    auto results = comp(graph.get(), &rc);
    ASSERT_EQ(rc, kStatusOk);
    EXPECT_EQ(codes(), c.expected);
  }
}

// An interrupted run returns kStatusOk and carries kStatusInterrupted in its results. Figures of
// blocks that did not finish stay 0, so a host can't take a partial count for a result.
TEST_F(SummaryTest, InterruptEndsWithSevenAndItsWarning) {
  struct Case {
    const char* name;
    int32_t nodes;  // on a path
    int32_t path_statistics;
    int32_t components;
    // How many polls are told to go on before one is told to stop: 0 stops the run at its first
    // poll, 1 at its second.
    int64_t polls_answered_no;
  };
  const Case cases[] = {
      // The first poll, at the end of the basic block: the blocks after it do not run.
      {"at a block end", 3, 2, 0, 0},
      // The second poll comes from inside the component search of a large graph, which stops there.
      {"inside the component search", 150000, 0, 3, 1},
  };
  for (const Case& c : cases) {
    handler.clear();
    Links path;
    // Links each node to the next, n - 1 links in all; the condition v + 1 < nodes keeps the last
    // link inside the graph.
    for (int32_t v = 0; v + 1 < c.nodes; ++v) path.push_back({v, v + 1});
    auto graph = summary_graph(0, edge_list(c.nodes, path));
    options->path_statistics = c.path_statistics;
    options->components = c.components;
    // At print level 0 a run sends no progress messages, so the warning must be the only code
    // reported.
    options->print_level = 0;
    testhost::InterruptSwitch interrupt;
    interrupt.install(&settings);
    interrupt.stop_after(c.polls_answered_no);
    int32_t rc = -1;
    auto results = comp(graph.get(), &rc);
    EXPECT_EQ(rc, kStatusOk) << c.name;
    EXPECT_EQ(results->status, kStatusInterrupted) << c.name;
    EXPECT_EQ(codes(), std::vector<uint32_t>{kInterrupted}) << c.name;
    EXPECT_EQ(handler.reports()[0].level, kLevelWarning) << c.name;
    EXPECT_EQ(results->counts.finite_pairs, 0) << c.name;
    EXPECT_EQ(results->counts.components, 0) << c.name;
    EXPECT_EQ(results->counts.biconnected_components, 0) << c.name;
  }
}

// The host may set any print level: nested steps print at one less without
// passing below the lowest, on one graph, by group, in threaded statistics.
TEST_F(SummaryTest, PrintLevelsAtTheEndsOfTheRange) {
  Table t;
  auto graph = karate_with_table(&t);
  select_every_figure();
  // Two threads and a threshold of 10 put the 34 nodes of the whole club, and each group of 17,
  // above the threshold, so the threaded paths see the extreme levels too.
  options->threads = 2;
  options->thread_threshold = 10;
  // At the lowest value a plain "level - 1" for a nested step would overflow a signed integer,
  // which C++ leaves undefined.
  for (int32_t level : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    options->print_level = level;
    int32_t rc = -1;
    auto results = comp(graph.get(), &rc);
    EXPECT_EQ(rc, kStatusOk) << level;
    EXPECT_EQ(results->status, 0) << level;
    results = by_group(t, kKarateClub, &rc);
    EXPECT_EQ(rc, kStatusOk) << level;
    EXPECT_EQ(results->status, 0) << level;
    // The club splits evenly, 17 labels of 0 and 17 of 1; the count shows that the groups were
    // really summarised at this level.
    EXPECT_EQ(results->group_entries[1].nodes, 17) << level;
  }
}

TEST_F(SummaryTest, MissingInitFlagIsARunFailure) {
  // A graph not built for the summary: the component search refuses it.
  int32_t status = -1;
  // Built with default build options instead of through summary_graph, so the summary flag is not
  // set.
  testhost::GraphHandle graph(testhost::build_graph(&settings, edge_list(3, {{0, 1}}), {}, &status));
  options->components = 1;
  int32_t rc = -1;
  auto results = comp(graph.get(), &rc);
  // The two searches refuse in different ways: the component search fails the call itself, while
  // the path statistics below return kStatusOk and put -2 in the status.
  EXPECT_NE(rc, kStatusOk);
  EXPECT_EQ(results->counts.components, 0);
  // Switched off again, or the component search would fail the second run as well.
  options->components = 0;
  options->path_statistics = 2;
  results = comp(graph.get(), &rc);
  EXPECT_EQ(rc, kStatusOk);
  EXPECT_EQ(results->status, -2);
}

TEST_F(SummaryTest, AllocationFailuresInOneRunLeaveNothingBehind) {
  auto graph = summary_graph(0, karate_edges());
  select_every_figure();
  options->approx_diameter = 3;
  options->print_level = 0;
  for (int32_t threads : {1, 2}) {
    SCOPED_TRACE(threads);
    options->threads = threads;
    options->thread_threshold = 10;
    // The lambda is one complete run and returns its code, which tells the sweep whether that run
    // failed. A run that reports success must also have status 0: a failed allocation may not pass
    // for a finished summary.
    const int64_t failures = sweep_allocation_failures([&] {
      int32_t rc = -1;
      auto results = comp(graph.get(), &rc);
      if (rc == kStatusOk) {
        EXPECT_EQ(results->status, 0);
      }
      // Checked after every run of the sweep and not just at teardown, so a worker left behind by
      // a failed run is caught at that run.
      EXPECT_EQ(host.running_threads(), 0);
      return rc;
    });
    // Without this the test would also pass if no run had failed at all.
    EXPECT_GT(failures, 0);
  }
}

// Every group's entry equals a run of the core on that group's subgraph.
TEST_F(SummaryTest, ByGroupEntriesEqualRunsOnTheSubgraphs) {
  Table t;
  auto graph = karate_with_table(&t);
  select_every_figure();
  options->approx_diameter = 2;
  options->print_level = 0;
  for (int32_t threshold : {100, 5}) {  // the groups on worker threads, then as large groups
    SCOPED_TRACE(threshold);
    // Set anew for each threshold, because the comparison runs further down put threads back to 1.
    options->threads = 2;
    options->thread_threshold = threshold;
    int32_t rc = -1;
    auto results = by_group(t, kKarateClub, &rc);
    ASSERT_EQ(rc, kStatusOk);
    ASSERT_EQ(results->status, 0);
    ASSERT_EQ(results->group_count, 2);
    EXPECT_EQ(results->counts.nodes, 0) << "the counts block stays empty";
    for (int32_t group : {0, 1}) {
      // Filled by the subgraph call: position i holds the index that node i of the whole graph has
      // in the group's subgraph. The per-node comparison below needs it, since the two runs number
      // the nodes differently.
      std::vector<int32_t> new_index(34, -1);
      int32_t status = -1;
      testhost::GraphHandle sub(GraphGroups_SubgraphByLabel(&settings, t.table, kKarateClub.data(), group,
                                                            new_index.data(), t.build, &status));
      ASSERT_EQ(status, kStatusOk);
      options->threads = 1;
      auto alone = comp(sub.get(), &rc);
      ASSERT_EQ(rc, kStatusOk);
      // A run on a lone graph knows no label, so the group number is written into the copy before
      // the comparison.
      GraphSummaryCounts expected = alone->counts;
      expected.group = group;
      // Compares every byte, so figures must agree to the last bit and a NaN matches itself, which
      // == would not allow. Any field added to the counts has to be filled alike by both runs.
      EXPECT_EQ(std::memcmp(&results->group_entries[group], &expected, sizeof(expected)), 0) << "group " << group;
      for (int32_t i = 0; i < 34; ++i) {
        if (kKarateClub[i] != group) continue;
        const int32_t j = new_index[static_cast<size_t>(i)];
        // Compared as bits, for the same reason as the counts.
        EXPECT_EQ(bits_of(results->node_arrays.eccentricity_unweighted[i]),
                  bits_of(alone->node_arrays.eccentricity_unweighted[j]));
        EXPECT_EQ(results->node_arrays.link_weight_sums[i], alone->node_arrays.link_weight_sums[j]);
      }
    }
  }
}

// An interrupt check that asks to stop once its time is up: a run that costs
// far more than it should then fails in bounded time instead of running on.
class Deadline {
 public:
  // The time starts to run at construction, so the object should be made right before the run it
  // guards. The steady clock is not moved by changes to the system time.
  explicit Deadline(int32_t seconds) : end_(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {}
  // The settings keep a bare pointer to this object: it must outlive every run that polls it, or
  // be taken out of the settings first.
  void install(GraphExtSettings* s) {
    s->interrupt_check = check;
    s->interrupt_user_data = this;
  }
  // A static function because the hook is a plain function pointer with a user pointer beside it.
  // It only reads end_, so polls do not disturb one another.
  static int32_t check(void* self) {
    return std::chrono::steady_clock::now() > static_cast<Deadline*>(self)->end_ ? 1 : 0;
  }

 private:
  std::chrono::steady_clock::time_point end_;
};

// 2 links among 100,001 nodes, as a mistyped node index gives: every figure
// as the summary always gave it, on one thread, on worker threads and as the
// one large group of a run by group, each well within a deadline that a run
// whose searches cost the whole graph from every node misses by far: under a
// sanitizer a case takes under a second, such a run minutes.
// networkx agrees: 99,999 components, 2 biconnected components, 1
// articulation point and 6 ordered pairs joined by a path (its density counts
// unordered pairs and is twice ours).
TEST_F(SummaryTest, NodesThatReachNothingCostNoMoreThanTheirSearches) {
  // The links join 0, 1 and 100000 into one path and leave 99,998 nodes alone: 99,999 components,
  // node 1 the single articulation point, and 3·2 = 6 ordered pairs with a path.
  constexpr int32_t kNodes = 100001;
  constexpr int32_t kLast = kNodes - 1;
  auto graph = summary_graph(0, edge_list(kNodes, {{0, 1}, {1, kLast}}, {1.0, 1.0}));
  Table t;
  make_table(graph.get(), 0, &t);
  const std::vector<int32_t> one_group(kNodes, 0);
  select_every_figure();
  options->approx_diameter = 3;
  options->print_level = 0;
  options->progress_interval = 1;  // the waits on workers poll every second
  struct Case {
    const char* name;
    int32_t threads;
    bool by_group;
  };
  const Case cases[] = {{"one thread", 1, false}, {"worker threads", 4, false}, {"one large group", 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options->threads = c.threads;
    // A new deadline for each case, so that a slow one does not eat into the time of the next.
    Deadline deadline(8);
    deadline.install(&settings);
    int32_t rc = -1;
    auto results = c.by_group ? by_group(t, one_group, &rc) : comp(graph.get(), &rc);
    ASSERT_EQ(rc, kStatusOk);
    ASSERT_EQ(results->status, 0) << "7: stopped at the deadline";
    // A run by group leaves the counts block empty, so its figures are read from the entry of
    // label 0.
    const GraphSummaryCounts& got = c.by_group ? results->group_entries[0] : results->counts;
    EXPECT_EQ(got.nodes, kNodes);
    EXPECT_EQ(got.links, 2);
    EXPECT_EQ(got.components, kNodes - 2);
    EXPECT_EQ(got.biconnected_components, 2);
    EXPECT_EQ(got.articulation_points, 1);
    // The product is formed in double: 100,001 times 100,000 is about 10^10 and would overflow 32
    // bits.
    EXPECT_EQ(got.density, 2.0 / (double{kNodes} * (kNodes - 1)));
    EXPECT_EQ(got.links_per_node, 2.0 / kNodes);
    EXPECT_EQ(got.finite_pairs, 6);
    for (double figure : {got.diameter_weighted, got.diameter_unweighted, got.average_path_weighted,
                          got.average_path_unweighted, got.approx_diameter_weighted, got.approx_diameter_unweighted})
      EXPECT_EQ(bits_of(figure), kSummaryMissingBits);
    const GraphSummaryNodeArrays& a = results->node_arrays;
    // Counted over all nodes and checked once, instead of two expectations for each of 100,001
    // nodes. No node reaches all others, not even the three on the path, so every eccentricity
    // must be missing.
    int64_t finite_eccentricities = 0;
    for (int32_t j = 0; j < kNodes; ++j)
      finite_eccentricities +=
          (missing(a.eccentricity_weighted[j]) ? 0 : 1) + (missing(a.eccentricity_unweighted[j]) ? 0 : 1);
    EXPECT_EQ(finite_eccentricities, 0);
    // Node 1 lies on both links of weight 1.0, the last node on one.
    EXPECT_EQ(a.link_weight_sums[1], 2.0);
    EXPECT_EQ(a.link_weight_sums[kLast], 1.0);
  }
  // The last deadline is gone with its loop pass; the hook is cleared so that nothing later polls
  // through a dangling pointer.
  settings.interrupt_check = nullptr;
  settings.interrupt_user_data = nullptr;
}

// Group 4 holds nodes 2, 3 and 4. The link 4-5 leaves the group, and group 5 with its single node
// is not above the minimum size of 1.
TEST_F(SummaryTest, ByGroupSkipsLabelGapsAndFilteredGroups) {
  auto graph = summary_graph(0, edge_list(6, {{0, 1}, {2, 3}, {4, 5}, {3, 4}}));
  Table t;
  make_table(graph.get(), 0, &t);
  options->print_level = 0;
  options->threads = 3;
  options->min_group_size = 1;  // only groups of more than one node
  const std::vector<int32_t> labels = {0, 0, 4, 4, 4, 5};  // 1 to 3 unused, 5 filtered
  int32_t rc = -1;
  auto results = by_group(t, labels, &rc);
  ASSERT_EQ(rc, kStatusOk);
  // Entries are indexed by label, so there are as many as the highest label plus one, skipped ones
  // included.
  ASSERT_EQ(results->group_count, 6);
  EXPECT_EQ(results->group_entries[0].nodes, 2);
  EXPECT_EQ(results->group_entries[4].nodes, 3);
  EXPECT_EQ(results->group_entries[4].group, 4);
  for (int32_t g : {1, 2, 3, 5}) EXPECT_EQ(results->group_entries[g].nodes, 0) << g;
  // A skipped entry stays zeroed, its group number too. Whether an entry was filled shows in its
  // node count, not in the group field.
  EXPECT_EQ(results->group_entries[5].group, 0);
}

// Positions, counts and totals sent to the host are those of the partition's
// view, empty label values of a gap included (they sort first and count as
// done with the small groups), though only real groups are summarised.
TEST_F(SummaryTest, ByGroupReportsPositionsAndTotalsOfTheView) {
  using Message = std::vector<int64_t>;
  struct Case {
    int32_t min_group_size;
    int32_t thread_threshold;
    std::vector<Message> large_groups;  // position, view count, size
    Message last_progress;              // done, percent; empty: no row
  };
  // The sizes by label are 2, 0, 0, 3, 0, 1; sorted they are 0, 0, 0, 1, 2, 3. With threshold 2
  // only the group of 3 is large, at position 6 of 6, and the five before it are done: 5/6 is 83
  // percent. A minimum of 1 leaves the sizes 2 and 3, so position 2 of 2 and 1 done, 50 percent.
  // Threshold -1 makes even size 0 large, so nothing counts as done with the small groups.
  const Case cases[] = {
      {0, 2, {{6, 6, 3}}, {5, 83}},
      {-1, 2, {{6, 6, 3}}, {5, 83}},
      {1, 2, {{2, 2, 3}}, {1, 50}},
      {0, -1, {{4, 6, 1}, {5, 6, 2}, {6, 6, 3}}, {0, 0}},
  };
  auto graph = summary_graph(0, edge_list(6, {{0, 1}, {2, 3}, {3, 4}}));
  Table t;
  make_table(graph.get(), 0, &t);
  const std::vector<int32_t> labels = {0, 0, 3, 3, 3, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "minimum " << c.min_group_size << " threshold " << c.thread_threshold);
    handler.clear();
    options->print_level = 2;
    options->threads = 2;
    options->min_group_size = c.min_group_size;
    options->thread_threshold = c.thread_threshold;
    int32_t rc = -1;
    auto results = by_group(t, labels, &rc);
    ASSERT_EQ(rc, kStatusOk);
    EXPECT_EQ(results->status, 0);
    std::vector<Message> large;
    for (const auto& report : handler.reports_with(0x82fff2b3u)) {
      Message m;
      // std::get throws if an argument is not a 64-bit integer, so the arguments' type is tested
      // along with their values.
      for (const auto& argument : report.arguments) m.push_back(std::get<int64_t>(argument));
      large.push_back(m);
    }
    EXPECT_EQ(large, c.large_groups);
    const auto rows = handler.reports_with(0x82fff0edu);
    ASSERT_FALSE(rows.empty());
    // The last row is the one that counts, since progress may be reported several times in a run.
    // Its first argument is not compared.
    EXPECT_EQ((Message{std::get<int64_t>(rows.back().arguments[1]), std::get<int64_t>(rows.back().arguments[2])}),
              c.last_progress);
    EXPECT_EQ(results->group_entries[0].nodes, 2);
    EXPECT_EQ(results->group_entries[3].nodes, 3);
    // The group of one node is summarised unless the minimum size of 1 filters it out.
    EXPECT_EQ(results->group_entries[5].nodes, c.min_group_size == 1 ? 0 : 1);
  }
}

// Here the call itself fails with kStatusBadArgument. It still hands out a results object, with
// status -2 and no groups, so a host can read the outcome in the usual place.
TEST_F(SummaryTest, ByGroupRefusesLabelsAndEndsOutsideTheTable) {
  auto graph = summary_graph(0, edge_list(3, {{0, 1}, {1, 2}}));
  Table t;
  make_table(graph.get(), 0, &t);
  int32_t rc = -1;
  // One label below the range and one past its upper bound.
  for (int32_t label : {-1, 1 << 18}) {
    handler.clear();
    auto results = by_group(t, {0, label, 0}, &rc);
    EXPECT_EQ(rc, kStatusBadArgument);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->status, -2);
    EXPECT_EQ(results->group_count, 0);
    EXPECT_EQ(handler.reports_with(0x803fc003u).size(), 1u) << label;
  }
  // A label past the nodes but within the bound counts its groups.
  auto results = by_group(t, {0, 7, 0}, &rc);
  EXPECT_EQ(rc, kStatusOk);
  EXPECT_EQ(results->status, 0);
  // The highest label is 7, so there are 8 entries, although the table has 3 nodes and two labels
  // in use.
  EXPECT_EQ(results->group_count, 8);
  EXPECT_EQ(results->group_entries[7].nodes, 1);
  // Writes a link end straight into the table, past its 3 nodes, which building from a graph would
  // not produce. The labels are all good, so the refusal can come from the link alone.
  t.table->to[1] = 9;
  results = by_group(t, {0, 0, 0}, &rc);
  EXPECT_EQ(rc, kStatusBadArgument);
  // Puts back the second link's end, node 2.
  t.table->to[1] = 2;
}

// Runs all four combinations of the host's calling-thread flag and of worker groups against large
// groups; each must end in the same way.
TEST_F(SummaryTest, ByGroupInterruptGivesSevenWhateverTheCallingThreadFlag) {
  Table t;
  auto graph = karate_with_table(&t);
  options->path_statistics = 2;
  options->print_level = 0;
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  for (int32_t flag : {0, 1}) {
    for (int32_t threshold : {100, 5}) {
      SCOPED_TRACE(testing::Message() << "flag " << flag << " threshold " << threshold);
      host.set_calling_thread_flag(flag);
      handler.clear();
      // Armed anew for each run, so that its very first poll asks to stop.
      interrupt.stop_after(0);
      options->threads = 2;
      options->thread_threshold = threshold;
      int32_t rc = -1;
      auto results = by_group(t, kKarateClub, &rc);
      EXPECT_EQ(rc, kStatusOk);
      EXPECT_EQ(results->status, kStatusInterrupted);
      // Exactly one warning, even though several threads may notice the interrupt.
      EXPECT_EQ(handler.reports_with(kInterrupted).size(), 1u);
    }
  }
  // Leaves the host as the fixture set it up, for the teardown.
  host.set_calling_thread_flag(0);
}

TEST_F(SummaryTest, AllocationFailuresInAByGroupRunLeaveNothingBehind) {
  Table t;
  auto graph = karate_with_table(&t);
  select_every_figure();
  options->print_level = 0;
  options->threads = 2;
  // With 17 nodes in each group, 100 sends both to the workers and 5 makes both large groups, so
  // the clean-up of either path is swept.
  for (int32_t threshold : {100, 5}) {
    SCOPED_TRACE(threshold);
    options->thread_threshold = threshold;
    const int64_t failures = sweep_allocation_failures([&] {
      int32_t rc = -1;
      auto results = by_group(t, kKarateClub, &rc);
      // As in the sweep over one graph, a run that returns success must have completed.
      if (rc == kStatusOk) {
        EXPECT_EQ(results->status, 0);
      }
      EXPECT_EQ(host.running_threads(), 0);
      return rc;
    });
    EXPECT_GT(failures, 0);
  }
}

// Zachary's karate club through entry slots 33 and 34 of the loaded library.
// networkx 3 (G = nx.karate_club_graph()): nx.average_shortest_path_length(G) = 2.408199643,
// nx.diameter(G) = 5, list(nx.articulation_points(G)) = [0], nx.number_connected_components(G) = 1,
// len(list(nx.biconnected_components(G))) = 3.
using SummaryEntries = BoundTableTest<SummaryTestBase>;

// Goes through the table's function pointers and numeric option codes, as a host would, instead of
// calling the core. The instance is used for two runs in turn, on the whole graph and then by
// group.
TEST_F(SummaryEntries, KarateClubThroughTheSlots) {
  auto graph = summary_graph(0, karate_edges());
  int32_t status = -1;
  GraphExtInstance* instance = table->create_instance(table, 1, &status);
  ASSERT_EQ(status, 0);
  for (auto [code, value] : std::vector<std::pair<int32_t, int32_t>>{{161, 3}, {162, 2}, {163, 2}, {100, 0}})
    ASSERT_EQ(table->set_int_option(instance, code, value), 0);
  ASSERT_EQ(table->run_summary(instance, graph.get()), 0);
  // Starts at -1, so a 0 read afterwards was really written by the call.
  int32_t result = -1;
  ASSERT_EQ(table->get_int_result(instance, 500, &result), 0);
  EXPECT_EQ(result, 0);
  // Read in full before the second run, as that run's new results replace these in the instance.
  const auto* counts = static_cast<const GraphSummaryCounts*>(table->get_summary_counts(instance));
  ASSERT_NE(counts, nullptr);
  EXPECT_EQ(counts->nodes, 34);
  EXPECT_EQ(counts->links, 78);
  EXPECT_EQ(counts->components, 1);
  EXPECT_EQ(counts->articulation_points, 1);
  EXPECT_EQ(counts->biconnected_components, 3);
  EXPECT_EQ(counts->diameter_unweighted, 5.0);
  EXPECT_NEAR(counts->average_path_unweighted, 2.4082, 5e-5);
  // An approximate diameter is a distance found from some samples, so it may fall short of the
  // true 5 but not exceed it.
  EXPECT_LE(counts->approx_diameter_unweighted, 5.0);

  GraphBuildOptions* build = GraphBuildOptions_Create(&settings, &status);
  GraphBuildOptions_Set(build, kBuildSummary, 1);
  GraphLinkTable* links = GraphLinkTable_Create(graph.get(), build, &status);
  ASSERT_EQ(status, kStatusOk);
  ASSERT_EQ(table->set_int_option(instance, 108, 2), 0);
  ASSERT_EQ(table->run_summary_by_group(instance, links, build, kKarateClub.data()), 0);
  ASSERT_EQ(table->get_int_result(instance, 506, &result), 0);
  // One entry for each of the labels 0 and 1.
  EXPECT_EQ(result, 2);
  const auto* entries = static_cast<const GraphSummaryCounts*>(table->get_summary_group_counts(instance));
  ASSERT_NE(entries, nullptr);
  // networkx on G.subgraph(club members): 17 nodes each, 35 and 32 links, diameters 3,
  // average path lengths 1.8235294117647058 and 1.8897058823529411, articulation points [0] and [33].
  const int64_t links_per_club[] = {35, 32};
  const double average_per_club[] = {1.8235294117647058, 1.8897058823529411};
  // 35 and 32 links make 67 of the 78: the other 11 join members of different clubs and belong to
  // no group. Each average is over 17·16/2 = 136 unordered pairs, so the totals are 248 and 257
  // steps.
  for (int32_t g : {0, 1}) {
    EXPECT_EQ(entries[g].group, g);
    EXPECT_EQ(entries[g].nodes, 17);
    EXPECT_EQ(entries[g].links, links_per_club[g]);
    EXPECT_EQ(entries[g].diameter_unweighted, 3.0);
    EXPECT_NEAR(entries[g].average_path_unweighted, average_per_club[g], 1e-12);
    EXPECT_EQ(entries[g].articulation_points, 1);
  }
  // The instance goes first, then the table and the build options its last run was given.
  EXPECT_EQ(table->destroy_instance(instance), 0);
  GraphLinkTable_Destroy(links);
  GraphBuildOptions_Free(build);
}

// The new results are the instance's from the start of a run: the host's
// interrupt check, called during the run, reads them through slot 22.
TEST_F(SummaryEntries, ResultsAreTheInstancesWhileTheRunGoes) {
  auto graph = summary_graph(0, karate_edges());
  int32_t status = -1;
  GraphBuildOptions* build = GraphBuildOptions_Create(&settings, &status);
  GraphBuildOptions_Set(build, kBuildSummary, 1);
  GraphLinkTable* links = GraphLinkTable_Create(graph.get(), build, &status);
  GraphExtInstance* instance = table->create_instance(table, 1, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(table->set_int_option(instance, 162, 2), 0);
  ASSERT_EQ(table->set_int_option(instance, 100, 0), 0);
  // What the interrupt check needs to reach the instance. A lambda that captures nothing converts
  // to the plain function pointer the slot takes, so its state has to come in through the user
  // pointer.
  struct Reader {
    GraphExtEntryTable* table;
    GraphExtInstance* instance;
    std::vector<void*> seen;
  } reader{table, instance, {}};
  ASSERT_EQ(table->inst_set_interrupt_check(instance, &reader,
                                            [](void* user) {
                                              auto* r = static_cast<Reader*>(user);
                                              // Notes the pointer at every poll and compares
                                              // nothing here; the checks are made once the run has
                                              // returned.
                                              r->seen.push_back(r->table->get_results(r->instance));
                                              // 0 lets the run go on; the check is there to look,
                                              // not to stop it.
                                              return 0;
                                            }),
            0);
  const std::vector<std::pair<const char*, std::function<int32_t()>>> runs = {
      {"slot 33", [&] { return table->run_summary(instance, graph.get()); }},
      {"slot 34", [&] { return table->run_summary_by_group(instance, links, build, kKarateClub.data()); }},
  };
  for (const auto& [slot, run] : runs) {
    // Pointers from the run before belong to results that have since been replaced.
    reader.seen.clear();
    ASSERT_EQ(run(), 0) << slot;
    // If the run did not poll, the loop below would check nothing and still pass.
    ASSERT_FALSE(reader.seen.empty()) << slot;
    // Each pointer seen during the run must be the one found after it, so the results are not
    // swapped in at the end.
    for (void* seen : reader.seen) EXPECT_EQ(seen, table->get_results(instance)) << slot;
    // Needed beside the comparison, which null pointers on both sides would satisfy.
    EXPECT_NE(table->get_results(instance), nullptr) << slot;
  }
  EXPECT_EQ(table->destroy_instance(instance), 0);
  GraphLinkTable_Destroy(links);
  GraphBuildOptions_Free(build);
}

}  // namespace
