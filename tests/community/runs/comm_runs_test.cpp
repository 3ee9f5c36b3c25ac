// The run operations on a link table and on a graph: the weight check, the
// engine's answers as each run reads them, the engine that cannot be had,
// option 250, and the notes after a run.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "community/runs/comm_runs.h"
#include "core/util/missing_value.h"
#include "testhost/engine_library.h"
#include "tests/support/community_run_fixture.h"
#include "tests/support/fixed_timer.h"

namespace {

using testhost::EngineOffer;
using testhost::ScriptedLevel;

// Largest weight magnitude that passes. The bound is inclusive: this very double is accepted and
// the next one up is refused.
constexpr double kLimit = 1.3407807929943e154;
constexpr uint32_t kMissing = 0x82fff102u;
constexpr uint32_t kTooLarge = 0x82fff0fau;
constexpr uint32_t kTooSmall = 0x82fff0f9u;
constexpr uint32_t kInterrupted = 0x82fff0dau;
constexpr uint32_t kStart = 0x82fff328u;
constexpr uint32_t kTimes = 0x82fff329u;
// Reported in place of kLevelLine for a level with a single community; it carries the same three
// arguments.
constexpr uint32_t kOneCommunity = 0x82fff32au;
constexpr uint32_t kLevelLine = 0x82fff32bu;
constexpr uint32_t kSeparator = 0x82fff002u;

// The tests put a scripted engine behind the run operations: script() sets the code, the status
// and the levels of the coming runs, a run is made on a table or a graph, and the handler's
// reports and the solution show what the operation made of the answer. A script stays in force
// until the next one, so one call can serve a whole loop of cases.
class CommRunsTest : public CommunityRunTest {
 protected:
  void SetUp() override {
    CommunityRunTest::SetUp();
    // The default for each test; a test that needs no engine or the real library calls
    // offer_engine again before its first run.
    extensions.offer_engine(host, EngineOffer::scripted);
    // The run operations take this algorithm to the engine, whereas commRunLocal refuses 12 as a
    // bad argument.
    options->algorithm = 12;
  }
  void TearDown() override {
    // Holds however the runs ended, and also for tests that load nothing, where both counts are 0.
    EXPECT_EQ(extensions.engine.loads(), extensions.engine.releases()) << "every engine record is released";
    CommunityRunTest::TearDown();
  }

  testhost::GraphHandle graph_of(const testhost::EdgeList& edges, int32_t type = 0) {
    // Preset to a failure, so a builder that never writes the status does not pass. The check is
    // an EXPECT because an ASSERT cannot be used in a function that returns a value.
    int32_t status = -1;
    testhost::GraphHandle graph(testhost::build_graph(&settings, edges, {{3, type}}, &status));
    EXPECT_EQ(status, kStatusOk);
    return graph;
  }

  // Keeps the order of the reports. The weight findings arrive at level 4, so asking for that
  // level leaves out the start, level and time notes of a run that passes.
  std::vector<uint32_t> codes_at(int64_t level) const {
    std::vector<uint32_t> codes;
    for (const auto& report : handler.reports())
      if (report.level == level) codes.push_back(report.code);
    return codes;
  }
  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> all;
    for (const auto& report : handler.reports()) all.push_back(report.code);
    return all;
  }

  testhost::EdgeList triangle = edge_list(3, {{0, 1}, {1, 2}, {2, 0}});
};

