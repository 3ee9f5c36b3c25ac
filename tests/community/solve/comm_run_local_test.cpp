// commRunLocal: the options it settles and their warnings, the input it
// refuses before it loads anything, and what every exit leaves behind (the
// link count as on entry, no file, no name, every extension released), under
// interrupts and under failures of every allocation, pool and file call.
#include <vector>

#include "community/solve/comm_run_local.h"
#include "host/darse.h"
#include "host/gulbo.h"
#include "host/hobrint.h"
#include "testhost/interrupt_switch.h"
#include "tests/reference/self_link_modularity_expected.h"
#include "tests/support/community_run_fixture.h"

namespace {

constexpr uint32_t kLimitOneResolution = 0x82fff322u;
constexpr uint32_t kLabelPropagationResolution = 0x82fff323u;
constexpr uint32_t kLimitNoCommunityLinks = 0x82fff324u;
constexpr uint32_t kInterrupted = 0x82fff0dau;
// The status commRunLocal leaves for refused input and for failures alike; the returned code tells
// the reason.
constexpr int32_t kStatusRunFailed = -2;
constexpr int32_t kMultiLevel = 10;
constexpr int32_t kLabelPropagation = 11;

// The tests call commRunLocal directly on tables from the fixture. Most of them finish with
// expect_nothing_left, so each exit, good or bad, is held to the same clean-up.
class CommRunLocalTest : public CommunityRunTest {
 protected:
  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> out;
    for (const testhost::RecordedReport& report : handler.reports()) out.push_back(report.code);
    return out;
  }

  // Nodes 0 to 2 form the triangle, node 3 has only a self-link and node 4 has no link. The
  // self-link counts among the 4 links of the table.
  testhost::EdgeList triangle_and_isolated = edge_list(5, {{0, 1}, {1, 2}, {2, 0}, {3, 3}}, {1.0, 2.0, 3.0, 4.0});
  // Links, but nothing to move or aggregate: the driver's own calls alone.
  testhost::EdgeList self_links_only = edge_list(4, {{1, 1}, {2, 2}});
};

// Each case gives options as a caller might set them and compares what commRunLocal has written
// back into the same options object, along with the warnings it reported.
TEST_F(CommRunLocalTest, SettledOptionsAndTheirWarnings) {
  struct SettleCase {
    const char* name;
    int32_t algorithm;
    std::vector<double> resolutions;
    int32_t size_limit;
    int32_t diameter_limit;
    int32_t community_links;
    std::vector<uint32_t> warnings;
    std::vector<double> settled;
    int32_t settled_links;
    int32_t file_mode;
  };
  // Label propagation ends at the single resolution 1.0 and warns when that changes the request;
  // 1.0 + 1e-9 is close enough to be replaced silently. A size or diameter limit replaces several
  // resolutions by 1.0 but keeps a single one, such as 2.0, and in either case turns community
  // links off with a warning.
  const SettleCase cases[] = {
      {"label propagation at 0.5 and 2.0", kLabelPropagation, {0.5, 2.0}, 0, 0, 0, {kLabelPropagationResolution}, {1.0}, 0, 0},
      {"label propagation at 1.0", kLabelPropagation, {1.0}, 0, 0, 0, {}, {1.0}, 0, 0},
      {"label propagation at 1.0 + 1e-9", kLabelPropagation, {1.0 + 1e-9}, 0, 0, 0, {}, {1.0}, 0, 0},
      {"label propagation at 0.5", kLabelPropagation, {0.5}, 0, 0, 0, {kLabelPropagationResolution}, {1.0}, 0, 0},
      {"size limit, three resolutions, community links", kMultiLevel, {0.5, 2.0, 3.0}, 4, 0, 1,
       {kLimitOneResolution, kLimitNoCommunityLinks}, {1.0}, 0, 1},
      {"diameter limit, one resolution, community links", kMultiLevel, {2.0}, 0, 3, 1, {kLimitNoCommunityLinks}, {2.0}, 0, 1},
      {"no limit keeps everything", kMultiLevel, {0.5, 2.0}, 0, 0, 1, {}, {0.5, 2.0}, 1, 1},
  };
  for (const SettleCase& c : cases) {
    SCOPED_TRACE(c.name);
    handler.clear();
    new_solution();
    options->algorithm = c.algorithm;
    use_resolutions(c.resolutions);
    options->size_limit = c.size_limit;
    options->diameter_limit = c.diameter_limit;
    options->community_links = c.community_links;
    // A value that no case expects back, so the run must overwrite it: with 0 for label
    // propagation and 1 for multi-level.
    options->file_mode = 7;
    // A table without links is enough, because the options are settled and the warnings given
    // before it matters whether there is anything to solve.
    GraphLinkTable* table = table_of(edge_list(3, {}));
    ASSERT_EQ(commRunLocal(table, options, solution), kStatusOk);
    // All reports are compared, so a settled run must say nothing besides its warnings.
    EXPECT_EQ(codes(), c.warnings);
    for (const testhost::RecordedReport& report : handler.reports()) EXPECT_EQ(report.level, 3);
    EXPECT_EQ(resolutions(options), c.settled);
    EXPECT_EQ(options->community_links, c.settled_links);
    EXPECT_EQ(options->file_mode, c.file_mode);
    EXPECT_EQ(solution->levels, 1) << "a table without links gets its level";
    expect_nothing_left(c.name);
  }
}

