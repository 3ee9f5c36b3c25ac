// Reach of a source list on one graph: hop limits 1, 2 and more on each graph
// type, the in/out split, node weights, the option switches, the refusals in
// their order, entry growth and memory failures, and agreement with networkx
// on Zachary's karate club.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "brontelk/src/reach/reach_source_list.h"
#include "core/adjacency/compact_adjacency.h"
#include "core/containers/attr_layout.h"
#include "core/graph/graph_init_flags.h"
#include "core/util/missing_value.h"
#include "frame/instance_entries.h"
#include "tests/reference/reach_expected.h"
#include "tests/support/random_graph.h"
#include "tests/support/reach_fixture.h"

namespace {

using testhost::MessageArgument;

// One row gives a graph type, a hop limit and the expected size of the reach of node 0, with node
// 0 itself counted.
struct HopCase {
  int32_t type;
  int32_t hops;
  int32_t reached;
};

TEST_F(ReachTest, HopLimitsOnEachGraphType) {
  // 4 -> 0 -> 1 -> 2 -> 3: type 1 follows out-links only, types 0 and 2 every link.
  const Links links = {{0, 1}, {1, 2}, {2, 3}, {4, 0}};
  // On type 0 one hop from node 0 finds {0, 1, 4}, so 3, and two hops add node 2. On type 1 the
  // link 4 -> 0 cannot be walked backwards, so one hop finds {0, 1} and the count stops at 4
  // however high the limit. Limits past the longest path, such as 9 on type 2, must give the same
  // result as the last useful one.
  const std::vector<HopCase> cases = {
      {0, 1, 3}, {0, 2, 4}, {0, 3, 5}, {0, 4, 5}, {1, 1, 2}, {1, 2, 3},
      {1, 3, 4}, {1, 4, 4}, {2, 1, 3}, {2, 2, 4}, {2, 3, 5}, {2, 9, 5},
  };
  for (const HopCase& c : cases) {
    auto graph = build(5, links, reach_codes(c.type));
    set(180, c.hops);
    // Runs append to a record instead of starting it over, so a record shared between cases would
    // break the entry count of 1 checked below.
    GraphReachWork* work = make_work(5);
    const int32_t sources[] = {0};
    // The status starts at a value that would fail the check, so a run that returns without
    // writing it is noticed.
    int32_t status = -1;
    EXPECT_EQ(GraphReach_Comp(graph.get(), 1, sources, 7, options, work, &status), 0);
    EXPECT_EQ(status, kStatusOk);
    ASSERT_EQ(work->entry_count, 1) << "type " << c.type << " hops " << c.hops;
    const GraphReachEntry& e = work->entries[0];
    EXPECT_EQ(e.reached, c.reached) << "type " << c.type << " hops " << c.hops;
    EXPECT_EQ(e.unreached, 5 - c.reached);
    EXPECT_EQ(e.source, 0);
    EXPECT_EQ(e.tag, 7);
    EXPECT_EQ(e.group, 0);
    EXPECT_EQ(work->status, 0);
    // Flags are 0 or 1, so their sum is the number of nodes marked. It has to equal the reached
    // count, because the flags of the last run remain readable after the call.
    int32_t flagged = 0;
    for (int32_t v = 0; v < 5; ++v) flagged += work->reached_flags[v];
    EXPECT_EQ(flagged, c.reached) << "flags stay set for the host";
  }
}

TEST_F(ReachTest, SourcesLeftOutCountOncePerDistinctSource) {
  // Path 0 - 1 - 2 plus two lone nodes; hop 2 from 0 without the sources.
  auto graph = build(5, {{0, 1}, {1, 2}}, reach_codes(0));
  set(180, 2);
  set(183, 0);
  // Two hops from node 0 find {0, 1, 2}, which is 2 once the source is taken out, and 5 - 2 - 1 =
  // 2 nodes stay unreached. With the list {0, 0, 0} a subtraction per list position would give 5 -
  // 2 - 3 = 0 instead.
  for (const std::vector<int32_t>& sources : {std::vector<int32_t>{0}, std::vector<int32_t>{0, 0, 0}}) {
    GraphReachWork* work = make_work(5);
    int32_t status = -1;
    GraphReach_Comp(graph.get(), static_cast<int32_t>(sources.size()), sources.data(), 1, options, work, &status);
    ASSERT_EQ(status, kStatusOk);
    ASSERT_EQ(work->entry_count, static_cast<int32_t>(sources.size()));
    for (int32_t i = 0; i < work->entry_count; ++i) {
      EXPECT_EQ(work->entries[i].reached, 2);
      EXPECT_EQ(work->entries[i].unreached, 5 - 3) << "a repeated source is subtracted once";
    }
    // A source left out of the count also loses its flag, so flags and count still describe the
    // same set.
    EXPECT_EQ(work->reached_flags[0], 0);
  }
}

// Expected split for source 0: nodes found over in-links, nodes found over out-links, nodes in
// exactly one of those two sets, and nodes in both. So in + out equals one + 2 * both in each row.
struct SplitCase {
  std::vector<std::pair<int32_t, int32_t>> links;
  int32_t type;
  int32_t sources_count;  // option 183
  bool keep_self_links;
  int32_t in, out, one, both;
};

TEST_F(ReachTest, InOutSplitCountsBothDirections) {
  // In the first row the in set is {2} and the out set is {0, 1}, because a counted source goes on
  // the out side: 1, 2, 3, 0. With option 183 at 0 the out set shrinks to {1}, giving 1, 1, 2, 0.
  // In the last row the self-link puts node 0 in the in set as well, so the sets {0} and {0, 1}
  // share one node and differ by one: 1, 2, 1, 1.
  const std::vector<SplitCase> cases = {
      {{{0, 1}, {2, 0}}, 1, 1, false, 1, 2, 3, 0},
      {{{0, 1}, {2, 0}}, 1, 0, false, 1, 1, 2, 0},
      {{{0, 1}, {2, 0}}, 2, 1, false, 1, 2, 3, 0},
      {{{0, 1}, {2, 0}}, 2, 0, false, 1, 1, 2, 0},
      // A self-link makes the source an in-neighbour of itself, not an out-neighbour.
      {{{0, 0}, {0, 1}}, 1, 0, true, 1, 1, 2, 0},
      {{{0, 0}, {0, 1}}, 1, 1, true, 1, 2, 1, 1},
  };
  set(182, 1);
  for (const SplitCase& c : cases) {
    auto graph = build(3, c.links, reach_codes(c.type, false, c.keep_self_links));
    set(183, c.sources_count);
    GraphReachWork* work = make_work(3);
    const int32_t sources[] = {0};
    int32_t status = -1;
    GraphReach_Comp(graph.get(), 1, sources, 1, options, work, &status);
    ASSERT_EQ(status, kStatusOk);
    ASSERT_EQ(work->entry_count, 1);
    const GraphReachEntry& e = work->entries[0];
    // The four counts are compared as one vector, so a failure prints them side by side and shows
    // which set gained or lost a node.
    EXPECT_EQ((std::vector<int32_t>{e.in_count, e.out_count, e.in_or_out_only_count, e.in_and_out_count}),
              (std::vector<int32_t>{c.in, c.out, c.one, c.both}))
        << "type " << c.type << " option 183 " << c.sources_count << " self-link " << c.keep_self_links;
  }
}

// With option 181 at 1 the flags are reset during the count and not before the search, so a flag
// that is already set when the run begins is counted as reached.
TEST_F(ReachTest, ClearWhileCountingLeavesNoFlagAndCountsWhatItFinds) {
  auto graph = build(4, {{0, 1}}, reach_codes(0));
  const int32_t sources[] = {0};
  int32_t status = -1;
  GraphReachWork* work = make_work(4);
  work->reached_flags[3] = 1;  // left by the host
  set(181, 1);
  GraphReach_Comp(graph.get(), 1, sources, 1, options, work, &status);
  ASSERT_EQ(status, kStatusOk);
  // Nodes 0 and 1 come from the search and node 3 from the flag set above, which makes 3.
  EXPECT_EQ(work->entries[0].reached, 3) << "flags are not cleared first";
  for (int32_t v = 0; v < 4; ++v) EXPECT_EQ(work->reached_flags[v], 0);
  // An empty list still clears what it counts.
  work->reached_flags[2] = 1;
  // A null source list is accepted when the count is 0. Such a run appends no entry, so the entry
  // count stays at 1 from the run before, yet it still resets the flag of node 2.
  GraphReach_Comp(graph.get(), 0, nullptr, 1, options, work, &status);
  EXPECT_EQ(status, kStatusOk);
  EXPECT_EQ(work->entry_count, 1);
  EXPECT_EQ(work->reached_flags[2], 0);
  // Option 181 = 0 clears first, so the host's flag is not counted.
  set(181, 0);
  work->reached_flags[3] = 1;
  GraphReach_Comp(graph.get(), 1, sources, 1, options, work, &status);
  // This run's result is in slot 1, since the first run filled slot 0 and the empty list took
  // none.
  EXPECT_EQ(work->entries[1].reached, 2);
}

// With the source left out, one hop from node 0 reaches node 1 alone, weight 2.0. The unreached
// weight is the total less the reached weight and less the source's: 15.5 - 2.0 - 1.5 = 12.0,
// which is nodes 2 and 3. These values are exact in binary, so plain equality is enough.
TEST_F(ReachTest, NodeWeightsAreSummedAndCheckedFirst) {
  auto graph = build(4, {{0, 1}, {1, 2}}, reach_codes(0, true));
  const double weights[] = {1.5, 2.0, 4.0, 8.0};
  for (int32_t v = 0; v < 4; ++v) GraphNode_SetDouble(Graph_GetNode(graph.get(), v), graph.get(), 52, weights[v]);
  const int32_t sources[] = {0};
  int32_t status = -1;
  set(183, 0);
  GraphReachWork* work = make_work(4);
  GraphReach_Comp(graph.get(), 1, sources, 1, options, work, &status);
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(work->entries[0].reached_weight, 2.0);
  EXPECT_EQ(work->entries[0].unreached_weight, 15.5 - 2.0 - 1.5);

  struct WeightCase {
    double value;
    int32_t work_status;
    uint32_t code;
  };
  // The bad weight sits on node 3, which has no link and cannot be reached from node 0. The run is
  // refused all the same, so weights are checked across the graph and not just where the search
  // goes.
  for (const WeightCase& c : {WeightCase{1e200, -8, 0x82fff0fcu}, WeightCase{MissingValue(), -9, 0x82fff101u}}) {
    handler.clear();
    GraphNode_SetDouble(Graph_GetNode(graph.get(), 3), graph.get(), 52, c.value);
    GraphReach_Comp(graph.get(), 1, sources, 1, options, work, &status);
    // The call itself succeeds. The refusal is told through the record's own status and a report,
    // so a caller has to read both statuses.
    EXPECT_EQ(status, kStatusOk);
    EXPECT_EQ(work->status, c.work_status);
    // The one entry is that of the good run above; a refused run neither adds to it nor removes
    // it.
    EXPECT_EQ(work->entry_count, 1);
    const auto reports = handler.reports_with(c.code);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, 4);
    if (c.work_status == -8) {
      EXPECT_EQ(std::get<double>(reports[0].arguments[0]), 1.3407807929943e154);
    }
  }
}

