// All-source shortest-path statistics: the small cases with known figures,
// threaded runs against serial ones, progress rows, interrupts, failures of
// allocation, searches and thread starts, and the karate club against networkx.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brontelk/src/paths/path_distance.h"
#include "brontelk/src/path_stats/path_stats.h"
#include "brontelk/src/path_stats/path_stats_tally.h"
#include "brontelk/src/paths/shortest_path_state.h"
#include "core/threads/thread_set.h"
#include "host/message_handler.h"
#include "host/timer.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/summary_fixture.h"

namespace {

using testhost::ObjectKind;

// Runs the statistics call on small, random and sample graphs and checks pair counts, diameters,
// averages, eccentricities, status and messages. Most tests set fields of the fixture's shared
// options and hand a graph to run, which makes new results and a new search state for the call.
// Options, settings, host and message handler do carry over, so a later run in a test starts from
// what the earlier one set. Failures arrive two ways: interrupts, failed searches and failed
// thread starts return kStatusOk and set results->status, while an allocation failure leaves that
// status at 0 and shows in the return code.
constexpr uint32_t kRow = 0x82fff0e4u;

class PathStatsTest : public SummaryTestBase {
 protected:
  // Runs after each test, so every test also checks that its workers have ended, including those
  // that interrupt a run or make it fail.
  void TearDown() override {
    SummaryTestBase::TearDown();
    EXPECT_EQ(host.running_threads(), 0) << "a worker thread is still running";
  }

  // rc stays -1 when the results cannot be made, so an ASSERT on rc stops a test before it reads
  // the empty handle.
  struct Outcome {
    int32_t rc = -1;
    uint64_t memory = 0;
    SummaryResultsHandle results;
  };