TEST_F(CommRunLocalTest, BadInputIsRefusedBeforeAnythingIsLoaded) {
  struct BadCase {
    const char* name;
    // A plain function pointer suffices because the lambdas in the table capture nothing; each
    // spoils one field of otherwise good input.
    void (*spoil)(GraphLinkTable* table, CommOptions* options);
  };
  // The bounds are met from just outside where they are known: with 5 nodes the last valid end is
  // 4, so 5 is refused, and 2^31 is one more than a 32-bit signed integer holds. That link count
  // has to be refused on its own, since the columns have only 4 entries to read.
  const BadCase cases[] = {
      {"negative link count", [](GraphLinkTable* t, CommOptions*) { t->link_count = -1; }},
      {"negative node count", [](GraphLinkTable* t, CommOptions*) { t->node_count = -1; }},
      {"more links than items can number", [](GraphLinkTable* t, CommOptions*) { t->link_count = int64_t{1} << 31; }},
      {"no from column", [](GraphLinkTable* t, CommOptions*) { t->from = nullptr; }},
      {"no to column", [](GraphLinkTable* t, CommOptions*) { t->to = nullptr; }},
      {"from past the last node", [](GraphLinkTable* t, CommOptions*) { t->from[2] = 5; }},
      {"negative to", [](GraphLinkTable* t, CommOptions*) { t->to[0] = -1; }},
      {"columns to free but no table settings",
       [](GraphLinkTable* t, CommOptions* o) {
         // Freeing the columns returns them to the pool in the table's settings, so the option
         // cannot be honoured when the table has none.
         o->free_link_arrays = 1;
         t->settings = nullptr;
       }},
      {"no resolution", [](GraphLinkTable*, CommOptions* o) { o->resolution_count = 0; }},
      {"21 resolutions", [](GraphLinkTable*, CommOptions* o) { o->resolution_count = 21; }},
      {"pass limit 0", [](GraphLinkTable*, CommOptions* o) { o->pass_limit = 0; }},
      {"algorithm 12", [](GraphLinkTable*, CommOptions* o) { o->algorithm = 12; }},
      {"algorithm 9", [](GraphLinkTable*, CommOptions* o) { o->algorithm = 9; }},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    new_solution();
    // The options object is reused, so what the previous case spoiled has to be put back before
    // the next one.
    GraphComm_ResetOptions(options);
    GraphLinkTable* table = table_of(triangle_and_isolated);
    // The pointers are kept aside because some cases overwrite them with null; without them the
    // table could not release its columns later.
    GraphExtSettings* table_settings = table->settings;
    int32_t* from = table->from;
    int32_t* to = table->to;
    c.spoil(table, options);
    // Read after the spoiling: a refused call must leave even a bad count such as -1 exactly as it
    // found it.
    const int64_t links = table->link_count;
    // The host's load counts run on through the test, so the value before the call is what the
    // later one is compared with.
    const int64_t loads = host.extension_loads(kDarseName);
    EXPECT_EQ(commRunLocal(table, options, solution), kStatusBadArgument);
    EXPECT_EQ(solution->status, kStatusRunFailed);
    EXPECT_EQ(host.extension_loads(kDarseName), loads) << "nothing loaded";
    EXPECT_EQ(table->link_count, links);
    EXPECT_TRUE(handler.reports().empty());
    table->settings = table_settings;  // for its destruction
    table->from = from;
    table->to = to;
  }
  EXPECT_EQ(commRunLocal(nullptr, options, solution), kStatusBadArgument);
  EXPECT_EQ(commRunLocal(table_of(triangle_and_isolated), nullptr, solution), kStatusBadArgument);
}

