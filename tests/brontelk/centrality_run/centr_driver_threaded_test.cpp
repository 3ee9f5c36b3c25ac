// The centrality run's refusals in their order, its messages at each print
// level, its source checks, interruption and allocation failures.
#include <functional>
#include <string>
#include <vector>

#include "brontelk/src/centrality_run/centr_measures.h"
#include "core/graph/graph_init_flags.h"
#include "core/util/missing_value.h"
#include "tests/reference/neighbourhood_expected.h"
#include "tests/support/centrality_run_fixture.h"

namespace {

using Codes = std::vector<uint32_t>;
using Options = std::vector<std::pair<int32_t, int32_t>>;

// Expected only where the line width is above 0; the rows with width 0 leave it out.
constexpr uint32_t kSeparator = 0x82fff002u;
constexpr uint32_t kRunTimes = 0x82fff1acu;
// Compared exactly with the argument of the too-large message, so it has to be the very double
// that the run reports, not one close to it.
constexpr double kLimit = 1.3407807929943e154;

class CentralityRun : public CentralityRunTest {
 protected:
  // Path 0-1-2 of the given type with link weights 60 and 61 and node weights 52, all 1.
  testhost::GraphHandle weighted_path(int32_t type) {
    // The link weights 60 come in with the link list; weight 61 and the node weights are asked for
    // by build code here and filled in below.
    auto g = graph(3, type, {{0, 1}, {1, 2}}, {1.0, 1.0},
                   {{kLinkAttrWeight2, 1}, {kNodeAttrWeight, 1}, {kBuildCentrPath, 3}, {kBuildCentrLinkA, 3}});
    for (int32_t v = 0; v < 3; ++v) GraphNode_SetDouble(Graph_GetNode(g.get(), v), g.get(), kNodeAttrWeight, 1.0);
    // Node 2 has the link 1-2 alone, so link 0 of node 1 must be 0-1 for both links to get their
    // second weight.
    for (int32_t v = 0; v < 2; ++v) GraphLink_SetWeight2(GraphNode_GetLink(Graph_GetNode(g.get(), v + 1), 0), g.get(), 1.0);
    return g;
  }
  // Node 0 ends the path, so its link 0 can only be 0-1.
  static GraphLink* first_link(const Graph* g) { return GraphNode_GetLink(Graph_GetNode(g, 0), 0); }
};

// One row of the refusal table: options laid over the defaults, one value spoiled in the finished
// graph, and what the run must then report and store in the state.
struct RefusalCase {
  const char* name;
  int32_t type;
  Options options;
  std::function<void(Graph*)> spoil;  // null: every value 1
  Codes codes;                        // the level-4 messages, in order
  int32_t status;
  double argument = 0.0;  // the limit carried by a too-large message
};

// Each row starts from default options and a new graph, so rows are independent and can be added
// or moved freely. A refusal still returns kStatusOk from the call; the caller has to read the
// state's status to learn of it.
TEST_F(CentralityRun, RefusalsComeInTheirOrderAndOnlyTheStatusTellsThem) {
  const double missing = MissingValue();
  // The inner lambdas capture the weight by value, since they are stored in the table and called
  // long after these helpers return.
  auto link60 = [](double w) { return [w](Graph* g) { GraphLink_SetWeight(first_link(g), g, w); }; };
  auto link61 = [](double w) { return [w](Graph* g) { GraphLink_SetWeight2(first_link(g), g, w); }; };
  auto node52 = [](double w) {
    return [w](Graph* g) { GraphNode_SetDouble(Graph_GetNode(g, 1), g, kNodeAttrWeight, w); };
  };
  // Several rows break more than one rule to pin the order: the first also asks for page rank by
  // the eigen-solver, yet only the eigenvector's message may appear. For 202, 203, 207 and 208,
  // value 1 asks for the weighted form, 2 for the unweighted and 3 for both, so a bad weight
  // matters only when bit 1 is set. The longest progress interval is 2147483 seconds: times 1000
  // it is 2147483000, still within a signed 32-bit integer, while 2147484 gives 2147484000 and is
  // past it.
  const std::vector<RefusalCase> cases = {
      {"eigen-solver eigenvector on type 1", 1, {{200, 1}, {213, 1}, {207, 1}}, nullptr, {0x82fff1ceu}, -2},
      {"eigen-solver eigenvector on type 2 passes", 2, {{200, 2}, {213, 1}}, nullptr, {}, 0},
      {"eigen-solver page rank", 0, {{207, 2}, {213, 1}, {205, 1}}, nullptr, {0x82fff1b6u}, -2},
      {"hub and authority on type 0", 0, {{205, 1}, {206, 2}, {201, 1}}, nullptr, {0x82fff0d6u, 0x82fff0d6u}, -4},
      {"authority on type 2", 2, {{206, 2}}, nullptr, {0x82fff0d6u}, -4},
      {"in-degree on type 0", 0, {{201, 1}, {202, 1}, {210, 2}}, nullptr, {0x82fff1a5u}, -2},
      {"both degrees on type 0", 0, {{201, 3}}, nullptr, {0x82fff1a5u}, -2},
      {"in-degree on type 1 passes", 1, {{201, 3}}, nullptr, {}, 0},
      {"weighted closeness, variant 2, before the weights", 0, {{202, 3}, {210, 2}}, link60(missing),
       {0x82fff1cfu}, -2},
      {"unweighted closeness, variant 2, passes", 0, {{202, 2}, {210, 2}}, link60(missing), {}, 0},
      {"link weight 1e21 under page rank", 0, {{207, 1}}, link60(1e21), {0x82fff0fau}, -8, 1e20},
      {"link weight 1e21 under betweenness passes", 0, {{203, 1}}, link60(1e21), {}, 0},
      {"link weight 1e21 under unweighted page rank passes", 0, {{207, 2}}, link60(1e21), {}, 0},
      {"link weight 1e160 under betweenness", 0, {{203, 3}}, link60(1e160), {0x82fff0fau}, -8, kLimit},
      {"link weight 1e160 under link betweenness", 0, {{204, 1}}, link60(-1e160), {0x82fff0fau}, -8, kLimit},
      {"missing link weight under influence", 0, {{208, 1}}, link60(missing), {0x82fff102u}, -9},
      {"not-a-number link weight under eigenvector", 0, {{200, 3}}, link60(std::nan("")), {0x82fff102u}, -9},
      {"missing link weight under hub", 1, {{205, 1}}, link60(missing), {0x82fff102u}, -9},
      {"path weight 1e160 under closeness", 0, {{202, 1}}, link61(1e160), {0x82fff0fbu}, -8, kLimit},
      {"missing path weight under betweenness", 0, {{203, 1}}, link61(missing), {0x82fff103u}, -9},
      {"missing path weight under link betweenness passes", 0, {{204, 1}}, link61(missing), {}, 0},
      {"node weight 1e160 under influence", 0, {{208, 3}}, node52(1e160), {0x82fff0fcu}, -8, kLimit},
      {"missing node weight under influence", 0, {{208, 1}}, node52(missing), {0x82fff101u}, -9},
      {"missing node weight under unweighted influence passes", 0, {{208, 2}}, node52(missing), {}, 0},
      // Values that would hang a run or divide by zero.
      {"no threads", 0, {{108, 0}}, nullptr, {0x803fc003u}, -2},
      {"progress step 0 under closeness", 0, {{202, 2}, {111, 0}}, nullptr, {0x803fc003u}, -2},
      {"progress interval 0 under betweenness", 0, {{203, 2}, {112, 0}}, nullptr, {0x803fc003u}, -2},
      {"progress interval past 32-bit milliseconds", 0, {{203, 2}, {112, 2147484}}, nullptr, {0x803fc003u}, -2},
      {"longest progress interval passes", 0, {{203, 2}, {112, 2147483}}, nullptr, {}, 0},
      {"progress step 0 without searches passes", 0, {{201, 2}, {111, 0}}, nullptr, {}, 0},
  };
  for (const RefusalCase& c : cases) {
    // The options are shared by all rows; without the reset, a measure asked for by one row would
    // still run in the next.
    GraphCentr_ResetOptions(options);
    for (const auto& [code, value] : c.options) set(code, value);
    set(100, 0);
    auto g = weighted_path(c.type);
    if (c.spoil) c.spoil(g.get());
    // Cleared after the graph is built and spoiled, so that what is collected below comes from the
    // run alone.
    handler.clear();
    EXPECT_EQ(run(g.get()), kStatusOk) << c.name;
    EXPECT_EQ(state->status, c.status) << c.name;
    EXPECT_EQ(state->cpu_seconds, 1.5) << c.name << ": the times are written after a refusal too";
    Codes errors;
    // Print level 0 silences the progress messages but not the errors, which is why errors can be
    // expected here at all.
    for (const auto& report : handler.reports())
      if (report.level == kLevelError) errors.push_back(report.code);
    EXPECT_EQ(errors, c.codes) << c.name;
    const auto reports = handler.reports();
    // Looks at the first report of any level, so in the rows with a limit nothing may be reported
    // ahead of the error.
    if (!reports.empty() && c.argument != 0.0) {
      EXPECT_EQ(std::get<double>(reports[0].arguments.at(0)), c.argument) << c.name;
    }
    // Both refusals carry the same code, so only the argument tells them apart, and hub has to
    // come before authority.
    if (c.codes == Codes{0x82fff0d6u, 0x82fff0d6u}) {
      EXPECT_EQ(std::get<std::u16string>(reports[0].arguments.at(0)), u"hub centrality");
      EXPECT_EQ(std::get<std::u16string>(reports[1].arguments.at(0)), u"authority centrality");
    }
    // The array is there only when the options ask for it. Node 1 has two links, so in the row
    // asking for both degrees a degree pass would have left a 2 here.
    if (c.status != 0 && state->out_degree != nullptr) {
      EXPECT_EQ(state->out_degree[1], 0) << c.name << ": nothing computed";
    }
  }
}

// Here the refusal is the return value itself, unlike the refusals above, which return kStatusOk
// and write the status.
TEST_F(CentralityRun, AGraphNotBuiltForCentralityIsRefusedBeforeTheState) {
  set(201, 2);
  auto g = graph(3, 0, {{0, 1}, {1, 2}});
  // A reference into the graph's own layout: the change acts on the live graph, so the offset is
  // saved and put back right after the run, before the graph is used again and freed.
  AttrEntry& flag = g->graph_layout->offsets[GraphCentr_Init];
  const int64_t offset = flag.offset;
  flag.offset = kAttrAbsent;  // as a host that built the graph for other analyses lays it out
  EXPECT_EQ(run(g.get()), static_cast<int32_t>(0x82fff0ccu));
  flag.offset = offset;
  // Still the not-run value, with no times written: the run turned back before it touched the
  // state.
  EXPECT_EQ(state->status, -1);
  EXPECT_EQ(state->cpu_seconds, 0.0);
  const auto reports = handler.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, 0x82fff0ccu);
  EXPECT_EQ(reports[0].level, kLevelError);
  EXPECT_EQ(std::get<std::u16string>(reports[0].arguments.at(0)), u"GraphCentr_Init");
  EXPECT_EQ(std::get<std::u16string>(reports[0].arguments.at(1)), u"GraphCentr_CalcCentrality");

