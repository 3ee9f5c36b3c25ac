// Centrality by group: small groups on worker threads and large ones on the
// calling thread, both merged as single runs on each group's subgraph would
// give; karate split by club against networkx and igraph; the table checks;
// worker statuses; negative labels; progress rows; the grid's calls; and
// interrupts, allocation failures and failed thread starts with nothing
// left behind.
#include "brontelk/src/centrality_groups/centr_by_group.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "brontelk/src/centrality_groups/centr_group_grid.h"
#include "brontelk/src/centrality_groups/centr_group_progress.h"
#include "core/link_table/link_table.h"
#include "core/util/missing_value.h"
#include "testhost/grid_call_recorder.h"
#include "tests/reference/centrality_groups_expected.h"
#include "tests/support/centrality_run_fixture.h"
#include "tests/support/host_link_table.h"

namespace {

using Codes = std::vector<uint32_t>;
using Ints = std::vector<int32_t>;
using Calls = std::vector<std::string>;

constexpr uint32_t kSeparator = 0x82fff002u;
constexpr int32_t kOwnRank = 3;

// Adds graph build options and a recorder of grid calls to the single-run fixture, since a grouped
// run takes both the centrality options and the options for building each group's graph.
class CentralityByGroup : public CentralityRunTest {
 protected:
  void SetUp() override {
    CentralityRunTest::SetUp();
    int32_t status = -1;
    build = GraphBuildOptions_Create(&settings, &status);
    ASSERT_EQ(status, kStatusOk);
    set(100, 0);
  }
  void TearDown() override {
    GraphBuildOptions_Free(build);
    // The binding belongs to the recorder in this fixture, so the settings drop it before the base
    // class shuts down.
    settings.grid_binding = nullptr;
    EXPECT_EQ(host.running_threads(), 0) << "a worker thread is still running";
    // Misuse noted by the recorder during the test becomes a failure here, so no test has to ask
    // for it.
    for (const auto& breach : grid.breaches()) ADD_FAILURE() << breach;
    CentralityRunTest::TearDown();
  }

  // The run as entry slot 44 makes it: a fresh state for the table, no selection.
  int32_t run(const HostTable& t, const Ints& labels) {
    // Frees the state of the previous run, so a test can call run() in a loop and begin with
    // zero-filled arrays each time. On the first call there may be none, which FreeState accepts.
    GraphCentr_FreeState(state);
    int32_t status = -1;
    state = GraphCentr_CreateStateForGroups(&t.table, 0, options, &status);
    EXPECT_EQ(status, kStatusOk);
    if (status != kStatusOk) return status;
    // The return value and state->status are separate results. A refused table or an interrupt
    // still returns kStatusOk and leaves its reason in state->status, so callers check both.
    return GraphCentr_CalcCentralityByGroup(&t.table, build, labels.data(), 0, nullptr, options, state);
  }

  // What the single-graph run gives on group g's own graph (nodes in table
  // order), against the run's state at those nodes: degrees, clustering, page rank.
  void expect_single_runs(const HostTable& t, const Ints& labels, int32_t g) {
    Ints members;
    for (int32_t i = 0; i < t.table.node_count; ++i)
      if (labels[i] == g) members.push_back(i);
    Ints local(t.table.node_count, -1);
    // Maps table nodes to positions inside the group. For the group of nodes 3 to 7, node 5
    // becomes 2 and node 6 becomes 3, so link 5-6 turns into 2-3. Nodes outside the group keep -1,
    // and links that touch them are dropped below.
    for (size_t k = 0; k < members.size(); ++k) local[members[k]] = static_cast<int32_t>(k);
    Links links;
    for (size_t k = 0; k < t.from.size(); ++k)
      if (labels[t.from[k]] == g && labels[t.to[k]] == g) links.emplace_back(local[t.from[k]], local[t.to[k]]);
    auto sub = graph(static_cast<int32_t>(members.size()), build->graph_type, links);
    int32_t status = -1;
    // A copy, so the grouped run's options stay as they were. Print level 0 keeps these extra runs
    // from adding messages to the handler, whose reports the caller counts afterwards.
    GraphCentrOptions single = *options;
    single.threads = 1;
    single.print_level = 0;
    GraphCentrState* alone = GraphCentr_CreateState(sub.get(), 1, &single, &status);
    ASSERT_EQ(status, kStatusOk);
    ASSERT_EQ(GraphCentr_CalcCentrality(sub.get(), nullptr, 0, nullptr, &single, alone), kStatusOk);
    for (size_t k = 0; k < members.size(); ++k) {
      const int32_t i = members[k];
      // Compared without a tolerance, doubles included. This relies on nodes and links entering
      // the single graph in table order, so that both runs add up the same numbers in the same
      // order.
      EXPECT_EQ(state->out_degree[i], alone->out_degree[k]) << "group " << g << ", node " << i;
      EXPECT_EQ(state->clustering[i], alone->clustering[k]) << "group " << g << ", node " << i;
      EXPECT_EQ(state->page_rank[1][i], alone->page_rank[1][k]) << "group " << g << ", node " << i;
    }
    GraphCentr_FreeState(alone);
  }