// One row may break several rules at once; its code tells which check has to answer first.
struct RefusalCase {
  std::string name;
  int32_t build_reach;
  int32_t type;
  int32_t split;
  int32_t hops;
  int32_t source;
  uint32_t code;
  int32_t work_status;
};

TEST_F(ReachTest, RefusalsComeInTheirOrderAndAppendNothing) {
  // The first row has no reach request, a split at hop 2 and a source outside the graph, and the
  // missing request wins. The second breaks the last two rules and the split wins. Swapping two
  // checks in the code under test would change the code reported for such a row.
  const std::vector<RefusalCase> cases = {
      // The Init check comes before every other.
      {"no reach request", 0, 1, 1, 2, 9, 0x82fff0ccu, -2},
      {"split at hop 2", 1, 1, 1, 2, 9, 0x82fff191u, -2},
      {"split on an undirected graph", 1, 0, 1, 1, 9, 0x82fff191u, -2},
      {"source outside", 1, 1, 0, 1, 9, 0x82fff0d5u, -2},
      {"negative source", 1, 1, 0, 1, -1, 0x82fff0d5u, -2},
  };
  for (const RefusalCase& c : cases) {
    handler.clear();
    std::vector<testhost::BuildCode> codes = {{kBuildGraphType, c.type}, {kBuildReach, c.build_reach}};
    auto graph = build(3, {{0, 1}}, codes);
    set(182, c.split);
    set(180, c.hops);
    GraphReachWork* work = make_work(3);
    // The first source is valid and the second is the faulty one, so an entry count of 0 shows
    // that the sources are checked before anything is appended for the good one.
    const int32_t sources[] = {0, c.source};
    int32_t status = -1;
    GraphReach_Comp(graph.get(), 2, sources, 1, options, work, &status);
    EXPECT_EQ(status, kStatusOk) << c.name;
    EXPECT_EQ(work->status, c.work_status) << c.name;
    EXPECT_EQ(work->entry_count, 0) << c.name;
    const auto reports = handler.reports();
    // Exactly one report means that the run stops at the first refusal and does not go on to list
    // the others.
    ASSERT_EQ(reports.size(), 1u) << c.name;
    EXPECT_EQ(reports[0].code, c.code) << c.name;
    // The message names two functions: first the request that was missing, then the call that
    // needed it.
    if (c.code == 0x82fff0ccu) {
      EXPECT_EQ(std::get<std::u16string>(reports[0].arguments[0]), u"GraphReach_Init");
      EXPECT_EQ(std::get<std::u16string>(reports[0].arguments[1]), u"GraphReach_Comp");
    }
    if (c.code == 0x82fff0d5u) {
      EXPECT_EQ(std::get<int64_t>(reports[0].arguments[0]), c.source);
    }
  }
  set(182, 0);
  // Not in the contract: a hop limit below 1 and a missing work record.
  set(180, 0);
  auto graph = build(3, {{0, 1}}, reach_codes(1));
  GraphReachWork* work = make_work(3);
  const int32_t sources[] = {0};
  int32_t status = -1;
  GraphReach_Comp(graph.get(), 1, sources, 1, options, work, &status);
  // Here the run status fails too, unlike the refusals above, which return kStatusOk and set just
  // the record's status. With no record at all, the returned status is the sole way to tell the
  // caller.
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(work->status, -2);
  EXPECT_EQ(GraphReach_CompGroup(graph.get(), 1, sources, 1, 0, options, nullptr), kStatusBadArgument);
}