// Each weight list goes through the table run and then through the graph run. Both must report the
// same finding, but they leave different statuses: 7 for a refused table, -2 for a refused graph.
TEST_F(CommRunsTest, WeightsAreCheckedInLinkOrderOnTablesAndGraphs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double missing = MissingValue();
  struct WeightCase {
    const char* name;
    std::vector<double> weights;  // empty: no weight column
    uint32_t finding;             // 0: the weights pass
  };
  // The check looks at magnitudes: -3.5 passes, while -9.9e-13 is too small and -1e300 too large.
  // It stops at the first bad link, so in {2.0, 1e-13, nan} the second weight is reported and the
  // third never is. An absent column has nothing to check and passes.
  const WeightCase cases[] = {
      {"zero", {1.0, 0.0, 1.0}, kTooSmall},
      {"magnitude just below the floor", {1.0, -9.9e-13, 1.0}, kTooSmall},
      {"negative passes", {-3.5, 1.0, 2.0}, 0},
      {"the limit passes", {kLimit, 1.0, 1.0}, 0},
      {"the next double does not", {1.0, std::nextafter(kLimit, inf), 1.0}, kTooLarge},
      {"minus infinity", {1.0, 1.0, -inf}, kTooLarge},
      {"a large negative", {-1e300, 1.0, 1.0}, kTooLarge},
      {"the missing value", {1.0, missing, 1.0}, kMissing},
      {"not a number counts as missing", {nan, 1.0, 1.0}, kMissing},
      {"the first finding decides", {2.0, 1e-13, nan}, kTooSmall},
      {"no column", {}, 0},
  };
  extensions.engine.script(0, 0);
  for (const WeightCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testhost::EdgeList edges = edge_list(3, {{0, 1}, {1, 2}, {2, 0}}, c.weights);
    // The engine's run list grows across the cases, so the difference counts: a refused table must
    // add no run and an accepted one exactly one.
    const size_t runs_before = extensions.engine.runs().size();
    handler.clear();
    new_solution();
    EXPECT_EQ(GraphComm_RunLinks(table_of(edges), options, solution), c.finding != 0 ? -1 : 0);
    // An interrupted table run also leaves status 7, but returns 0; the -1 returned here is what
    // tells a refused weight from an interrupt.
    EXPECT_EQ(solution->status, c.finding != 0 ? 7 : 0);
    EXPECT_EQ(codes_at(4), c.finding != 0 ? std::vector<uint32_t>{c.finding} : std::vector<uint32_t>{});
    // Both range findings carry the upper limit as their one argument, even when the weight was
    // too small.
    if (c.finding == kTooSmall || c.finding == kTooLarge) {
      const auto reports = handler.reports_with(c.finding);
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].arguments, std::vector<testhost::MessageArgument>{kLimit});
    }
    EXPECT_EQ(extensions.engine.runs().size(), runs_before + (c.finding != 0 ? 0 : 1));

    handler.clear();
    new_solution();
    testhost::GraphHandle graph = graph_of(edges);
    EXPECT_EQ(GraphComm_Run(graph.get(), options, solution), c.finding != 0 ? -1 : 0);
    EXPECT_EQ(solution->status, c.finding != 0 ? -2 : 0);
    EXPECT_EQ(codes_at(4), c.finding != 0 ? std::vector<uint32_t>{c.finding} : std::vector<uint32_t>{});
  }
}

TEST_F(CommRunsTest, EngineAnswersAsEachRunReadsThem) {
  // Pairs what the engine returns and leaves in the status with what each operation makes of it.
  // The two operations differ in one case only, the plain failure.
  struct AnswerCase {
    const char* name;
    int32_t code;
    int32_t status;  // left by the engine
    int32_t table_code;
    int32_t table_status;
    int32_t graph_code;
    int32_t graph_status;
    bool interrupted_warning;
  };
  const int32_t kOutOfMemory = kStatusOutOfMemory;
  // An engine failure of -1 with status -1 comes out of the table run as code 0 with status -1,
  // and out of the graph run as code -1 with status -2. An interrupt returns 0 and sets status 7
  // even if the engine left 0 after a finished level. Out of memory keeps its code and forces
  // status -2, again whatever the engine left.
  const AnswerCase cases[] = {
      {"solved", 0, 0, 0, 0, 0, 0, false},
      {"options refused", 0, -2, 0, -2, 0, -2, false},
      {"interrupted before a level", 7, 7, 0, 7, 0, 7, true},
      {"interrupted after a level", 7, 0, 0, 7, 0, 7, true},
      {"failed", -1, -1, 0, -1, -1, -2, false},
      {"out of memory", kOutOfMemory, -2, kOutOfMemory, -2, kOutOfMemory, -2, false},
      {"out of memory, status left alone", kOutOfMemory, 0, kOutOfMemory, -2, kOutOfMemory, -2, false},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each answer brings one level, of 2 communities at modularity 0.25, also when it reports
    // failure. That shows that the level line depends on the final status and not on levels being
    // present.
    extensions.engine.script(c.code, c.status, {{1.0, 2, 0.25}});
    handler.clear();
    new_solution();
    GraphLinkTable* table = table_of(triangle);
    EXPECT_EQ(GraphComm_RunLinks(table, options, solution), c.table_code);
    EXPECT_EQ(solution->status, c.table_status);
    EXPECT_EQ(handler.reports_with(kInterrupted).size(), c.interrupted_warning ? 1u : 0u);
    EXPECT_EQ(handler.reports_with(kLevelLine).size(), c.table_status == 0 ? 1u : 0u) << "level lines only after success";
    ASSERT_FALSE(extensions.engine.runs().empty());
    const testhost::ScriptedRun run = extensions.engine.runs().back();
    EXPECT_EQ(run.handler, &handler) << "the instance's handler in slot 10";
    EXPECT_EQ(run.links, table) << "the table read in place";
    EXPECT_EQ(run.solution, solution);

    handler.clear();
    new_solution();
    testhost::GraphHandle graph = graph_of(triangle);
    EXPECT_EQ(GraphComm_Run(graph.get(), options, solution), c.graph_code);
    EXPECT_EQ(solution->status, c.graph_status);
    EXPECT_EQ(handler.reports_with(kInterrupted).size(), c.interrupted_warning ? 1u : 0u);
    // Compared after each case as well as in TearDown, so that an engine record left loaded is
    // reported under the name of its case.
    EXPECT_EQ(extensions.engine.loads(), extensions.engine.releases());
  }
}