TEST_F(CommRunLocalTest, MissingFileExtensionsAreRefusedAndTheOtherReleased) {
  // Each of the two extensions is missing once while the other can be loaded, so whichever is
  // taken first has to be released when the second cannot be had.
  for (const char16_t* missing : {kDarseName, kHobrintName}) {
    new_solution();
    host.fail_extension(missing, true);
    GraphLinkTable* table = table_of(triangle_and_isolated);
    EXPECT_EQ(commRunLocal(table, options, solution), kStatusBadArgument);
    EXPECT_EQ(solution->status, kStatusRunFailed);
    // The count is 4 again on this early exit too.
    EXPECT_EQ(table->link_count, 4);
    expect_nothing_left("missing extension");
    // Switched back on so that the next pass lacks only its own extension.
    host.fail_extension(missing, false);
  }
}

TEST_F(CommRunLocalTest, MultiLevelPagesItsLinksAndLabelPropagationKeepsThemInMemory) {
  struct PagedCase {
    const char* name;
    int32_t algorithm;
    int32_t free_link_arrays;
    bool columns_left;
    int64_t pages_written;  // multi-level: the link pages, then a page of each of the aggregation's two files
    int32_t code;
  };
  // Multi-level writes 3 pages: one of links and one for each of the two aggregation files. Label
  // propagation writes none and needs the columns throughout, so it leaves them in place even with
  // the freeing option set.
  const PagedCase cases[] = {
      {"multi-level pages its links", kMultiLevel, 0, true, 3, kStatusOk},
      {"option 249 frees the columns to the table's pool", kMultiLevel, 1, false, 3, kStatusOk},
      {"label propagation stays in memory", kLabelPropagation, 1, true, 0, kStatusOk},
  };
  for (const PagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    new_solution();
    GraphComm_ResetOptions(options);
    options->algorithm = c.algorithm;
    options->free_link_arrays = c.free_link_arrays;
    GraphLinkTable* table = table_of(triangle_and_isolated);
    // Taken once the table and the solution exist, so that only what the run itself takes or frees
    // shows in the difference.
    const int64_t blocks = host.live_blocks();
    const int64_t level_blocks = testhost::FakePool::of(solution->level_pool)->live_blocks();
    const int64_t pages_before = extensions.darse.pages_written();
    EXPECT_EQ(commRunLocal(table, options, solution), c.code);
    EXPECT_EQ(solution->status, c.code == kStatusOk ? kStatusOk : kStatusRunFailed);
    EXPECT_EQ(solution->levels, c.code == kStatusOk ? 1 : 0);
    EXPECT_EQ(extensions.darse.pages_written() - pages_before, c.pages_written);
    // The count stays 4 even when the columns behind it have been freed.
    EXPECT_EQ(table->link_count, 4);
    EXPECT_EQ(table->from != nullptr, c.columns_left);
    EXPECT_EQ(table->to != nullptr, c.columns_left);
    EXPECT_EQ(table->link_weight != nullptr, c.columns_left);
    // The arrays of the finished level stay with the solution and are no leftovers, so their
    // number is taken out of the comparison below.
    const int64_t level_arrays = testhost::FakePool::of(solution->level_pool)->live_blocks() - level_blocks;
    // With the columns freed the host holds three blocks fewer than before: from, to and the
    // weights.
    EXPECT_EQ(host.live_blocks() - level_arrays, blocks - (c.columns_left ? 0 : 3));
    expect_nothing_left(c.name);
  }
}