TEST_F(ReachTest, SearchBeyondTwoHopsNeedsTheBfsFlag) {
  auto graph = build(3, {{0, 1}, {1, 2}}, reach_codes(0));
  // A host-laid graph that declares the reach flag but not the traversal's.
  graph->graph_layout->offsets[GraphBFS_Init].offset = kAttrAbsent;
  set(180, 3);
  GraphReachWork* work = make_work(3);
  // This flag makes the clearing visible: node 2 must end at 0, although no search got as far as
  // visiting it.
  work->reached_flags[2] = 1;
  const int32_t sources[] = {0};
  int32_t status = -1;
  GraphReach_Comp(graph.get(), 1, sources, 1, options, work, &status);
  // The failure arrives the other way round from a refusal: the run status holds the message code
  // itself, cast to a signed value, while the record's status stays 0.
  EXPECT_EQ(status, static_cast<int32_t>(0x82fff0ccu));
  EXPECT_EQ(work->status, 0);
  EXPECT_EQ(work->entry_count, 0);
  ASSERT_EQ(handler.reports_with(0x82fff0ccu).size(), 1u);
  // The flags were cleared and the source marked before the search failed.
  EXPECT_EQ(std::vector<int32_t>(work->reached_flags, work->reached_flags + 3), (std::vector<int32_t>{1, 0, 0}));
  // Hop limits 1 and 2 walk the adjacency and need no traversal.
  set(180, 2);
  GraphReach_Comp(graph.get(), 1, sources, 1, options, work, &status);
  EXPECT_EQ(status, kStatusOk);
  // The failed run appended nothing, so slot 0 belongs to this run: nodes 0, 1 and 2 within two
  // hops.
  EXPECT_EQ(work->entries[0].reached, 3);
}