  // One call on fresh results and state.
  Outcome run(const Graph* graph) {
    Outcome out;
    const int32_t n = Graph_NodeCount(graph);
    // Types 1 and 2 both pass 1 here and only type 0 passes 0; the tests on directed types also
    // read the in-eccentricity arrays.
    out.results = make_results(Graph_GetType(graph) != 0 ? 1 : 0, n);
    if (!out.results) return out;
    int32_t status = -1;
    GraphShortPathState* state = GraphShortPath_CreateState(graph, &settings, &status);
    // EXPECT and not ASSERT, because a fatal assertion can only return from a void function and
    // this one returns an Outcome.
    EXPECT_EQ(status, kStatusOk);
    out.rc = GraphSummary_ShortPathStats(graph, state, out.results.get(), options, &out.memory);
    // The state is gone before a test reads any figure, so whatever is checked must be held by the
    // results alone.
    GraphShortPath_FreeState(state);
    return out;
  }
};

// The selector is a set of bits: 1 asks for the weighted search, 2 for the unweighted one, 3 for
// both. One expected diameter and average serve both, because without weights each link has length
// 1.
struct SmallCase {
  const char* name;
  int32_t self_pairs_excluded;  // option 107
  int32_t selector;             // option 162
  int32_t type;
  double diameter;
  int32_t pairs;
  double average;
};

// Figures of the path 0-1-2 (undirected) and of 0->1 on type 2, where the
// weighted search follows direction and the unweighted one also in-links.
TEST_F(PathStatsTest, SmallGraphFiguresPerOption) {
  // The ordered pairs of the path 0-1-2 have distances 1, 1, 1, 1, 2 and 2, which add up to 8 over
  // 6 pairs. Counting self pairs adds three distances of 0, so the sum stays 8 while the pairs
  // become 9.
  const SmallCase cases[] = {
      {"path unweighted, self excluded", 1, 2, 0, 2.0, 6, 8.0 / 6.0},
      {"path unweighted, self included", 0, 2, 0, 2.0, 9, 8.0 / 9.0},
      {"path weighted (no weights: length 1)", 1, 1, 0, 2.0, 6, 8.0 / 6.0},
      {"path both", 1, 3, 0, 2.0, 6, 8.0 / 6.0},
  };
  for (const SmallCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = summary_graph(c.type, edge_list(3, {{0, 1}, {1, 2}}));
    options->exclude_self_pairs = c.self_pairs_excluded;
    options->path_statistics = c.selector;
    Outcome out = run(graph.get());
    ASSERT_EQ(out.rc, kStatusOk);
    const GraphSummaryCounts& counts = out.results->counts;
    EXPECT_EQ(out.results->status, 0);
    EXPECT_EQ(counts.finite_pairs, c.pairs);
    // Only the weightings that were asked for are checked; the figures of the other one are left
    // open here.
    if (c.selector & 1) {
      EXPECT_EQ(counts.diameter_weighted, c.diameter);
      EXPECT_DOUBLE_EQ(counts.average_path_weighted, c.average);
    }
    if (c.selector & 2) {
      EXPECT_EQ(counts.diameter_unweighted, c.diameter);
      EXPECT_DOUBLE_EQ(counts.average_path_unweighted, c.average);
    }
  }
}

TEST_F(PathStatsTest, BothWeightingsKeepTheUnweightedPairCount) {
  // Type 2: Dijkstra sees only 0->1 (1 pair), the unweighted search also 1->0 (2 pairs).
  auto graph = summary_graph(2, edge_list(2, {{0, 1}}));
  // The weighted run alone shows a count of 1, so the 2 found below can only come from the
  // unweighted search.
  options->path_statistics = 1;
  EXPECT_EQ(run(graph.get()).results->counts.finite_pairs, 1);
  options->path_statistics = 3;
  Outcome out = run(graph.get());
  EXPECT_EQ(out.results->counts.finite_pairs, 2);
  // Node 1 has no directed path to node 0, and one unreached pair is enough to leave the weighted
  // diameter missing. By hops both nodes reach each other, which gives 1.
  EXPECT_TRUE(missing(out.results->counts.diameter_weighted));
  EXPECT_EQ(out.results->counts.diameter_unweighted, 1.0);
}

TEST_F(PathStatsTest, UnlinkedNodesGiveNoPairsAndMissingFigures) {
  auto graph = summary_graph(0, edge_list(2, {}));
  options->path_statistics = 1;
  options->per_node_results = 1;
  Outcome out = run(graph.get());
  ASSERT_EQ(out.rc, kStatusOk);
  const GraphSummaryCounts& counts = out.results->counts;
  // With no pairs there is nothing to divide by, so the average has to be the missing value and
  // not the result of 0 / 0. The comparison by bits pins the stored pattern itself.
  EXPECT_EQ(counts.finite_pairs, 0);
  EXPECT_EQ(bits_of(counts.diameter_weighted), kSummaryMissingBits);
  EXPECT_EQ(bits_of(counts.average_path_weighted), kSummaryMissingBits);
  for (int32_t j = 0; j < 2; ++j)
    EXPECT_EQ(bits_of(out.results->node_arrays.eccentricity_weighted[j]), kSummaryMissingBits);
}

TEST_F(PathStatsTest, DirectedEccentricitiesFollowDirection) {
  // The weighted search treats both directed types alike. Eccentricity looks at distances from a
  // node and in-eccentricity at distances to it, so the single link of length 5 gives node 0 the
  // first and node 1 the second; the opposite direction has no path.
  for (int32_t type : {1, 2}) {
    SCOPED_TRACE(type);
    auto graph = summary_graph(type, edge_list(2, {{0, 1}}, {5.0}));
    options->path_statistics = 1;
    options->per_node_results = 1;
    Outcome out = run(graph.get());
    ASSERT_EQ(out.rc, kStatusOk);
    const GraphSummaryNodeArrays& a = out.results->node_arrays;
    EXPECT_EQ(a.eccentricity_weighted[0], 5.0);
    EXPECT_TRUE(missing(a.eccentricity_weighted[1]));
    EXPECT_TRUE(missing(a.in_eccentricity_weighted[0]));
    EXPECT_EQ(a.in_eccentricity_weighted[1], 5.0);
  }
}

// Leaves 1 to 40 linked into hub 0 with lengths 1 to 40: each source reaches
// at most itself and the hub, a small share of the graph, so that the scans
// read only what the searches reached. Dijkstra follows the links' direction
// on both types; the unweighted search also follows in-links on type 2, where
// every node then reaches every other.
TEST_F(PathStatsTest, InEccentricitiesOfSourcesThatReachFewNodes) {
  constexpr int32_t kLeaves = 40;
  testhost::EdgeList edges;
  edges.node_count = kLeaves + 1;
  for (int32_t leaf = 1; leaf <= kLeaves; ++leaf) {
    edges.from.push_back(leaf);
    edges.to.push_back(0);
    edges.weights.push_back(leaf);
  }
  struct Case {
    int32_t type;
    int32_t threads;
    int32_t pairs;           // of the unweighted search
    double hub_unweighted;   // eccentricity of the hub, unweighted
    double leaf_unweighted;  // eccentricity and in-eccentricity of a leaf, unweighted
  };
  // Works as a marker because no distance in these graphs is negative; expect_figure turns it into
  // a check with missing().
  constexpr double kNone = -1.0;  // the missing value
  // On type 1 only the 40 leaf-to-hub pairs exist, and neither hub nor leaf reaches every node, so
  // their eccentricities are missing. On type 2 all 41 * 40 = 1640 ordered pairs are reached: the
  // hub is 1 hop from each leaf, and two leaves are 2 hops apart through the hub.
  const Case cases[] = {
      {1, 1, kLeaves, kNone, kNone},
      {1, 3, kLeaves, kNone, kNone},
      {2, 1, (kLeaves + 1) * kLeaves, 1.0, 2.0},
      {2, 3, (kLeaves + 1) * kLeaves, 1.0, 2.0},
  };
  auto expect_figure = [](double got, double expected) {
    if (expected == kNone)
      EXPECT_TRUE(missing(got)) << got;
    else
      EXPECT_EQ(got, expected);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", threads " << c.threads);
    auto graph = summary_graph(c.type, edges);
    options->path_statistics = 3;
    options->per_node_results = 1;
    options->threads = c.threads;
    options->thread_threshold = 10;
    Outcome out = run(graph.get());
    ASSERT_EQ(out.rc, kStatusOk);
    ASSERT_EQ(out.results->status, 0);
    const GraphSummaryNodeArrays& a = out.results->node_arrays;
    EXPECT_EQ(out.results->counts.finite_pairs, c.pairs);
    // The farthest source is leaf 40, whose link has length 40, while by hops every leaf is just 1
    // away. The hub is the one node that all others reach along the links' direction.
    EXPECT_EQ(a.in_eccentricity_weighted[0], double{kLeaves});
    EXPECT_EQ(a.in_eccentricity_unweighted[0], 1.0);
    EXPECT_TRUE(missing(a.eccentricity_weighted[0]));
    expect_figure(a.eccentricity_unweighted[0], c.hub_unweighted);
    // No link leads into a leaf and none leaves the hub, so by direction a leaf is reached by no
    // other node and gets no farther than the hub. Both of its weighted figures are therefore
    // missing on either type.
    for (int32_t leaf = 1; leaf <= kLeaves; ++leaf) {
      EXPECT_TRUE(missing(a.eccentricity_weighted[leaf]));
      EXPECT_TRUE(missing(a.in_eccentricity_weighted[leaf]));
      expect_figure(a.eccentricity_unweighted[leaf], c.leaf_unweighted);
      expect_figure(a.in_eccentricity_unweighted[leaf], c.leaf_unweighted);
    }
  }
}