TEST_F(CommRunsTest, WithoutTheEngineLibraryTheRunsCannotStart) {
  extensions.offer_engine(host, EngineOffer::none);
  EXPECT_EQ(GraphComm_RunLinks(table_of(triangle), options, solution), -1);
  EXPECT_EQ(solution->status, -2);
  new_solution();
  testhost::GraphHandle graph = graph_of(triangle);
  EXPECT_EQ(GraphComm_Run(graph.get(), options, solution), -1);
  EXPECT_EQ(solution->status, -2);
  // One load attempt per run: the failed attempt of the table run is not remembered, and the graph
  // run asks again.
  EXPECT_EQ(host.extension_loads(u"dranfeld"), 2);
  // No error is reported for the absent library; the caller learns of it from the code and the
  // status alone.
  EXPECT_TRUE(codes_at(4).empty());
}

// The library of this build, loaded by name: its refusal of a run without
// worker threads comes back through the binding, and its record is released.
TEST_F(CommRunsTest, TheEngineLibraryAnswersThroughTheBinding) {
  extensions.offer_engine(host, EngineOffer::library);
  // With no worker threads the library refuses before any solving, so the test needs no particular
  // result from it.
  options->engine_threads = 0;
  EXPECT_EQ(GraphComm_RunLinks(table_of(triangle), options, solution), kStatusOutOfMemory);
  EXPECT_EQ(solution->status, -2);
  EXPECT_EQ(host.engine_library().loads(), 1);
  // One load and no live record: the binding has to release the engine on the refused path too.
  EXPECT_EQ(host.engine_library().live(), 0);
}

TEST_F(CommRunsTest, TheEngineGetsOnlyTablesItCanReadSoundly) {
  struct TableCase {
    const char* name;
    testhost::EdgeList edges;
  };
  // With 3 nodes the valid ends are 0 to 2, so 3 is the first number past the range and -1 the
  // first below it. In both cases the bad end is in the second link, so a look at the first link
  // alone would not find it.
  const TableCase cases[] = {
      {"an end past the last node", edge_list(3, {{0, 1}, {1, 3}})},
      {"a negative end", edge_list(3, {{0, 1}, {-1, 2}})},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    new_solution();
    EXPECT_EQ(GraphComm_RunLinks(table_of(c.edges), options, solution), kStatusBadArgument);
    EXPECT_EQ(solution->status, -2);
  }
  new_solution();
  GraphLinkTable* no_columns = table_of(triangle);
  // A shallow copy: clearing its from pointer leaves the original table with its column, so the
  // table can still be released as usual.
  GraphLinkTable hollow = *no_columns;
  hollow.from = nullptr;
  EXPECT_EQ(GraphComm_RunLinks(&hollow, options, solution), kStatusBadArgument);
  // Covers all three refusals above: the table is checked before the engine is loaded.
  EXPECT_EQ(extensions.engine.loads(), 0);
}

TEST_F(CommRunsTest, MissingInputFailsTheRun) {
  EXPECT_EQ(GraphComm_RunLinks(nullptr, options, solution), kStatusBadArgument);
  EXPECT_EQ(solution->status, -2);
  new_solution();
  // A null graph gives the general failure -1 here, while the null table above and the null graph
  // given to GraphComm_RunGraph below give kStatusBadArgument.
  EXPECT_EQ(GraphComm_Run(nullptr, options, solution), -1);
  EXPECT_EQ(solution->status, -2);
  EXPECT_EQ(GraphComm_RunGraph(nullptr, options, solution), kStatusBadArgument);
  EXPECT_TRUE(handler.reports().empty());
  EXPECT_EQ(extensions.engine.loads(), 0);
}

TEST_F(CommRunsTest, RunsRecordTheInputsGraphType) {
  extensions.engine.script(0, 0);
  // The options object is shared by the runs, so each type differs from the one before it; a run
  // that did not record its type would leave the old value and fail. The graph loop begins with 1
  // for the same reason, as this loop ends with 0.
  for (int32_t type : {2, 1, 0}) {
    new_solution();
    ASSERT_EQ(GraphComm_RunLinks(table_of(triangle, type), options, solution), 0);
    EXPECT_EQ(options->graph_type, type);
  }
  for (int32_t type : {1, 0}) {
    new_solution();
    testhost::GraphHandle graph = graph_of(triangle, type);
    ASSERT_EQ(GraphComm_Run(graph.get(), options, solution), 0);
    EXPECT_EQ(options->graph_type, type);
  }
}