// A list may hold more sources than the graph has nodes, since repeats get an entry each. Five
// entries on two nodes leave a capacity of 8, so capacity must not be read as a count.
TEST_F(ReachTest, EntriesGrowPastTheNodeCountWithZeroWeights) {
  auto graph = build(2, {{0, 1}}, reach_codes(0));
  GraphReachWork* work = make_work(2);
  const int32_t sources[] = {0, 1, 0, 1, 1};
  int32_t status = -1;
  GraphReach_Comp(graph.get(), 5, sources, 3, options, work, &status);
  ASSERT_EQ(status, kStatusOk);
  ASSERT_EQ(work->entry_count, 5);
  EXPECT_EQ(work->entry_capacity, 8);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(work->entries[i].source, sources[i]);
    EXPECT_EQ(work->entries[i].reached, 2);
    // The graph has no node weights, so the weight fields must be written as positive zero.
    // Comparing bits is stricter than comparing values, because -0.0 == 0.0 holds.
    EXPECT_EQ(bits_of(work->entries[i].reached_weight), 0u);
    EXPECT_EQ(bits_of(work->entries[i].in_and_out_weight), 0u);
  }
}

TEST_F(ReachTest, MemoryFailuresKeepTheEntriesAndLeaveNoBlock) {
  // Node weights and the in/out split are both switched on, so their share of the work is part of
  // the sweep as well.
  auto graph = build(4, {{0, 1}, {1, 2}, {3, 0}}, reach_codes(1, true));
  for (int32_t v = 0; v < 4; ++v) GraphNode_SetDouble(Graph_GetNode(graph.get(), v), graph.get(), 52, 1.0);
  set(182, 1);
  GraphReachWork* work = make_work(4);
  const int32_t sources[] = {0, 1, 2, 3, 0, 1, 2};  // grows the entries once
  sweep_allocation_failures([&] {
    // The body works on one record throughout, so the count is reset at the start; otherwise
    // entries of an earlier pass would add to the 7 expected at the end.
    work->entry_count = 0;
    int32_t status = -1;
    GraphReach_Comp(graph.get(), 7, sources, 1, options, work, &status);
    if (status == kStatusOutOfMemory) {
      // A run that fails midway may have appended some entries, but the count must not run ahead
      // of the storage that was obtained.
      EXPECT_LE(work->entry_count, work->entry_capacity);
    }
    return status;
  });
  EXPECT_EQ(work->entry_count, 7);
}