  // Selects out-degree, clustering and unweighted page rank, the three measures that
  // expect_single_runs compares. A test calling that helper needs these arrays allocated.
  void ask_neighbourhood_measures() {
    set(201, 2);
    set(209, 1);
    set(207, 2);
  }

  void bind_grid() { settings.grid_binding = grid.binding(); }

  GraphBuildOptions* build = nullptr;
  testhost::GridCallRecorder grid{0, kOwnRank};
};

// Groups of sizes 3, 5 and n: a triangle, a path with a chord, a ring with chords.
HostTable three_groups(int32_t large, Ints* labels) {
  std::vector<std::pair<int32_t, int32_t>> links = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {3, 5}};
  const int32_t first = 8;
  // The modulo closes the ring and wraps the chords. With 30 nodes, k = 29 links back to 0, and
  // the chord from k = 25 goes to 32 % 30 = 2.
  for (int32_t k = 0; k < large; ++k) {
    links.emplace_back(first + k, first + (k + 1) % large);
    if (k % 5 == 0) links.emplace_back(first + k, first + (k + 7) % large);
  }
  links.emplace_back(2, 3);  // between groups: in no subgraph
  links.emplace_back(7, first);
  *labels = Ints(first + large, 2);
  // All nodes start in group 2, then the first three move to group 0 and the next five to group 1.
  std::fill(labels->begin(), labels->begin() + 3, 0);
  std::fill(labels->begin() + 3, labels->begin() + 8, 1);
  return HostTable(first + large, links);
}

TEST_F(CentralityByGroup, SmallGroupsOnWorkersTheLargeOneOnTheCallerEachAsItsOwnRun) {
  Ints labels;
  // 20000 nodes are above the threshold of 10000 set below, so this group goes to the calling
  // thread while those of 3 and 5 nodes go to the two workers.
  const HostTable t = three_groups(20000, &labels);
  ask_neighbourhood_measures();
  set(108, 2);
  set(110, 10000);
  set(100, 2);
  ASSERT_EQ(run(t, labels), kStatusOk);
  EXPECT_EQ(state->status, 0);
  for (int32_t g : {0, 1, 2}) expect_single_runs(t, labels, g);
  const auto threads = handler.reports_with(0x82fff1afu);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(std::get<int64_t>(threads[0].arguments[0]), 2);
  // Only the third group is large: position 3 of 3, 20000 nodes.
  const auto large = handler.reports_with(0x82fff1b2u);
  ASSERT_EQ(large.size(), 1u);
  EXPECT_EQ(std::get<int64_t>(large[0].arguments[0]), 3);
  EXPECT_EQ(std::get<int64_t>(large[0].arguments[1]), 3);
  EXPECT_EQ(std::get<int64_t>(large[0].arguments[2]), 20000);
  // This line opens the part for large groups and comes once, however many groups follow it.
  EXPECT_EQ(handler.reports_with(0x82fff1b1u).size(), 1u);
}