// The counts block holds at most 2^31 - 1 pairs; the average comes from the full count.
TEST(PathTallyTest, PairCountSaturatesAndAverageUsesTheFullCount) {
  PathTally tally{};
  // Above 2147483647, so the stored count is capped. The average must still be 6e9 / 3e9 = 2.0;
  // dividing by the capped count would give about 2.79.
  tally.pairs = 3'000'000'000LL;
  tally.diameter = 4.0;
  tally.path_sum = 6'000'000'000.0;
  GraphSummaryCounts counts{};
  PathTally_Store(tally, PathWeighting::unweighted, true, &counts);
  EXPECT_EQ(counts.finite_pairs, 2147483647);
  EXPECT_EQ(counts.average_path_unweighted, 2.0);
}

// Every figure of a run, bit for bit, for comparisons across thread counts.
std::vector<uint64_t> figures(const GraphSummaryResults& r, int32_t n) {
  const GraphSummaryCounts& c = r.counts;
  // Doubles go in as integers, so the missing value matches itself whatever it is as a number, and
  // a sum that differs in its last bit, as another order of adding can cause, is seen.
  std::vector<uint64_t> out = {bits_of(c.diameter_weighted),     bits_of(c.diameter_unweighted),
                               bits_of(c.average_path_weighted), bits_of(c.average_path_unweighted),
                               static_cast<uint64_t>(c.finite_pairs)};
  // A null array adds nothing, so results that hold different numbers of arrays give lists of
  // different lengths and do not compare equal.
  for (const double* a : {r.node_arrays.eccentricity_weighted, r.node_arrays.eccentricity_unweighted,
                          r.node_arrays.in_eccentricity_weighted, r.node_arrays.in_eccentricity_unweighted})
    if (a != nullptr)
      for (int32_t j = 0; j < n; ++j) out.push_back(bits_of(a[j]));
  return out;
}