// The nodes within `hops` links of one source, by a breadth-first search of its own.
std::set<int32_t> reach_of(const Graph* graph, int32_t source, int32_t hops) {
  // A depth of -1 marks a node not seen yet. There is no test of the graph type here: direction
  // follows from which links a node lists.
  std::vector<int32_t> depth(static_cast<size_t>(Graph_NodeCount(graph)), -1);
  std::deque<int32_t> queue = {source};
  depth[source] = 0;
  std::set<int32_t> out = {source};
  while (!queue.empty()) {
    const int32_t u = queue.front();
    queue.pop_front();
    // A node at the hop limit is already in the result but is not expanded. With hops at 1 the
    // source at depth 0 is expanded, and its neighbours at depth 1 end here.
    if (depth[u] == hops) continue;
    const GraphNode* node = Graph_GetNode(graph, u);
    for (int32_t i = 0; i < GraphNode_LinkCount(node); ++i) {
      const int32_t v = GraphLink_OtherEnd(GraphNode_GetLink(node, i), node)->index;
      // Self-links and parallel links lead to a node that already has a depth and are skipped. The
      // queue is first in, first out, so the first depth given is the shortest.
      if (depth[v] >= 0) continue;
      depth[v] = depth[u] + 1;
      out.insert(v);
      queue.push_back(v);
    }
  }
  return out;
}

// A random graph of the shape built for reach with its self-links, node v
// weighing weight(v).
testhost::GraphHandle weighted_random_graph(GraphExtSettings* settings, const RandomGraphShape& shape,
                                            double (*weight)(int32_t)) {
  std::vector<testhost::BuildCode> codes = reach_codes(shape.type, true, true);
  codes.push_back({kBuildParallelLinks, shape.parallel ? 1 : 0});
  int32_t status = -1;
  testhost::GraphHandle graph(testhost::build_graph(settings, random_links(shape), codes, &status));
  EXPECT_EQ(status, kStatusOk);
  // ASSERT macros cannot be used in a function that returns a value, so a failed build hands back
  // the null handle and the caller must assert on it before use.
  if (graph == nullptr) return graph;
  for (int32_t v = 0; v < shape.nodes; ++v)
    GraphNode_SetDouble(Graph_GetNode(graph.get(), v), graph.get(), 52, weight(v));
  return graph;
}