// Start, level lines, times and separators by print level and line width.
TEST_F(CommRunsTest, NotesOfARunFollowThePrintLevelAndTheLineWidth) {
  struct NoteCase {
    int32_t print_level;
    int32_t width;
    std::vector<uint32_t> expected;
  };
  // One entry for each of the three scripted levels, in their order: the first has a single
  // community, the others have 3 and 2.
  const std::vector<uint32_t> lines = {kOneCommunity, kLevelLine, kLevelLine};
  // Takes head by value and appends the level lines and then tail, since the level notes always
  // sit between the start notes and the closing ones.
  auto with_lines = [&](std::vector<uint32_t> head, std::vector<uint32_t> tail) {
    head.insert(head.end(), lines.begin(), lines.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Level 1 puts one separator after the times and none after the start; level 2 puts two at each
  // place. A width of 0 drops the separators and keeps the other notes. Level 0 is silent, level
  // lines included.
  const NoteCase cases[] = {
      {0, 80, {}},
      {1, 80, with_lines({kStart}, {kTimes, kSeparator})},
      {2, 80, with_lines({kStart, kSeparator, kSeparator}, {kTimes, kSeparator, kSeparator})},
      {2, 0, with_lines({kStart}, {kTimes})},
  };
  extensions.engine.script(0, 0, {{2.0, 1, 0.0}, {1.0, 3, 4e-7}, {0.5, 2, -0.3}});
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "print level " << c.print_level << ", width " << c.width);
    options->print_level = c.print_level;
    // The settings are shared by all cases, so the width is set each time. The last case leaves it
    // at 0, which does no harm below, where the reports are picked by code.
    GraphExtSettings_SetLineSize(&settings, c.width);
    for (bool on_graph : {false, true}) {
      handler.clear();
      new_solution();
      // Built after the handler is cleared, so building a graph must not report anything, or its
      // codes would appear among those compared.
      testhost::GraphHandle graph = graph_of(triangle);
      ASSERT_EQ(on_graph ? GraphComm_Run(graph.get(), options, solution)
                         : GraphComm_RunLinks(table_of(triangle), options, solution),
                0);
      EXPECT_EQ(codes(), c.expected) << (on_graph ? "graph" : "table");
    }
  }
  options->print_level = 1;
  handler.clear();
  new_solution();
  ASSERT_EQ(GraphComm_RunLinks(table_of(triangle), options, solution), 0);
  const auto levels = handler.reports_with(kLevelLine);
  ASSERT_EQ(levels.size(), 2u);
  // Counts arrive as 64-bit integers and figures as doubles. Small modularities are flattened to 0
  // in the note, while -0.3 comes through unchanged.
  EXPECT_EQ(levels[0].arguments, (std::vector<testhost::MessageArgument>{1.0, int64_t{3}, 0.0}))
      << "a modularity of 4e-7 shows as 0";
  EXPECT_EQ(levels[1].arguments, (std::vector<testhost::MessageArgument>{0.5, int64_t{2}, -0.3}));
  EXPECT_EQ(handler.reports_with(kOneCommunity)[0].arguments,
            (std::vector<testhost::MessageArgument>{2.0, int64_t{1}, 0.0}));
}

TEST_F(CommRunsTest, TimesOfASuccessfulRunComeFromTheStopwatch) {
  // 2 seconds and 250000 microseconds make the 2.25 expected as processor time below.
  FixedTimer timer(2, 250000);
  settings.timer_service = timer.extension();
  host.set_fake_clock(100.0, 0.0);
  extensions.engine.script(0, 0, {{1.0, 2, 0.1}});
  ASSERT_EQ(GraphComm_RunLinks(table_of(triangle), options, solution), 0);
  EXPECT_EQ(solution->cpu_seconds, 2.25);
  EXPECT_EQ(solution->elapsed_seconds, 0.0);
  const auto times = handler.reports_with(kTimes);
  ASSERT_EQ(times.size(), 1u);
  // Elapsed time comes first and processor time second.
  EXPECT_EQ(times[0].arguments, (std::vector<testhost::MessageArgument>{0.0, 2.25}));

  // The timer is still installed, so the 0.0 below shows that the times are skipped for an
  // interrupted run and not that no timer was there.
  extensions.engine.script(7, 7);
  new_solution();
  ASSERT_EQ(GraphComm_RunLinks(table_of(triangle), options, solution), 0);
  EXPECT_EQ(solution->cpu_seconds, 0.0) << "no times after an interrupted run";
  // The settings belong to the fixture and outlive the local timer, so the pointer to it is taken
  // out before the timer goes.
  settings.timer_service = nullptr;
}

}  // namespace