TEST_F(PathStatsTest, ThreadedRunsEqualTheSerialRunExactly) {
  struct GraphCase {
    int32_t type;
    int32_t n;
    bool ring;
  };
  for (const GraphCase& g : {GraphCase{0, 2000, true}, GraphCase{2, 1500, false}}) {
    SCOPED_TRACE(g.type);
    auto graph = summary_graph(g.type, random_edges(g.n, 2 * g.n, 17u + static_cast<uint32_t>(g.type), g.ring));
    options->path_statistics = 3;
    options->per_node_results = 1;
    // Lower than both node counts; the thread creations counted below prove that the workers
    // really ran.
    options->thread_threshold = 100;
    options->threads = 1;
    Outcome serial = run(graph.get());
    ASSERT_EQ(serial.rc, kStatusOk);
    ASSERT_EQ(serial.results->status, 0);
    // On the ring graph the average must be present, so that the comparison is not merely one
    // missing value against another.
    if (g.ring) {
      EXPECT_FALSE(missing(serial.results->counts.average_path_weighted));
    }
    const auto expected = figures(*serial.results, g.n);
    for (int32_t threads : {2, 4}) {
      SCOPED_TRACE(threads);
      // The host's counter keeps running over all runs, so only the difference belongs to this
      // one.
      const int64_t started = host.creations(ObjectKind::thread);
      options->threads = threads;
      Outcome threaded = run(graph.get());
      ASSERT_EQ(threaded.rc, kStatusOk);
      EXPECT_EQ(threaded.results->status, 0);
      // Asking for 2 threads starts 2 workers, not 1 worker beside the calling thread.
      EXPECT_EQ(host.creations(ObjectKind::thread) - started, threads);
      EXPECT_GT(threaded.memory, 0u);
      EXPECT_EQ(figures(*threaded.results, g.n), expected);
    }
  }
}

TEST_F(PathStatsTest, SerialProgressRowsEveryStep) {
  auto graph = summary_graph(0, random_edges(95, 0, 1));
  options->path_statistics = 2;
  options->print_level = 3;
  ASSERT_EQ(run(graph.get()).rc, kStatusOk);
  std::vector<int64_t> done;
  for (const auto& report : handler.reports_with(kRow)) {
    EXPECT_EQ(report.level, kLevelTableRow);
    done.push_back(std::get<int64_t>(report.arguments[1]));
    const auto& name = std::get<std::u16string>(report.arguments[0]);
    // The name arrives at a fixed width of 100 characters; only the 15-character label and the
    // blank after it are compared.
    EXPECT_EQ(name.size(), 100u);
    EXPECT_EQ(name.substr(0, 16), u"shortpath(unwt) ");
  }
  // The first row comes before any source is done, then one follows every 10 sources, and the end
  // gets its own row although 95 is not a multiple of 10.
  EXPECT_EQ(done, (std::vector<int64_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95}));
  EXPECT_EQ(handler.reports_with(0x82fff0ddu).size(), 1u);
  EXPECT_EQ(handler.reports_with(0x82fff0deu).size(), 1u);

  // The handler still holds the rows of the first run, which would make the check for silence
  // fail.
  handler.clear();
  options->print_level = 2;
  options->progress_step = 0;  // would divide by zero: taken as the automatic step
  ASSERT_EQ(run(graph.get()).rc, kStatusOk);
  EXPECT_TRUE(handler.reports().empty());
}