// One partition, one modularity: the final figure counts a self-link as
// networkx does whether the run read its links from the pages (where no
// self-link is listed, also once the table gave up its columns) or from the
// arrays. (Label propagation joins the unweighted triangles into one.)
TEST_F(CommRunLocalTest, FinalModularityCountsSelfLinksOnEitherPath) {
  struct PathCase {
    const char* name;
    const SelfLinkModularityCase* graph;
    int32_t algorithm;
    int32_t free_columns;
  };
  const PathCase cases[] = {
      {"pages", &kTwoLoopedTriangles, kMultiLevel, 0},
      {"pages, columns freed", &kTwoLoopedTriangles, kMultiLevel, 1},
      {"pages, weighted", &kTwoLoopedTrianglesWeighted, kMultiLevel, 0},
      {"pages, weighted, columns freed", &kTwoLoopedTrianglesWeighted, kMultiLevel, 1},
      {"arrays, weighted", &kTwoLoopedTrianglesWeighted, kLabelPropagation, 0},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SelfLinkModularityCase& g = *c.graph;
    // The list is made without links and then given the reference columns, so the self-links and
    // the link order are those networkx was asked about.
    testhost::EdgeList edges = edge_list(g.nodes, {}, g.weights);
    edges.from = g.from;
    edges.to = g.to;
    new_solution();
    options->algorithm = c.algorithm;
    options->free_link_arrays = c.free_columns;
    ASSERT_EQ(commRunLocal(table_of(edges), options, solution), kStatusOk);
    ASSERT_EQ(solution->status, kStatusOk);
    // The run finds the two triangles, whatever it numbers them.
    std::vector<int32_t> final_of(static_cast<size_t>(g.nodes));
    // Each level numbers the communities of the level before it, so a node's final community is
    // found by following the chain: if node 4 is in community 1 at level 0, its next number is
    // community_numbers[1][1].
    for (int32_t v = 0; v < g.nodes; ++v) {
      int32_t k = v;
      for (int32_t level = 0; level < solution->levels; ++level) k = solution->community_numbers[level][k];
      final_of[static_cast<size_t>(v)] = k;
    }
    // Compares who shares a community with node 0 and not the numbers themselves, since either
    // triangle may be numbered first.
    for (size_t v = 0; v < final_of.size(); ++v)
      EXPECT_EQ(final_of[v] == final_of[0], g.partition[v] == g.partition[0]) << "node " << v;
    // The figure of the last level is the one that belongs to the partition just checked; the
    // tolerance leaves room for a different order of summation.
    EXPECT_NEAR(solution->modularity[solution->levels - 1], g.networkx_modularity, 1e-12);
    expect_nothing_left(c.name);
  }
}