  handler.clear();
  // With no graph at all the message names the analysis instead of the two functions, and the
  // state is again left as it was.
  EXPECT_EQ(GraphCentr_CalcCentrality(nullptr, nullptr, 0, nullptr, options, state),
            static_cast<int32_t>(0x82fff0d8u));
  ASSERT_EQ(handler.reports().size(), 1u);
  EXPECT_EQ(std::get<std::u16string>(handler.reports()[0].arguments.at(0)), u"centrality");
  EXPECT_EQ(state->status, -1);
  // Missing options are answered with a plain bad-argument return even though the graph is good.
  EXPECT_EQ(GraphCentr_CalcCentrality(g.get(), nullptr, 0, nullptr, nullptr, state), kStatusBadArgument);
}

TEST_F(CentralityRun, TheHostsSourceListIsCheckedBeforeAnyWork) {
  set(201, 2);
  set(209, 1);
  set(100, 0);
  auto g = graph(3, 0, {{0, 1}, {1, 2}, {0, 2}});
  // Since -1 stands for the list's own size, a negative count has to be tried with another number,
  // here -5.
  const struct {
    const char* name;
    std::vector<int32_t> sources;
    int32_t count;  // -1: the list's size
  } cases[] = {
      {"index past the last node", {0, 3}, -1},
      {"negative index", {-1}, -1},
      {"repeated index", {1, 2, 1}, -1},
      {"negative count", {0}, -5},
      {"count past the node count", {0, 1, 2, 0}, -1},
  };
  for (const auto& c : cases) {
    // A new state for each row, because the status and the zero clustering checked below must come
    // from this call and not from an earlier one.
    GraphCentr_FreeState(state);
    int32_t status = -1;
    state = GraphCentr_CreateState(g.get(), 1, options, &status);
    const int32_t count = c.count == -1 ? static_cast<int32_t>(c.sources.size()) : c.count;
    // A bad source list shows in both places: the call returns bad argument and the state's status
    // becomes -2.
    EXPECT_EQ(GraphCentr_CalcCentrality(g.get(), nullptr, count, c.sources.data(), options, state),
              kStatusBadArgument)
        << c.name;
    EXPECT_EQ(state->status, -2) << c.name;
    // In a triangle each node's clustering is 1, so 0 proves that the measure did not start.
    EXPECT_EQ(state->clustering[0], 0.0) << c.name;
  }
  // The same list in any order, or none, computes the same.
  const std::vector<int32_t> all = {2, 0, 1};
  ASSERT_EQ(run(g.get(), &all), kStatusOk);
  const Doubles listed = result(1122, 3);
  ASSERT_EQ(run(g.get()), kStatusOk);
  EXPECT_EQ(result(1122, 3), listed);
  // Each node has two neighbours, so one pair, and that pair is linked: 1 of 1.
  EXPECT_EQ(listed, (Doubles{1.0, 1.0, 1.0}));
}