TEST_F(PathStatsTest, InterruptStopsTheSerialRunAtItsPoll) {
  // Without a stopwatch the check is polled before every source.
  auto graph = summary_graph(0, random_edges(40, 20, 3));
  options->path_statistics = 1;
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  interrupt.stop_after(5);
  Outcome out = run(graph.get());
  EXPECT_EQ(out.rc, kStatusOk);
  EXPECT_EQ(out.results->status, kStatusInterrupted);
  // Five polls let the run go on and the sixth stops it, so exactly five sources are finished.
  // Each of them reaches the 39 other nodes, which gives 195 pairs: work done before the interrupt
  // stays in the counts.
  EXPECT_EQ(interrupt.polls(), 6);
  EXPECT_EQ(out.results->counts.finite_pairs, 5 * 39);
}

// The spacing of the polls comes from the first source's time; when that
// source costs nothing (an isolated node, or a clock that stands still) the
// work done still brings a poll due long before the run ends.
TEST_F(PathStatsTest, InterruptPollsComeWhateverTheFirstSourceCost) {
  host.set_fake_clock(50.0, 0.0);
  settings.timer_service = host_load_extension(kHostTimerName, nullptr);
  constexpr int32_t kPath = 1000;
  testhost::EdgeList edges;
  // The links below join nodes 1 to 1000 into a path and leave node 0 without any, so source 0
  // reaches no other node.
  edges.node_count = kPath + 1;
  for (int32_t v = 1; v < kPath; ++v) {
    edges.from.push_back(v);
    edges.to.push_back(v + 1);
  }
  auto graph = summary_graph(0, edges);
  options->path_statistics = 2;
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  interrupt.stop_after(1);
  Outcome out = run(graph.get());
  EXPECT_EQ(out.rc, kStatusOk);
  EXPECT_EQ(out.results->status, kStatusInterrupted);
  // The first poll passes and the second one stops the run.
  EXPECT_EQ(interrupt.polls(), 2);
  EXPECT_GT(out.results->counts.finite_pairs, 0);
  // The whole path has 999 * 1000 ordered pairs, so the second poll must come before half of them,
  // 499500, are counted.
  EXPECT_LT(out.results->counts.finite_pairs, (kPath - 1) * kPath / 2);
  // The order matters: the results go while the settings still hold the timer, then the timer is
  // released, and the pointer is cleared so that the teardown does not meet a released service.
  out.results.reset();
  host_release_extension(settings.timer_service);
  settings.timer_service = nullptr;
}

TEST_F(PathStatsTest, InterruptCancelsTheWorkersAndSetsSeven) {
  auto graph = summary_graph(0, random_edges(3000, 6000, 5));
  options->path_statistics = 3;
  options->thread_threshold = 10;
  options->threads = 4;
  options->progress_interval = 0;  // taken as 1 second
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  // The very first poll already asks to stop. How far the workers get by then depends on
  // scheduling, so neither an exact number of polls nor a pair count is checked.
  interrupt.stop_after(0);
  Outcome out = run(graph.get());
  EXPECT_EQ(out.rc, kStatusOk);
  EXPECT_EQ(out.results->status, kStatusInterrupted);
  EXPECT_GE(interrupt.polls(), 1);
}