TEST_F(CommRunLocalTest, IsolatedNodesRunWhenZeroByteRequestsAreAnsweredNull) {
  // From here a request for 0 bytes is answered with null. The run must not take that for
  // exhausted memory, although the tables below leave some of its arrays empty.
  host.answer_zero_bytes_with_null(true);
  for (int32_t algorithm : {kMultiLevel, kLabelPropagation}) {
    options->algorithm = algorithm;
    new_solution();
    EXPECT_EQ(commRunLocal(table_of(triangle_and_isolated), options, solution), kStatusOk)
        << "not refused for want of memory";
    new_solution();
    EXPECT_EQ(commRunLocal(table_of(self_links_only), options, solution), kStatusOk);
    new_solution();
    EXPECT_EQ(commRunLocal(table_of(edge_list(3, {})), options, solution), kStatusOk);
    // Three communities of one node each. The round brackets matter: braces would give the two
    // values 3 and 1.
    EXPECT_EQ(level_sizes(), std::vector<int32_t>(3, 1));
    expect_nothing_left("zero-byte requests");
  }
}

TEST_F(CommRunLocalTest, InterruptAtTheFirstLinkOrTheHundredthPage) {
  struct InterruptCase {
    const char* name;
    int32_t algorithm;
  };
  const InterruptCase cases[] = {{"in memory, at link 0", kLabelPropagation}, {"from the pages, at page 100", kMultiLevel}};
  extensions.darse.set_page_size(48);  // one entry of a path's inner node per page: 250 pages
  testhost::InterruptSwitch stop;
  stop.install(&settings);
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    handler.clear();
    new_solution();
    options->algorithm = c.algorithm;
    // Armed anew for each case, with the stop due at the first time the run asks.
    stop.stop_after(0);
    const int64_t pages_read = extensions.darse.pages_read();
    // A path of 250 nodes has 249 links, the count expected back at the end.
    GraphLinkTable* table = table_of(edge_list(250, path_links(250)));
    // An interrupt is not an error: the call returns kStatusOk, and the status and one warning
    // tell of it.
    EXPECT_EQ(commRunLocal(table, options, solution), kStatusOk);
    EXPECT_EQ(solution->status, kStatusInterrupted);
    EXPECT_EQ(codes(), std::vector<uint32_t>{kInterrupted});
    EXPECT_EQ(handler.reports()[0].level, 3);
    // The paged run first asks at page 100, so 99 pages have been read by then. The run in memory
    // asks at its first link and reads no page.
    EXPECT_EQ(extensions.darse.pages_read() - pages_read, c.algorithm == kMultiLevel ? 99 : 0);
    EXPECT_EQ(table->link_count, 249);
    expect_nothing_left(c.name);
  }
}