// One search for the whole list counts the union of the sources' reach
// sets, whatever the hop limit, graph type, repeats among the sources or
// option; a private record with scratch and a compact adjacency counts the
// same.
TEST_F(ReachTest, AListReachesTheUnionOfItsSourcesReach) {
  // The fixed seed makes a failing case come back on the next run with the same standard library;
  // how the distribution maps the engine's numbers is left to the library.
  std::mt19937 rng(41);
  for (const RandomGraphShape& shape : random_graph_shapes(30, 50, 43)) {
    // Weights are multiples of a quarter, from 0 to 1.5, so their sums are exact in any order of
    // addition. Nodes 0, 7, 14 and so on weigh nothing.
    testhost::GraphHandle graph = weighted_random_graph(&settings, shape, [](int32_t v) { return 0.25 * (v % 7); });
    ASSERT_NE(graph, nullptr);
    // The adjacency depends on the graph and not on the options, so one build serves the hop
    // limits and option values tried below.
    CompactAdjacency adjacency;
    ASSERT_EQ(adjacency.build(graph.get(), settings.pool, CompactAdjacencyRequest{}), kStatusOk);
    std::uniform_int_distribution<int32_t> node(0, shape.nodes - 1);
    for (int32_t hops : {1, 2, 3, 6}) {
      for (int32_t sources_count : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "type " << shape.type << ", parallel " << shape.parallel << ", hops "
                                        << hops << ", option 183 " << sources_count);
        std::vector<int32_t> sources(6);
        for (int32_t& s : sources) s = node(rng);
        // The first source is repeated at the end, so the list has 7 positions but at most 6
        // distinct nodes.
        sources.push_back(sources[0]);
        std::set<int32_t> expected;
        for (int32_t s : sources)
          for (int32_t v : reach_of(graph.get(), s, hops)) expected.insert(v);
        const std::set<int32_t> listed(sources.begin(), sources.end());
        if (sources_count == 0)
          for (int32_t s : listed) expected.erase(s);
        double weight = 0.0;
        for (int32_t v : expected) weight += 0.25 * (v % 7);

        set(180, hops);
        set(183, sources_count);
        GraphReachWork* work = make_work(shape.nodes);
        const auto k = static_cast<int32_t>(sources.size());
        ASSERT_EQ(GraphReach_CompGroup(graph.get(), k, sources.data(), 1, 0, options, work), kStatusOk);
        ASSERT_EQ(work->entry_count, k);
        // The list is searched once and gets one entry per position; the first entry is compared
        // with the union.
        const GraphReachEntry& e = work->entries[0];
        EXPECT_EQ(e.reached, static_cast<int32_t>(expected.size()));
        // Sources left out are neither reached nor unreached, so the distinct ones are subtracted.
        // With 20 nodes, 9 reached and 6 distinct sources, 5 are unreached.
        EXPECT_EQ(e.unreached, shape.nodes - e.reached - (sources_count == 0 ? static_cast<int32_t>(listed.size()) : 0));
        EXPECT_DOUBLE_EQ(e.reached_weight, weight);
        for (int32_t v = 0; v < shape.nodes; ++v) EXPECT_EQ(work->reached_flags[v], expected.count(v)) << v;

        ReachListScratch scratch;
        ASSERT_EQ(ReachListScratch_Init(&scratch, settings.pool, shape.nodes), kStatusOk);
        GraphReachWork* private_work = make_work(shape.nodes);
        ASSERT_EQ(GraphReach_CompGroupWith(graph.get(), k, sources.data(), 1, 0, options, private_work, &scratch,
                                           &adjacency),
                  kStatusOk);
        EXPECT_EQ(entries_of(private_work), entries_of(work));
        // The strings compared above do not show weights, so the weight needs a check of its own.
        EXPECT_EQ(private_work->entries[0].reached_weight, e.reached_weight);
        // With a scratch the flags of the record are all back at 0 after the run, whereas the
        // plain call above leaves the reached nodes marked.
        for (int32_t v = 0; v < shape.nodes; ++v) EXPECT_EQ(private_work->reached_flags[v], 0) << v;
        ReachListScratch_Free(&scratch);
      }
    }
  }
}