TEST_F(CentralityByGroup, KarateSplitByClubMatchesEachClubOnItsOwn) {
  const testhost::EdgeList edges = karate_edges();
  std::vector<std::pair<int32_t, int32_t>> links;
  for (size_t k = 0; k < edges.from.size(); ++k) links.emplace_back(edges.from[k], edges.to[k]);
  const HostTable t(edges.node_count, links);
  const int32_t n = edges.node_count;
  ask_neighbourhood_measures();
  set(200, 2);
  set(204, 2);
  // Both clubs (17 nodes each) on workers, both on the calling thread, and one worker for both.
  struct Setup {
    int32_t threads, threshold;
  };
  // A group is large only when it has more nodes than the threshold. With 17 nodes per club, 16
  // sends both to the calling thread, while 17 still leaves both to the single worker.
  for (const Setup& s : {Setup{2, 10000}, Setup{2, 16}, Setup{1, 17}}) {
    SCOPED_TRACE(std::to_string(s.threads) + " threads, threshold " + std::to_string(s.threshold));
    set(108, s.threads);
    set(110, s.threshold);
    ASSERT_EQ(run(t, kKarateClubLabels), kStatusOk);
    ASSERT_EQ(state->status, 0);
    EXPECT_EQ(Ints(state->out_degree, state->out_degree + n), kKarateClubDegree);
    expect_near(result(1122, n), kKarateClubClustering, 1e-12, "clustering");
    expect_near(result(1117, n), kKarateClubPageRank, 1e-9, "page rank");
    expect_near(result(1101, n), kKarateClubEigenvector, 1e-6, "eigenvector");
    // Link betweenness is not merged by group.
    const Doubles links_between = result(1111, static_cast<int32_t>(t.table.link_count));
    EXPECT_TRUE(std::all_of(links_between.begin(), links_between.end(), [](double v) { return v == 0.0; }));
  }
}

TEST_F(CentralityByGroup, TableChecksRefuseWithTheirMessageAndStatus) {
  const double missing = MissingValue();
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> options;
    // An empty list means that the table carries no weights of that kind.
    std::vector<double> link_weights, node_weights;
    int32_t type;
    uint32_t message;
    int32_t status;
  };
  const std::vector<Case> cases = {
      {"weighted page rank, link weight 1e21", {{207, 1}}, {1e21, 1, 1}, {}, 0, 0x82fff0fau, -8},
      {"weighted page rank, negative link weight", {{207, 3}}, {1, -1, 1}, {}, 0, 0x82fff0f8u, -2},
      {"weighted influence, link weight 1e160", {{208, 1}}, {1, 1e160, 1}, {1, 1, 1, 1}, 0, 0x82fff0fau, -8},
      {"weighted influence, missing link weight", {{208, 3}}, {1, 1, missing}, {1, 1, 1, 1}, 0, 0x82fff102u, -9},
      {"weighted influence, missing node weight", {{208, 1}}, {1, 1, 1}, {1, missing, 1, 1}, 0, 0x82fff101u, -9},
      {"hub on an undirected table", {{205, 2}}, {}, {}, 0, 0x82fff0d6u, -4},
      {"in-degree on an undirected table", {{201, 1}}, {}, {}, 0, 0x82fff1a5u, -2},
      {"no threads", {{108, 0}}, {}, {}, 0, 0x803fc003u, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the selectors of the previous row, so a row's refusal has one cause.
    GraphCentr_ResetOptions(options);
    set(100, 1);
    for (const auto& [code, value] : c.options) set(code, value);
    build->graph_type = c.type;
    // The middle link 1-2 joins the two groups and belongs to neither subgraph. Two rows put their
    // bad weight exactly there and still expect a refusal, so the weights are checked over the
    // whole table and not group by group.
    const HostTable t(4, {{0, 1}, {1, 2}, {2, 3}}, c.link_weights, c.node_weights);
    handler.clear();
    // The call itself succeeds; the refusal is in state->status and in the one error message.
    ASSERT_EQ(run(t, {0, 0, 1, 1}), kStatusOk);
    EXPECT_EQ(state->status, c.status);
    Codes errors;
    for (const auto& report : handler.reports())
      if (report.level == kLevelError) errors.push_back(report.code);
    EXPECT_EQ(errors, Codes{c.message});
    // A refused run still closes with its time line.
    EXPECT_EQ(handler.reports_with(0x82fff1b3u).size(), 1u);
  }
}