// Every failure of an allocation, a pool or a call of "darse" or "hobrint"
// gives its code and status -2, gives the link count back and leaves nothing;
// but for the modularity figure of a label-propagation sweep, which is only
// reported (at print level 2): without its pool or records the run goes on
// to the same level.
TEST_F(CommRunLocalTest, EveryFailureOnTheWayLeavesNothingBehind) {
  // Handed to a failing file call as its result; meeting it again as the return value shows that
  // the run passes the file call's own code on.
  constexpr int32_t kChosenCode = 0x7ee1;
  struct RunCase {
    const char* name;
    int32_t algorithm;
    testhost::EdgeList edges;
    int32_t end_code;     // of the run when nothing fails
    int64_t quiet_faults;  // allocations, and pools, whose failure the run survives
    int32_t print_level;
  };
  // The quiet count of 2 applies to allocations and to pools separately. Print level 2 is needed
  // in that run, as the modularity figure that may fail quietly is made for the report at that
  // level.
  const RunCase runs[] = {
      {"paged links", kMultiLevel, self_links_only, kStatusOk, 0, 1},
      {"links in memory: two sweeps", kLabelPropagation, triangle_and_isolated, kStatusOk, 2, 2},
      {"no links, solved", kMultiLevel, edge_list(3, {}), kStatusOk, 0, 1},
  };
  enum class Fault { allocation, pool, file_call };
  for (const RunCase& run : runs) {
    options->algorithm = run.algorithm;
    options->print_level = run.print_level;
    // Made once, outside the attempts, so its own allocations are neither counted nor made to
    // fail, and each attempt must return it in a state the next can use.
    GraphLinkTable* table = table_of(run.edges);
    const int64_t links = table->link_count;
    // The counting run and the faulted runs go through the same steps, so the k-th call in one is
    // the k-th in the other up to the fault.
    auto attempt = [&] {
      new_solution();
      const int32_t code = commRunLocal(table, options, solution);
      EXPECT_EQ(table->link_count, links);
      expect_nothing_left(run.name);
      return code;
    };
    const int64_t allocations = host.allocations();
    const int64_t pools = host.pool_creations();
    const int64_t calls = extensions.temp_file_faults.calls();
    ASSERT_EQ(attempt(), run.end_code) << run.name;
    // The reference for runs that survive a fault: they have to reach the same community numbers,
    // not merely succeed.
    const std::vector<int32_t> unfaulted = level_numbers();
    // The order has to match the Fault enumerators, whose values serve as the index below.
    const int64_t counts[] = {host.allocations() - allocations, host.pool_creations() - pools,
                              extensions.temp_file_faults.calls() - calls};
    for (Fault fault : {Fault::allocation, Fault::pool, Fault::file_call}) {
      const int64_t count = counts[static_cast<int>(fault)];
      int64_t survived = 0;
      // The fresh solution of each attempt takes its own blocks and pools first.
      const int64_t first = fault == Fault::allocation ? 2 : fault == Fault::pool ? 3 : 1;
      // Each call from first to count fails once, one per pass. A kind of call that the run never
      // makes has a count of 0 and no pass.
      for (int64_t k = first; k <= count; ++k) {
        SCOPED_TRACE(testing::Message() << run.name << ", fault " << static_cast<int>(fault) << " at " << k);
        // Measured with the previous attempt's solution still alive; the next attempt replaces it
        // with a fresh one, so equal numbers mean that the run kept nothing.
        const int64_t pools_before = host.live_pools();
        const int64_t settings_blocks = testhost::FakePool::of(settings.pool)->live_blocks();
        if (fault == Fault::allocation) host.fail_allocation_at(k);
        if (fault == Fault::pool) host.fail_pool_creation_at(k);
        if (fault == Fault::file_call) extensions.temp_file_faults.fail_call_at(k, kChosenCode);
        const int32_t code = attempt();
        // All three faults are disarmed, whichever was set, so that one that was never reached
        // cannot strike in a later pass.
        host.fail_allocation_at(0);
        host.fail_pool_creation_at(0);
        extensions.temp_file_faults.fail_call_at(0, 0);
        // Both must be good, since an interrupted run also returns kStatusOk.
        if (code == kStatusOk && solution->status == kStatusOk) {
          ++survived;
          EXPECT_EQ(level_numbers(), unfaulted);
          continue;
        }
        // The last three file calls delete the file, its object and its name
        // after the solve: a failure there counts only when the solve succeeded.
        const bool deleting = fault == Fault::file_call && k > count - 3;
        // The order of the choices matters. Allocation and pool faults give out of memory at any
        // k. Among file calls the first makes the file object, and its failure is reported as a
        // bad argument instead of the chosen code. With 10 file calls, 8 to 10 would be the
        // deleting ones.
        const int32_t expected = fault != Fault::file_call          ? kStatusOutOfMemory
                                 : k == 1                           ? kStatusBadArgument  // no file object
                                 : deleting && run.end_code != 0    ? run.end_code
                                                                    : kChosenCode;
        EXPECT_EQ(code, expected);
        EXPECT_EQ(solution->status, kStatusRunFailed);
        EXPECT_EQ(host.live_pools(), pools_before);
        EXPECT_EQ(testhost::FakePool::of(settings.pool)->live_blocks(), settings_blocks) << "the run state went";
      }
      // An exact count and not an upper bound: a failure that the run starts to swallow shows
      // here, as does one that it no longer survives. No failed file call may pass unnoticed.
      EXPECT_EQ(survived, fault == Fault::file_call ? 0 : run.quiet_faults) << run.name << " " << static_cast<int>(fault);
    }
  }
}

}  // namespace