TEST_F(CentralityRun, MessagesFollowThePrintLevelQuietAndWidth) {
  const uint32_t start = 0x82fff1a6u, measure = 0x82fff1a8u, memory = 0x82fff1adu, times = 0x82fff1abu;
  // The block for degree and then clustering: each measure gives its name, memory and times,
  // closed by a separator.
  const Codes two_measures_separated = {measure, memory, times, kSeparator, measure, memory, times, kSeparator};
  auto join = [](std::initializer_list<Codes> parts) {
    Codes all;
    for (const Codes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // Level 1 reports the run, level 2 adds the measures. Quiet drops the start line together with
  // its separator, and at level 2 also one of the two closing separators. At level 2 with width 40
  // that makes 2 + 8 + 3 = 13 messages, or 8 + 2 = 10 when quiet; width 0 removes the 5 separators
  // from the 13 and leaves 8.
  const struct {
    int32_t print_level;
    int32_t quiet;
    int32_t width;
    Codes codes;
  } cases[] = {
      {0, 0, 40, {}},
      {1, 0, 40, {start, kRunTimes, kSeparator}},
      {1, 1, 40, {kRunTimes, kSeparator}},
      {1, 0, 0, {start, kRunTimes}},
      {2, 0, 40, join({{start, kSeparator}, two_measures_separated, {kRunTimes, kSeparator, kSeparator}})},
      {2, 1, 40, join({two_measures_separated, {kRunTimes, kSeparator}})},
      {2, 0, 0, {start, measure, memory, times, measure, memory, times, kRunTimes}},
  };
  auto g = graph(3, 0, {{0, 1}, {1, 2}, {0, 2}});
  set(201, 2);
  set(209, 1);
  for (const auto& c : cases) {
    set(100, c.print_level);
    set(113, c.quiet);
    GraphExtSettings_SetLineSize(&settings, c.width);
    // Each row is compared with the full list of codes, so reports of the row before must be gone.
    handler.clear();
    ASSERT_EQ(run(g.get()), kStatusOk);
    EXPECT_EQ(state->status, 0);
    EXPECT_EQ(report_codes(), c.codes) << "print level " << c.print_level << ", quiet " << c.quiet << ", width "
                                       << c.width;
  }
  // The measure lines name their measure and carry the times: elapsed, then processor seconds.
  const auto reports = handler.reports_with(times);
  // The handler still holds the last row's run, at print level 2, so both measures have a times
  // line; a new last row at a lower level would break these checks.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(std::get<std::u16string>(reports[0].arguments.at(0)), u"degree");
  EXPECT_EQ(std::get<std::u16string>(reports[1].arguments.at(0)), u"clustering coefficient");
  EXPECT_EQ(std::get<double>(reports[1].arguments.at(2)), 1.5);
  const auto run_times = handler.reports_with(kRunTimes);
  // The run's line has no measure name in front, so processor seconds are argument 1 here and
  // argument 2 in a measure's line.
  EXPECT_EQ(std::get<double>(run_times.at(0).arguments.at(1)), 1.5);
}

TEST_F(CentralityRun, WithoutATimerEveryTimeIsZero) {
  // A null timer service is allowed: the run must finish normally and report zeros instead of
  // failing.
  settings.timer_service = nullptr;
  set(100, 2);
  set(209, 1);
  auto g = graph(3, 0, {{0, 1}, {1, 2}, {0, 2}});
  ASSERT_EQ(run(g.get()), kStatusOk);
  EXPECT_EQ(state->status, 0);
  EXPECT_EQ(state->cpu_seconds, 0.0);
  EXPECT_EQ(state->elapsed_seconds, 0.0);
  for (uint32_t code : {0x82fff1abu, kRunTimes}) {
    const auto reports = handler.reports_with(code);
    ASSERT_EQ(reports.size(), 1u);
    const auto& arguments = reports[0].arguments;
    // Read from the end because the measure's line starts with a name and the run's line does not;
    // in both, the two times come last.
    EXPECT_EQ(std::get<double>(arguments.at(arguments.size() - 1)), 0.0);
    EXPECT_EQ(std::get<double>(arguments.at(arguments.size() - 2)), 0.0);
  }
}

TEST_F(CentralityRun, AnInterruptStopsAfterTheMeasureThatSawItAndKeepsItsResults) {
  auto g = karate(0, false);
  set(201, 2);
  set(209, 1);
  set(208, 2);
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  interrupt.stop_after(1);  // the poll after degree answers 0, the one after clustering asks to stop
  ASSERT_EQ(run(g.get()), kStatusOk);
  EXPECT_EQ(state->status, kStatusInterrupted);
  EXPECT_EQ(state->interrupted, 1);
  // Being stopped is reported once and as a warning, not as an error, and the call still returns
  // kStatusOk.
  EXPECT_EQ(handler.reports_with(0x82fff0dau).size(), 1u);
  EXPECT_EQ(handler.reports_with(0x82fff0dau).at(0).level, kLevelWarning);
  EXPECT_EQ(state->out_degree[0], 16);
  EXPECT_EQ(state->clustering[0], kKarateClustering[0]);
  EXPECT_EQ(state->influence_first[1][0], 0.0) << "influence never ran";
  // One poll after each finished measure; a third would mean that the run went on to influence.
  EXPECT_EQ(interrupt.polls(), 2);
}

TEST_F(CentralityRun, AnInterruptInsideASpectralMeasureEndsTheRunOnce) {
  auto g = karate(0, false);
  set(200, 2);
  set(213, 2);  // power iteration, which polls as it goes
  set(201, 2);
  // The number of polls let through before the stop: 0 stops at the first poll, 1 at the second
  // and 3 at the fourth, all while the eigenvector is still iterating.
  for (int64_t k : {0, 1, 3}) {
    testhost::InterruptSwitch interrupt;
    interrupt.install(&settings);
    interrupt.stop_after(k);
    handler.clear();
    ASSERT_EQ(run(g.get()), kStatusOk) << k;
    EXPECT_EQ(state->status, kStatusInterrupted) << k;
    EXPECT_EQ(state->interrupted, 1) << k;
    // The measure and the run around it both learn of the stop, but only one warning may come out.
    EXPECT_EQ(handler.reports_with(0x82fff0dau).size(), 1u) << k;
    EXPECT_EQ(state->out_degree[0], 0) << "degree comes after the eigenvector";
    // The switch lives for one pass of the loop while the settings outlive it, so the hook is
    // taken out before the switch is destroyed.
    settings.interrupt_check = nullptr;
  }
}

// Weighted and unweighted measures, a source list and separators are all switched on so that the
// sweep meets as many different allocations as it can.
TEST_F(CentralityRun, EveryAllocationFailureEndsWithItsCodeAndLeavesNothing) {
  auto g = karate(0, true);
  for (auto [code, value] : Options{{200, 3}, {207, 3}, {201, 2}, {209, 1}, {208, 3}, {100, 2}}) set(code, value);
  GraphExtSettings_SetLineSize(&settings, 40);
  const int64_t failures = sweep_allocation_failures([&] {
    int32_t status = -1;
    // The state is created inside the swept call so that failures during its creation are covered
    // too; the run is then skipped and the creation's own code is returned.
    GraphCentrState* fresh = GraphCentr_CreateState(g.get(), 1, options, &status);
    if (status == kStatusOk) {
      const std::vector<int32_t> sources = {3, 1, 0};
      status = GraphCentr_CalcCentrality(g.get(), nullptr, 3, sources.data(), options, fresh);
      // Failed before the checks: not run (-1); after: failed (-2). Never done.
      if (status == kStatusOk) {
        EXPECT_EQ(fresh->status, 0);
      } else {
        EXPECT_TRUE(fresh->status == -1 || fresh->status == -2) << fresh->status;
      }
    }
    // Reached on every path, after a failed creation as well, so each attempt gives back what it
    // took.
    GraphCentr_FreeState(fresh);
    return status;
  });
  // Guards against a sweep that ends early and so proves nothing.
  EXPECT_GT(failures, 5);
  // The same with the run's own state and its own source list.
  sweep_allocation_failures([&] { return GraphCentr_CalcCentrality(g.get(), nullptr, 0, nullptr, options, nullptr); });
}

// The return code and the state's status are separate here: an in-degree refusal returns 0 and
// shows only as status -1, while hub on type 0 returns its message code with status -2.
TEST_F(CentralityRun, TheMeasureRunMapsItsMeasuresCodes) {
  // Called directly, the measure run meets combinations the driver refuses.
  auto undirected = graph(3, 0, {{0, 1}, {1, 2}});
  auto directed = graph(3, 1, {{0, 1}, {1, 2}});
  const struct {
    const char* name;
    const Graph* graph;
    Options options;
    int32_t code;
    int32_t status;
  } cases[] = {
      {"in-degree on type 0", undirected.get(), {{201, 1}}, 0, -1},
      {"eigen-solver eigenvector on type 1", directed.get(), {{200, 2}, {213, 1}}, 0, -1},
      {"hub on type 0", undirected.get(), {{205, 2}}, static_cast<int32_t>(0x82fff0d6u), -2},
      {"eigen-solver page rank", undirected.get(), {{207, 2}, {213, 1}}, static_cast<int32_t>(0x82fff1b6u), -2},
      {"nothing asked", undirected.get(), {}, 0, 0},
  };
  for (const auto& c : cases) {
    GraphCentr_ResetOptions(options);
    for (const auto& [code, value] : c.options) set(code, value);
    make_state(c.graph);
    // A new state already holds -1, which is also what two of the rows expect; starting from 0
    // makes sure that the measure run wrote it.
    state->status = 0;
    EXPECT_EQ(GraphCentr_CalcMeasures(c.graph, nullptr, state, options, 0, nullptr), c.code) << c.name;
    EXPECT_EQ(state->status, c.status) << c.name;
  }
  // A negative progress step becomes a tenth of the sources, rounded up, and stays.
  set(111, -1);
  // Twenty-one times node 0: repeats pass here because the driver checks the list, not the measure
  // run. A tenth of 21 is 2.1, rounded up to 3.
  const std::vector<int32_t> sources(21, 0);
  EXPECT_EQ(GraphCentr_CalcMeasures(undirected.get(), nullptr, state, options, 21, sources.data()), kStatusOk);
  // The computed step is written back into the caller's options, so a later run with the same
  // options sees 3 and not -1.
  EXPECT_EQ(options->progress_step, 3);
}

}  // namespace

namespace {

// Adds the karate graph built for path searches, and a reader for the searches that a run
// announces.
class CentralitySearches : public CentralityRun {
 protected:
  testhost::GraphHandle searchable_karate() {
    const testhost::EdgeList edges = karate_edges();
    Links links;
    for (size_t k = 0; k < edges.from.size(); ++k) links.emplace_back(edges.from[k], edges.to[k]);
    return graph(edges.node_count, 0, links, kKarateLinkWeights, {{kBuildCentrPath, 3}, {kBuildCentrLinkA, 3}});
  }
  // Gives the names in the order the searches started, checking on the way that each announces the
  // thread count asked for. It reads all that the handler holds, so clear the handler before the
  // run.
  std::vector<std::u16string> started_searches() const {
    std::vector<std::u16string> names;
    for (const auto& report : handler.reports_with(0x82fff1a9u)) {
      names.push_back(std::get<std::u16string>(report.arguments.at(0)));
      EXPECT_EQ(std::get<int64_t>(report.arguments.at(1)), options->threads);
    }
    return names;
  }
};

TEST_F(CentralitySearches, ClosenessRidesWithBetweennessOfItsWeightingOrRunsAlone) {
  // Bit 1 is the weighted form and bit 2 the unweighted. With closeness 3 and betweenness 1 the
  // weighted forms share one search and unweighted closeness is left to run alone. Searches with
  // betweenness come first, even when that puts an unweighted one ahead of a weighted one, as with
  // closeness 1 and betweenness 2.
  const struct {
    int32_t closeness;
    int32_t betweenness;
    std::vector<std::u16string> runs;
  } cases[] = {
      {3, 3, {u"weighted between/close", u"unweighted between/close"}},
      {3, 1, {u"weighted between/close", u"unweighted close"}},
      {1, 2, {u"unweighted between/close", u"weighted close"}},
      {3, 0, {u"weighted close", u"unweighted close"}},
      {0, 2, {u"unweighted between/close"}},
  };
  auto g = searchable_karate();
  set(100, 2);
  for (int32_t threads : {1, 2}) {
    set(108, threads);
    for (const auto& c : cases) {
      set(202, c.closeness);
      set(203, c.betweenness);
      handler.clear();
      ASSERT_EQ(run(g.get()), kStatusOk);
      EXPECT_EQ(state->status, 0);
      EXPECT_EQ(started_searches(), c.runs) << "closeness " << c.closeness << ", betweenness " << c.betweenness;
      // Index 1 holds the unweighted form. The other 33 nodes lie at distances from node 0 that
      // sum to 58, and 33 / 58 = 0.56896...
      if (c.closeness & 2) { EXPECT_NEAR(state->closeness[1][0], 0.5689655172413793, 1e-12); }
    }
  }
}

TEST_F(CentralitySearches, AnInterruptedSearchKeepsTheEarlierMeasures) {
  auto g = searchable_karate();
  set(201, 2);
  set(203, 3);
  for (int32_t threads : {1, 2}) {
    set(108, threads);
    // At least one poll must pass, the one after degree, so that the stop falls among the searches
    // and not before them.
    for (int64_t k : {1, 2, 4}) {
      testhost::InterruptSwitch interrupt;
      interrupt.install(&settings);
      interrupt.stop_after(k);
      handler.clear();
      ASSERT_EQ(run(g.get()), kStatusOk) << k;
      EXPECT_EQ(state->status, kStatusInterrupted) << "threads " << threads << ", polls " << k;
      EXPECT_EQ(state->interrupted, 1);
      // With two threads several workers may see the stop, yet the warning must still come once.
      EXPECT_EQ(handler.reports_with(0x82fff0dau).size(), 1u) << "threads " << threads << ", polls " << k;
      EXPECT_EQ(state->out_degree[0], 16) << "degree ran first";
      settings.interrupt_check = nullptr;
    }
  }
}

TEST_F(CentralitySearches, EveryAllocationFailureOfASearchRunEndsWithItsCode) {
  auto g = searchable_karate();
  for (auto [code, value] : Options{{202, 3}, {203, 1}, {204, 3}, {201, 2}, {100, 2}}) set(code, value);
  for (int32_t threads : {1, 2}) {
    set(108, threads);
    sweep_allocation_failures([&] {
      const int32_t code = GraphCentr_CalcCentrality(g.get(), nullptr, 0, nullptr, options, nullptr);
      // Checked after failed runs too: a failure while searching must not return with a worker
      // still using the graph or the run's memory.
      EXPECT_EQ(host.running_threads(), 0);
      return code;
    });
  }
}

}  // namespace