TEST_F(CentralityByGroup, AGroupWithoutAUniqueAnswerEndsTheRunWithMinus21) {
  // Group 0, three nodes without links: their top eigenvalue is not unique
  // and no perturbation is allowed. Group 1, a triangle.
  const HostTable t(6, {{3, 4}, {4, 5}, {5, 3}});
  const Ints labels = {0, 0, 0, 1, 1, 1};
  set(200, 2);
  set(213, 1);
  ASSERT_EQ(GraphCentr_SetDoubleOption(options, 322, 0.0), kStatusOk);
  set(108, 2);
  struct Case {
    int32_t threshold;
    Codes driver_messages;  // what the driver itself says about the group
  };
  // With 10000 the groups run on workers and the driver reports the failing one itself. With 0
  // they run on the calling thread and that message must be absent. The final status is -21 either
  // way.
  for (const Case& c : {Case{10000, {0x82fff1cbu}}, Case{0, {}}}) {
    SCOPED_TRACE(c.threshold);
    set(110, c.threshold);
    handler.clear();
    ASSERT_EQ(run(t, labels), kStatusOk);
    EXPECT_EQ(state->status, -21);
    EXPECT_EQ(handler.reports_with(0x82fff1cbu).size(), c.driver_messages.size());
  }
}

TEST_F(CentralityByGroup, NegativeLabelsJoinNoGroupAndLabelsPastTheBoundAreRefused) {
  const HostTable t(6, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {2, 3}});
  ask_neighbourhood_measures();
  set(108, 2);
  struct Case {
    const char* name;
    Ints labels;
    int32_t code;
    int32_t status;
    Ints degrees;
  };
  // For the labels -1, 5, 5, 1, 1, -7 only links 1-2 and 3-4 have both ends in one group, which
  // gives degrees 0, 1, 1, 1, 1, 0. Label 9 is accepted although there are six nodes; 1 << 18 is
  // refused before any result is written, so its degrees stay zero.
  const std::vector<Case> cases = {
      {"two groups", {0, 0, 0, 1, 1, 1}, kStatusOk, 0, {2, 2, 2, 1, 2, 1}},
      {"a gap in the labels", {0, 0, 0, 4, 4, 4}, kStatusOk, 0, {2, 2, 2, 1, 2, 1}},
      {"negative labels", {-1, 5, 5, 1, 1, -7}, kStatusOk, 0, {0, 1, 1, 1, 1, 0}},
      {"every label negative", {-1, -1, -2, -3, -1, -1}, kStatusOk, 0, {0, 0, 0, 0, 0, 0}},
      {"a label past the nodes", {0, 0, 0, 9, 9, 9}, kStatusOk, 0, {2, 2, 2, 1, 2, 1}},
      {"negative labels and a label past the nodes", {-1, 5, 5, 9, 9, -7}, kStatusOk, 0, {0, 1, 1, 1, 1, 0}},
      {"a label past the bound", {0, 0, 0, 1, 1, 1 << 18}, kStatusBadArgument, -2, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(t, c.labels), c.code);
    EXPECT_EQ(state->status, c.status);
    EXPECT_EQ(Ints(state->out_degree, state->out_degree + 6), c.degrees);
  }
  // run() always passes labels and build options, so the null cases need a state made by hand.
  GraphCentr_FreeState(state);
  int32_t status = -1;
  state = GraphCentr_CreateStateForGroups(&t.table, 0, options, &status);
  EXPECT_EQ(GraphCentr_CalcCentralityByGroup(&t.table, build, nullptr, 0, nullptr, options, state), kStatusBadArgument);
  EXPECT_EQ(state->status, -2);
  // 5 is a marker the run would not store here. Null labels above did set the status to -2,
  // whereas null build options must return without touching the state.
  state->status = 5;
  const Ints labels = {0, 0, 0, 1, 1, 1};
  EXPECT_EQ(GraphCentr_CalcCentralityByGroup(&t.table, nullptr, labels.data(), 0, nullptr, options, state),
            kStatusBadArgument);
  EXPECT_EQ(state->status, 5) << "arguments refused at once leave the state alone";
}