// A run that clears the flags first counts only the nodes its search lists;
// one that does not walks every node, flags the host left set included.
// Both count and weigh what a walk over every node in index order gives:
// weights whose sums depend on their order must come out bit for bit, on
// every graph type, with self-links and parallel links, within each hop
// limit and with the sources in or out.
TEST_F(ReachTest, CountingWhatTheSearchListedGivesWhatAWalkOverEveryNodeGives) {
  std::mt19937 rng(53);
  // Values such as 0.1 + 1/3 are rounded, so adding them in another order can change the last
  // bits. That is what makes a wrong order of summation show.
  auto weight = [](int32_t v) { return 0.1 + 1.0 / (v + 3); };
  for (const RandomGraphShape& shape : random_graph_shapes(40, 45, 59)) {
    testhost::GraphHandle graph = weighted_random_graph(&settings, shape, weight);
    ASSERT_NE(graph, nullptr);
    int32_t status = -1;
    std::uniform_int_distribution<int32_t> node(0, shape.nodes - 1);
    for (int32_t hops : {1, 2, 3}) {
      for (int32_t clear_while_counting : {0, 1}) {
        for (int32_t sources_count : {0, 1}) {
          SCOPED_TRACE(testing::Message() << "type " << shape.type << ", parallel " << shape.parallel << ", hops "
                                          << hops << ", option 181 " << clear_while_counting << ", option 183 "
                                          << sources_count);
          const std::vector<int32_t> sources = {node(rng), node(rng), node(rng)};
          // One flagged node is drawn at random and the other is a source, so a source that was
          // flagged beforehand is covered too.
          const std::vector<int32_t> left = {node(rng), sources[1]};  // flags the host left set
          std::set<int32_t> expected;
          for (int32_t s : sources)
            for (int32_t v : reach_of(graph.get(), s, hops)) expected.insert(v);
          // The host's flags join the expected set before the sources are erased. The other order
          // would put back the flagged source and count it although option 183 is 0.
          if (clear_while_counting != 0) expected.insert(left.begin(), left.end());
          const std::set<int32_t> listed(sources.begin(), sources.end());
          if (sources_count == 0)
            for (int32_t s : listed) expected.erase(s);
          // std::set iterates in ascending order, so this sum is added in node index order. An
          // unordered container would break the exact comparison below.
          double reached_weight = 0.0;
          for (int32_t v : expected) reached_weight += weight(v);

          set(180, hops);
          set(181, clear_while_counting);
          set(183, sources_count);
          GraphReachWork* work = make_work(shape.nodes);
          for (int32_t v : left) work->reached_flags[v] = 1;
          GraphReach_Comp(graph.get(), 3, sources.data(), 1, options, work, &status);
          ASSERT_EQ(status, kStatusOk);
          ASSERT_EQ(work->entry_count, 3);
          EXPECT_EQ(work->entries[0].reached, static_cast<int32_t>(expected.size()));
          EXPECT_EQ(work->entries[0].reached_weight, reached_weight);
          // When flags are cleared first they stay set for the reached nodes; when they are
          // cleared during the count, none may remain, the host's included.
          for (int32_t v = 0; v < shape.nodes; ++v)
            EXPECT_EQ(work->reached_flags[v], clear_while_counting == 0 ? expected.count(v) : 0u) << v;
        }
      }
    }
  }
  set(181, 0);
  set(183, 1);
}

// A level whose entries come to half the graph's links or more is read in
// one pass over the links, a smaller one node by node. Every list of one or
// two nodes, on every graph type, with a self-link and parallel links, finds
// on either side of that line what a search of its own finds.
TEST_F(ReachTest, LevelsReadByLinksOrByNodesReachTheSameNodes) {
  const Links links = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {4, 5}, {5, 5}, {5, 6}, {6, 7}, {6, 7}, {8, 9}, {9, 0}};
  for (int32_t type : {kGraphUndirected, kGraphDirected, kGraphDirectedBoth}) {
    std::vector<testhost::BuildCode> codes = reach_codes(type, false, true);
    codes.push_back({kBuildParallelLinks, 1});
    auto graph = build(10, links, codes);
    // The dividing line is taken from the link count, so the self-link and the second 6 - 7 link
    // must have been kept. With 11 links, a level of 6 or more entries falls on the side of links.
    ASSERT_EQ(Graph_LinkCount(graph.get()), 11);
    bool by_links = false;
    bool by_nodes = false;
    for (int32_t a = 0; a < 10; ++a) {
      for (int32_t b = a; b < 10; ++b) {
        const std::vector<int32_t> sources = a == b ? std::vector<int32_t>{a} : std::vector<int32_t>{a, b};
        int64_t entries = 0;
        // This is the size of the first level. On the undirected graph node 0 alone lists 5 links,
        // and 2 * 5 = 10 is below 11; together with node 6, which lists 3, it is 2 * 8 = 16.
        for (int32_t s : std::set<int32_t>(sources.begin(), sources.end()))
          entries += GraphNode_LinkCount(Graph_GetNode(graph.get(), s));
        (2 * entries >= Graph_LinkCount(graph.get()) ? by_links : by_nodes) = true;
        for (int32_t hops : {1, 2, 3}) {
          SCOPED_TRACE(testing::Message() << "type " << type << ", sources " << a << " " << b << ", hops " << hops);
          std::set<int32_t> expected;
          for (int32_t s : sources)
            for (int32_t v : reach_of(graph.get(), s, hops)) expected.insert(v);
          set(180, hops);
          GraphReachWork* work = make_work(10);
          int32_t status = -1;
          GraphReach_Comp(graph.get(), static_cast<int32_t>(sources.size()), sources.data(), 1, options, work, &status);
          ASSERT_EQ(status, kStatusOk);
          EXPECT_EQ(work->entries[0].reached, static_cast<int32_t>(expected.size()));
          for (int32_t v = 0; v < 10; ++v) EXPECT_EQ(work->reached_flags[v], expected.count(v)) << v;
        }
      }
    }
    // A change to the links above could leave one way of reading without a case while the
    // comparisons still pass, so the test insists that both came up.
    EXPECT_TRUE(by_links && by_nodes) << "type " << type << ": both ways of reading a level";
  }
}