TEST_F(PathStatsTest, FailedSearchesSetRunError) {
  // Without the Init flags every search fails: serially and in the workers.
  testhost::EdgeList edges = random_edges(200, 100, 9);
  int32_t status = -1;
  // Built directly and not through summary_graph, which is how the graph comes to lack those
  // flags.
  testhost::GraphHandle graph(testhost::build_graph(&settings, edges, {}, &status));
  ASSERT_EQ(status, kStatusOk);
  options->path_statistics = 2;
  for (int32_t threads : {1, 3}) {
    SCOPED_TRACE(threads);
    options->threads = threads;
    options->thread_threshold = 50;
    Outcome out = run(graph.get());
    EXPECT_EQ(out.rc, kStatusOk);
    // A failing search does not show in rc; the serial run and the workers must both leave the
    // same -2 in the status.
    EXPECT_EQ(out.results->status, -2);
  }
}

TEST_F(PathStatsTest, ThreadStartFailureCancelsStartedWorkers) {
  auto graph = summary_graph(0, random_edges(500, 500, 11));
  options->path_statistics = 3;
  options->threads = 4;
  options->thread_threshold = 10;
  // The third start fails when two workers already exist, so the call has to stop and wait for
  // those two before it returns.
  host.fail_creation_at(ObjectKind::thread, 3);
  Outcome out = run(graph.get());
  // Zero turns the planned failure off again.
  host.fail_creation_at(ObjectKind::thread, 0);
  EXPECT_EQ(out.rc, kStatusOk);
  EXPECT_EQ(out.results->status, -2);
  EXPECT_EQ(host.running_threads(), 0);
}

TEST_F(PathStatsTest, AllocationFailuresLeaveNothingBehind) {
  for (int32_t threads : {1, 3}) {
    SCOPED_TRACE(threads);
    auto graph = summary_graph(1, random_edges(60, 60, 13));
    options->path_statistics = 3;
    options->per_node_results = 1;
    options->threads = threads;
    options->thread_threshold = 20;
    int32_t status = -1;
    // Results and state are made outside the sweep, so only allocations of the statistics call
    // itself are made to fail. The same two objects serve every attempt, so a failed call must
    // leave them fit for the next one.
    SummaryResultsHandle results(GraphSummary_CreateResults(&settings, 1, 60, 0, options, &status));
    GraphShortPathState* state = GraphShortPath_CreateState(graph.get(), &settings, &status);
    ASSERT_EQ(status, kStatusOk);
    const int64_t failures = sweep_allocation_failures([&] {
      uint64_t memory = 0;
      // Reset for each attempt, so that the check below sees only what this call wrote.
      results->status = 0;
      const int32_t rc = GraphSummary_ShortPathStats(graph.get(), state, results.get(), options, &memory);
      EXPECT_EQ(host.running_threads(), 0);
      EXPECT_EQ(results->status, 0);
      return rc;
    });
    // A sweep that met no failing allocation would have tested nothing.
    EXPECT_GT(failures, 0);
    GraphShortPath_FreeState(state);
  }
}

// networkx: nx.average_shortest_path_length(nx.karate_club_graph()) = 2.408199643...,
// nx.diameter = 5 (data/karate.txt, unweighted).
TEST_F(PathStatsTest, KarateClubAgreesWithNetworkx) {
  testhost::EdgeList edges;
  std::string error;
  ASSERT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &edges, &error)) << error;
  auto graph = summary_graph(0, edges);
  options->path_statistics = 3;
  for (int32_t threads : {1, 2}) {
    options->threads = threads;
    options->thread_threshold = 10;
    Outcome out = run(graph.get());
    ASSERT_EQ(out.rc, kStatusOk);
    const GraphSummaryCounts& c = out.results->counts;
    EXPECT_EQ(c.diameter_unweighted, 5.0);
    // All 34 members are connected, so every ordered pair counts: 34 * 33 = 1122.
    EXPECT_EQ(c.finite_pairs, 34 * 33);
    // The reference figure is cut after nine decimals, hence the tolerance of 1e-9. The weighted
    // average must agree as well, since links without weights have length 1.
    EXPECT_NEAR(c.average_path_unweighted, 2.408199643, 1e-9);
    EXPECT_NEAR(c.average_path_weighted, 2.408199643, 1e-9);
  }
}

}  // namespace