TEST_F(CentralityByGroup, MessagesAtEachPrintLevel) {
  const HostTable t(5, {{0, 1}, {1, 2}, {3, 4}});
  const Ints labels = {0, 0, 0, 1, 1};
  set(201, 2);
  // The partition's histogram and the timed progress rows are left out.
  const Codes left_out = {0x82fff2bdu, 0x82fff2beu, 0x82fff0edu};
  struct Case {
    int32_t print, threshold;
    Codes codes;
  };
  // The groups have three and two nodes, so threshold 10000 makes both small and 0 makes both
  // large. At level 1 this changes nothing in the messages; at level 2 each large group adds its
  // own lines.
  const std::vector<Case> cases = {
      {0, 10000, {}},
      {1, 10000, {0x82fff1a7u, 0x82fff1b3u, kSeparator}},
      {1, 0, {0x82fff1a7u, 0x82fff1b3u, kSeparator}},
      {2, 10000, {0x82fff1a7u, kSeparator, 0x82fff0f0u, 0x82fff0f2u, kSeparator, kSeparator, 0x82fff1aeu,
                  0x82fff0e7u, 0x82fff0e8u, 0x82fff1adu, 0x82fff1b3u, kSeparator, kSeparator}},
      // Both groups large: each announced, each with its own run's time line and separator.
      {2, 0, {0x82fff1a7u, kSeparator, 0x82fff0f0u, 0x82fff0f2u, kSeparator, kSeparator, 0x82fff1aeu,
              0x82fff0e7u, 0x82fff0e8u, 0x82fff1adu, 0x82fff1b3u, kSeparator, 0x82fff1b1u, kSeparator,
              0x82fff1b2u, 0x82fff1acu, kSeparator, 0x82fff1b2u, 0x82fff1acu, kSeparator}},
  };
  GraphExtSettings_SetLineSize(&settings, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.print) + ", threshold " + std::to_string(c.threshold));
    set(100, c.print);
    set(110, c.threshold);
    handler.clear();
    ASSERT_EQ(run(t, labels), kStatusOk);
    EXPECT_EQ(state->status, 0);
    Codes codes;
    for (uint32_t code : report_codes())
      if (std::find(left_out.begin(), left_out.end(), code) == left_out.end()) codes.push_back(code);
    // Order and repeats count in this comparison, so a message that moves or appears twice fails
    // as well.
    EXPECT_EQ(codes, c.codes);
  }
}

// Fills the progress record by hand and calls the callback directly, so the counts are fixed and
// no thread is started.
TEST_F(CentralityByGroup, ProgressRowsCountGroupsDoneAndEchoThemToTheGrid) {
  // Three of seven groups done over two workers.
  Worker workers[2] = {};
  workers[0].job.done_count = 1;
  workers[1].job.done_count = 2;
  Worker* slots[2] = {&workers[0], &workers[1]};
  bind_grid();
  // Takes the binding from the settings, so bind_grid() has to come first.
  CentrGroupGrid to_grid(settings.grid_binding);
  CentrGroupProgress progress{};
  progress.rows.workers = slots;
  progress.rows.count = 2;
  progress.rows.settings = &settings;
  progress.rows.row_code = HostCode{0x82fff0edu};
  progress.rows.total = 7;
  ProgressName_Fill(progress.rows.name, u"centrality");
  progress.grid = &to_grid;
  struct Case {
    int32_t print;
    size_t rows;
    Calls calls;
  };
  // Print level 1 silences both the row and the calls to the grid; level 2 gives one row and three
  // sends.
  for (const Case& c : {Case{1, 0, {}}, Case{2, 1, {"send 3 tag=3", "send 4 tag=3", "send 3 tag=3"}}}) {
    SCOPED_TRACE(c.print);
    progress.rows.print_level = c.print;
    handler.clear();
    grid.clear();
    GraphCentr_GroupProgress(&progress, 0);
    const auto rows = handler.reports_with(0x82fff0edu);
    ASSERT_EQ(rows.size(), c.rows);
    if (!rows.empty()) {
      EXPECT_EQ(rows[0].level, kLevelTableRow);
      EXPECT_EQ(std::get<int64_t>(rows[0].arguments[1]), 3);
      // The percentage is cut, not rounded: 3 * 100 / 7 is 42.86 and shows as 42.
      EXPECT_EQ(std::get<int64_t>(rows[0].arguments[2]), 42);
    }
    EXPECT_EQ(grid.calls(), c.calls);
  }
}