TEST_F(ReachTest, KarateClubAgreesWithNetworkx) {
  std::string error;
  testhost::EdgeList edges;
  ASSERT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &edges, &error)) << error;
  int32_t status = -1;
  testhost::GraphHandle graph(testhost::build_graph(&settings, edges, reach_codes(0), &status));
  ASSERT_EQ(status, kStatusOk);
  // The reference count includes the source, and the run counts it too, so the unreached rest is
  // 34 minus that count with nothing else subtracted.
  for (const KarateReach& r : kKarateReach) {
    set(180, r.hops);
    GraphReachWork* work = make_work(34);
    GraphReach_Comp(graph.get(), 1, &r.source, 1, options, work, &status);
    ASSERT_EQ(status, kStatusOk);
    EXPECT_EQ(work->entries[0].reached, r.whole) << "source " << r.source << " hops " << r.hops;
    EXPECT_EQ(work->entries[0].unreached, 34 - r.whole);
  }
}

TEST_F(ReachTest, EntrySlotsRefuseWhatIsNotAReachInstance) {
  auto graph = build(2, {{0, 1}}, reach_codes(0));
  GraphReachWork* work = make_work(2);
  const int32_t sources[] = {0};
  // The instance has valid options, so its kind is the one thing wrong with it; the instance
  // accepted at the end has kind 2.
  GraphExtInstance wrong_kind{};
  wrong_kind.kind = 3;
  wrong_kind.options = options;
  for (GraphExtInstance* instance : {static_cast<GraphExtInstance*>(nullptr), &wrong_kind}) {
    // Here the status starts at 0, since a failure is expected and the entry has to write it.
    int32_t status = 0;
    EXPECT_EQ(GraphInst_RunReach(instance, graph.get(), 1, sources, 1, work, &status), 0);
    EXPECT_EQ(status, kStatusBadArgument);
    EXPECT_EQ(GraphInst_RunReachGroup(instance, graph.get(), 1, sources, 1, 4, work), kStatusBadArgument);
    EXPECT_EQ(GraphInst_RunReachByGroup(instance, nullptr, nullptr, nullptr, 1, sources, 1, work), kStatusBadArgument);
    EXPECT_EQ(
        GraphInst_RunReachByGroupThreaded(instance, nullptr, nullptr, nullptr, 1, sources, sources, work, nullptr),
        kStatusBadArgument);
  }
  // A new record has status -1 and a finished run sets it to 0 or a refusal, so -1 shows that the
  // refusal came before the record was written to.
  EXPECT_EQ(work->status, -1) << "a refused entry does not touch the record";
  GraphExtInstance reach{};
  reach.kind = 2;
  reach.options = options;
  EXPECT_EQ(GraphInst_RunReachGroup(&reach, graph.get(), 1, sources, 1, 4, work), kStatusOk);
  ASSERT_EQ(work->entry_count, 1);
  // The group number is passed through to the entry as given; the plain run without a group writes
  // 0 there.
  EXPECT_EQ(work->entries[0].group, 4);
  EXPECT_EQ(work->entries[0].reached, 2);
}

}  // namespace