TEST_F(CentralityByGroup, TheGridHearsCountsThenTheOutcome) {
  // Groups of 3 and 2 nodes and one of 12: the size classes up to 2, 10 and 100.
  std::vector<std::pair<int32_t, int32_t>> links = {{0, 1}, {1, 2}, {3, 4}};
  // Links nodes 5 to 16 into a path, which makes the group of twelve.
  for (int32_t k = 5; k < 16; ++k) links.emplace_back(k, k + 1);
  Ints labels(17, 2);
  labels[0] = labels[1] = labels[2] = 0;
  labels[3] = labels[4] = 1;
  set(201, 2);
  set(108, 2);
  bind_grid();
  // The same groups numbered past the nodes, values no node carries between them.
  Ints labels_past = labels;
  // Labels 0, 1 and 2 become 5, 25 and 45. The unused numbers between them must not be counted as
  // groups, so the expected calls are those of the normal run.
  for (int32_t& label : labels_past) label = label * 20 + 5;
  // One group in each of the first three size classes: two nodes in the class up to 2, three in
  // the class up to 10, twelve in the class up to 100. The other four classes are empty.
  const std::string counts = "reduce 1 1 1 0 0 0 0";
  // The first reduce carries the number of groups. After the 7 come the status and that number
  // again: 0 and 3 here, -8 and 0 when the weights are refused. An interrupted run sends 5 and
  // neither of them.
  const Calls normal_end = {"reduce 3", counts, "send 3 tag=3", "send 7 tag=3", "send 0 tag=3", "send 3 tag=3"};
  struct Case {
    const char* name;
    // What arrange sets stays in force for later rows. The third row therefore switches 208 off
    // again, and the interrupt row comes last because nothing in the loop removes the switch.
    std::function<void()> arrange;
    std::vector<double> weights;
    const Ints& labels;
    Calls calls;
  };
  // Declared ahead of the table because the last row's lambda captures it by reference, and
  // outside the loop so that it outlives the run which polls it.
  testhost::InterruptSwitch interrupt;
  const std::vector<Case> cases = {
      {"a normal end", [] {}, {}, labels, normal_end},
      {"refused before the partition", [this] { set(208, 1); }, std::vector<double>(links.size(), 1e200), labels,
       {"reduce 0", "reduce 0 0 0 0 0 0 0", "send 3 tag=3", "send 7 tag=3", "send -8 tag=3", "send 0 tag=3"}},
      {"groups numbered past the nodes: only those with nodes count", [this] { set(208, 0); }, {}, labels_past,
       normal_end},
      {"interrupted", [&] {
         interrupt.install(&settings);
         interrupt.stop_after(0);
       }, {}, labels,
       {"reduce 3", counts, "send 3 tag=3", "send 5 tag=3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const HostTable t(17, links, c.weights);
    grid.clear();
    ASSERT_EQ(run(t, c.labels), kStatusOk);
    EXPECT_EQ(grid.calls(), c.calls);
  }
}

TEST_F(CentralityByGroup, InterruptsEndWithSevenAndOneMessageWhereverTheyCome) {
  Ints labels;
  const HostTable t = three_groups(30, &labels);
  ask_neighbourhood_measures();
  set(108, 2);
  set(100, 1);
  // With groups of 3, 5 and 30 nodes, 10000 puts all of them on workers, 4 leaves only the
  // smallest there, and 0 puts all on the calling thread.
  for (int32_t threshold : {10000, 4, 0}) {
    set(110, threshold);
    // Lets k polls pass before the stop, so the interrupt moves one poll further on each round
    // until the run gets through.
    for (int64_t k = 0;; ++k) {
      SCOPED_TRACE("threshold " + std::to_string(threshold) + ", polls answered 0: " + std::to_string(k));
      testhost::InterruptSwitch interrupt;
      interrupt.install(&settings);
      interrupt.stop_after(k);
      handler.clear();
      ASSERT_EQ(run(t, labels), kStatusOk);
      // The switch is destroyed at the end of this round, so the settings must not keep a pointer
      // to it.
      settings.interrupt_check = nullptr;
      EXPECT_EQ(host.running_threads(), 0);
      // The run asked no more often than the polls allowed, so it was never told to stop. If a run
      // polls four times, k = 0 to 3 are interrupted and k = 4 finishes and ends the loop.
      if (interrupt.polls() <= k) {
        EXPECT_EQ(state->status, 0);
        break;
      }
      EXPECT_EQ(state->status, kStatusInterrupted);
      // One message per run, even when more than one worker sees the stop.
      EXPECT_EQ(handler.reports_with(0x82fff0dau).size(), 1u);
      ASSERT_LT(k, 1000) << "the run never finished";
    }
  }
}

TEST_F(CentralityByGroup, AllocationFailuresLeaveNothingBehind) {
  Ints labels;
  const HostTable t = three_groups(12, &labels);
  ask_neighbourhood_measures();
  set(108, 2);
  for (int32_t threshold : {10000, 4, 0}) {
    SCOPED_TRACE(threshold);
    set(110, threshold);
    const int64_t failures = sweep_allocation_failures([&] {
      int32_t status = -1;
      // Creation may fail here, which run() would record as a test failure, so the state is made
      // directly. A failed creation skips the calculation and goes straight to FreeState.
      GraphCentrState* swept = GraphCentr_CreateStateForGroups(&t.table, 0, options, &status);
      if (status == kStatusOk) {
        status = GraphCentr_CalcCentralityByGroup(&t.table, build, labels.data(), 0, nullptr, options, swept);
        EXPECT_EQ(swept->status, status == kStatusOk ? 0 : -2);
      }
      // Checked on failed attempts as well: the call must have ended its workers before it
      // returns.
      EXPECT_EQ(host.running_threads(), 0);
      GraphCentr_FreeState(swept);
      return status;
    });
    // Shows that the sweep really made allocations fail, since a sweep without failures would
    // prove nothing.
    EXPECT_GT(failures, 0);
  }
}

TEST_F(CentralityByGroup, AWorkerRunningOutOfMemoryIsTheRunsCode) {
  Ints labels;
  const HostTable t = three_groups(12, &labels);
  set(201, 2);
  set(108, 2);
  set(110, 10000);
  // Every private pool refused: both workers fail before their first group.
  host.fail_pool_creation(true);
  // Running out of memory comes back as the call's own return value, unlike a refused table, and
  // state->status is -2 beside it.
  EXPECT_EQ(run(t, labels), kStatusOutOfMemory);
  host.fail_pool_creation(false);
  EXPECT_EQ(state->status, -2);
  // Both workers fail, but the message is written once.
  EXPECT_EQ(handler.reports_with(0x803fc002u).size(), 1u);
}

TEST_F(CentralityByGroup, AFailedThreadStartLeavesNothingRunning) {
  Ints labels;
  const HostTable t = three_groups(12, &labels);
  set(201, 2);
  set(108, 3);
  set(100, 1);
  // k picks which thread start fails. At 2 and 3 earlier workers have already started, so they
  // must be ended before the call returns.
  for (int64_t k : {1, 2, 3}) {
    SCOPED_TRACE(k);
    host.fail_creation_at(testhost::ObjectKind::thread, k);
    handler.clear();
    EXPECT_NE(run(t, labels), kStatusOk);
    EXPECT_EQ(state->status, -2);
    EXPECT_EQ(handler.reports_with(0x82fff009u).size(), 1u);
    EXPECT_EQ(host.running_threads(), 0);
    // Zero switches the planned failure off, so it cannot hit a later thread start.
    host.fail_creation_at(testhost::ObjectKind::thread, 0);
  }
}

}  // namespace
