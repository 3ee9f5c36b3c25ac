// Biconnected components and articulation points: the link numbering on
// small graphs with self-links and parallel links, refusals, messages at
// each print level, agreement with networkx on random graphs and the karate
// club, large graphs without recursion, bad serials and allocation failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/containers/attr_offset.h"
#include "brontelk/src/components/biconcomp.h"
#include "brontelk/src/components/con_comp_options.h"
#include "core/containers/list.h"
#include "core/settings/options_free.h"
#include "testhost/interrupt_switch.h"
#include "tests/reference/components_expected.h"
#include "tests/support/components_fixture.h"

namespace {

// Each test builds a graph, passes it through run() to GraphBiConComp_CalcComp and checks the
// result's per-link component numbers and per-node articulation flags, together with the messages
// the handler collected. Results go through keep(), so tests that use run() do not free them. The
// allocation sweep calls the search directly and frees its own results. Where a test compares live
// block counts, the options block has to exist before the baseline is read, because run() asks for
// it when given none.
class BiConCompTest : public SearchRecordsTest<GraphBiConCompOptions, GraphBiConCompResult,
                                                GraphBiConComp_CreateOptions, GraphBiConComp_FreeResult> {
 protected:
  GraphBiConCompOptions* options(int32_t print_level = 0, int32_t quiet = 0) {
    return kept_options(print_level, quiet);
  }

  GraphBiConCompResult* run(Graph* graph, int32_t* status, GraphBiConCompOptions* opts = nullptr) {
    return keep(GraphBiConComp_CalcComp(graph, opts != nullptr ? opts : options(), status));
  }

  // Entry k belongs to the link with serial k, not to the k-th link visited; -1 marks a link in no
  // component.
  static std::vector<int32_t> link_components(const GraphBiConCompResult* r) {
    return std::vector<int32_t>(r->component, r->component + r->link_count);
  }
  // Turns the per-node flags into an ascending list of node indexes, so expectations can be
  // written as {0, 3} instead of a flag for each node.
  static std::vector<int32_t> articulation_points(const GraphBiConCompResult* r) {
    std::vector<int32_t> points;
    for (int32_t v = 0; v < r->node_count; ++v) {
      if (r->articulation[v] != 0) points.push_back(v);
    }
    return points;
  }
};

TEST_F(BiConCompTest, OptionsDefaults) {
  GraphBiConCompOptions* created = expect_common_defaults();
  ASSERT_NE(created, nullptr);
  // The first options block is released before creation is tried again under failing allocation.
  EXPECT_EQ(Options_Free(created), 0);
  expect_creation_fails_without_memory();
}

struct BiCase {
  const char* name;
  int32_t n;
  std::vector<std::pair<int32_t, int32_t>> links;  // link k has serial k
  int32_t count;
  std::vector<int32_t> component;  // by serial
  std::vector<int32_t> points;
  // In these cases the code ending in 221 goes with one component and no articulation point, 222
  // with several components and one point, and 223 with two points or with no component at all.
  uint32_t message;
};

TEST_F(BiConCompTest, SmallGraphs) {
  // Numbers follow completion and keep counting across trees. In "two stars joined" the search
  // from 0 finishes 0-1 as 0 and 0-2 as 1, goes down to 3, finishes 3-4 as 2 and 3-5 as 3, and
  // closes 0-3 last as 4; by serial that reads {0, 1, 4, 2, 3}. In "two trees" the link 3-4 gets 2
  // after the first tree has used 0 and 1.
  const std::vector<BiCase> cases = {
      // Completion order: the deeper link first.
      {"path", 3, {{0, 1}, {1, 2}}, 2, {1, 0}, {1}, 0x82fff222u},
      {"triangle", 3, {{0, 1}, {1, 2}, {2, 0}}, 1, {0, 0, 0}, {}, 0x82fff221u},
      {"star", 4, {{0, 1}, {0, 2}, {0, 3}}, 3, {0, 1, 2}, {0}, 0x82fff222u},
      {"two stars joined", 6, {{0, 1}, {0, 2}, {0, 3}, {3, 4}, {3, 5}}, 5, {0, 1, 4, 2, 3}, {0, 3}, 0x82fff223u},
      {"root with one child", 2, {{0, 1}}, 1, {0}, {}, 0x82fff221u},
      {"root with one child, then a triangle", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 1}}, 2, {1, 0, 0, 0}, {1},
       0x82fff222u},
      {"two triangles at one node", 5, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 2}}, 2, {1, 1, 1, 0, 0, 0}, {2},
       0x82fff222u},
      {"isolated node", 3, {{0, 1}}, 1, {0}, {}, 0x82fff221u},
      {"no links", 2, {}, 0, {}, {}, 0x82fff223u},
      {"two trees", 5, {{0, 1}, {1, 2}, {3, 4}}, 3, {1, 0, 2}, {1}, 0x82fff222u},
      // A self-link at a root is taken for the link to its parent.
      {"self-link at the root", 2, {{0, 0}, {0, 1}}, 1, {-1, 0}, {}, 0x82fff221u},
      {"self-link below the root", 2, {{0, 1}, {1, 1}}, 1, {0, 0}, {}, 0x82fff221u},
      // Scanned from 1 while 1 is unmarked: ignored as the link to the parent.
      {"parallel link before its node is marked", 2, {{0, 1}, {0, 1}}, 1, {-1, 0}, {}, 0x82fff221u},
      // 2 is marked by child 1 before it scans its links to 3: both join the tree link.
      {"parallel link after its node is marked", 4, {{0, 3}, {3, 2}, {2, 1}, {3, 2}}, 3, {2, 1, 0, 1}, {2, 3},
       0x82fff223u},
      {"doubled links on a path", 4, {{0, 1}, {0, 1}, {1, 2}, {1, 2}}, 2, {-1, 1, -1, 0}, {1}, 0x82fff222u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    handler.clear();
    auto graph = build(c.n, c.links, component_codes(0));
    // Self-links and parallel links must survive the build. A dropped one would shift or shorten
    // the serials that the expected column is indexed by.
    ASSERT_EQ(Graph_LinkCount(graph.get()), static_cast<int64_t>(c.links.size()));
    int32_t status = -1;
    // Print level 1 with quiet set still emits the count line checked below, without the heading
    // and separator.
    GraphBiConCompResult* r = run(graph.get(), &status, options(1, 1));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(status, kStatusOk);
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->node_count, c.n);
    EXPECT_EQ(r->component_count, c.count);
    EXPECT_EQ(link_components(r), c.component);
    EXPECT_EQ(articulation_points(r), c.points);
    EXPECT_EQ(r->articulation_count, static_cast<int32_t>(c.points.size()));
    const auto line = handler.reports_with(c.message);
    ASSERT_EQ(line.size(), 1u);
    // Both counts are widened to int64_t, the integer type in which the message carries them.
    EXPECT_EQ(line[0].arguments, (std::vector<testhost::MessageArgument>{static_cast<int64_t>(c.count),
                                                                          static_cast<int64_t>(c.points.size())}));
  }
}

TEST_F(BiConCompTest, RefusalsAndFailures) {
  // Directed graphs: status -3, call status 0, the result returned with every link in no component.
  for (int32_t type : {1, 2}) {
    handler.clear();
    auto graph = build(3, {{0, 1}, {1, 2}}, component_codes(type));
    // The preset -1 differs from each status expected here, so a call that never writes its status
    // is noticed.
    int32_t status = -1;
    GraphBiConCompResult* r = run(graph.get(), &status);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(status, kStatusOk);
    EXPECT_EQ(r->status, -3);
    // A refusal still hands back arrays in their initial state: -1 for each link and 0 for each
    // node. A caller may read them without looking at the result's status first.
    EXPECT_EQ(std::vector<int32_t>(r->component, r->component + r->link_count), (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(std::vector<int32_t>(r->articulation, r->articulation + 3), (std::vector<int32_t>{0, 0, 0}));
    const auto refused = handler.reports_with(0x82fff0d7u);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].level, 4);
    EXPECT_EQ(refused[0].arguments[0], testhost::MessageArgument(std::u16string(u"biconnected components")));
  }

  // The baseline is read before the graph is built, and the graph is released before the
  // comparison. What remains would be blocks left by the failed run.
  const int64_t live = host.live_blocks();
  // Only the graph type is requested, so the preparation that component_codes() asks for is
  // absent. Unlike the directed refusal above, this yields no result, and the call status is the
  // message code itself, negative once cast to int32_t.
  auto bare = build(3, {{0, 1}}, {{kBuildGraphType, 0}});
  handler.clear();
  int32_t status = -1;
  EXPECT_EQ(run(bare.get(), &status), nullptr);
  EXPECT_EQ(status, static_cast<int32_t>(0x82fff0ccu));
  const auto init = handler.reports_with(0x82fff0ccu);
  ASSERT_EQ(init.size(), 1u);
  // The first argument names the preparation step that is needed, the second the operation that
  // needed it.
  EXPECT_EQ(init[0].arguments, (std::vector<testhost::MessageArgument>{std::u16string(u"GraphBiConComp_Init"),
                                                                        std::u16string(u"GraphBiConComp_CalcComp")}));
  bare.reset();
  EXPECT_EQ(host.live_blocks(), live) << "a failed run leaves its result in the pool";

  // A null graph ends with a plain bad-argument status, and freeing a null result returns 0, so
  // callers can free whatever a failed run returned.
  EXPECT_EQ(GraphBiConComp_CalcComp(nullptr, options(), &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(GraphBiConComp_FreeResult(nullptr), 0);
}

// A host's serials index the per-link array: one outside 0 to m - 1 refuses the run.
TEST_F(BiConCompTest, SerialOutsideTheLinksIsRefused) {
  // Creates the kept options now, so that the call inside run() adds nothing to the live block
  // count taken below.
  options();
  // With three links the valid serials are 0 to 2. The value 3 is one past the end and -1 lies
  // below it, while 1 << 40 has 32 zero low bits: cut to 32 bits it would read as 0 and pass a
  // range check, so the test has to be made on the full 64-bit value.
  for (int64_t serial : {int64_t{3}, int64_t{-1}, int64_t{1} << 40}) {
    auto graph = build(3, {{0, 1}, {1, 2}, {2, 0}}, component_codes(0));
    const int64_t offset = AttrLayout_SlotOffset(graph->link_layout, kLinkAttrSerial, sizeof(int64_t));
    ASSERT_NE(offset, kNoAttrOffset);
    // The serial is overwritten in the link's attribute row after the build, which imitates a host
    // that numbers its links itself.
    const GraphLink* last = static_cast<const GraphLink*>(List_Data(graph->links->last));
    Attr_Write<int64_t>(last->row, offset, serial);
    const int64_t live = host.live_blocks();
    int32_t status = -1;
    EXPECT_EQ(run(graph.get(), &status), nullptr);
    EXPECT_EQ(status, kStatusBadArgument);
    EXPECT_EQ(host.live_blocks(), live);
  }
}

TEST_F(BiConCompTest, MessagesAtEachPrintLevel) {
  // The lists are compared whole, so order and repeats count as well as presence. Quiet removes
  // the heading 0x82fff226 and the separators but keeps the method, memory, count and time lines.
  const std::vector<MessageCase> cases = reporting_cases({
      {1, 0, {0x82fff226u, 0x82fff222u, 0x82fff227u, kSep}},
      {1, 1, {0x82fff222u, 0x82fff227u}},
      {2, 0, {0x82fff226u, kSep, 0x82fff224u, 0x82fff228u, 0x82fff222u, 0x82fff227u, kSep, kSep}},
      // Here quiet also takes the separator before the method line.
      {2, 1, {0x82fff224u, 0x82fff228u, 0x82fff222u, 0x82fff227u}},
  });
  // A path of three nodes has one articulation point, which is why the count line is 0x82fff222
  // throughout. The same graph serves each run, so a run must leave it fit for the next one.
  auto graph = build(3, {{0, 1}, {1, 2}}, component_codes(0));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "print level " << c.print_level << ", quiet " << c.quiet);
    handler.clear();
    int32_t status = -1;
    GraphBiConCompResult* r = run(graph.get(), &status, options(c.print_level, c.quiet));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(message_codes(), c.codes);
    EXPECT_GE(r->real_seconds, 0.0);
  }
  handler.clear();
  int32_t status = -1;
  run(graph.get(), &status, options(2, 1));
  const auto method = handler.reports_with(0x82fff224u);
  ASSERT_EQ(method.size(), 1u);
  EXPECT_EQ(method[0].arguments, (std::vector<testhost::MessageArgument>{std::u16string(u"biconnected"),
                                                                          std::u16string(u"depth-first search")}));
  const auto time = handler.reports_with(0x82fff227u);
  ASSERT_EQ(time.size(), 1u);
  EXPECT_EQ(time[0].arguments[0], testhost::MessageArgument(std::u16string(u"biconnected")));
}

TEST_F(BiConCompTest, FailedUsageQueryFailsTheRun) {
  auto graph = build(3, {{0, 1}, {1, 2}}, component_codes(0));
  GraphBiConCompOptions* opts = options(2, 0);
  const int64_t live = host.live_blocks();
  int32_t status = -1;
  // Print level 2 includes the memory line, which needs the usage query. When the query fails the
  // finished components are given up too: the result is null and its blocks are returned to the
  // pool.
  GraphBiConCompResult* r = with_failing_usage([&] { return run(graph.get(), &status, opts); });
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(status, kUsageFailure);
  EXPECT_EQ(host.live_blocks(), live);
}

TEST_F(BiConCompTest, AgreesWithNetworkxOnRandomGraphs) {
  for (size_t g = 0; g < kUndirectedComponentsReference.size(); ++g) {
    const auto& ref = kUndirectedComponentsReference[g];
    SCOPED_TRACE(testing::Message() << "graph " << g);
    auto graph = build(ref.nodes, ref.links, component_codes(0));
    int32_t status = -1;
    GraphBiConCompResult* r = run(graph.get(), &status);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->component_count, ref.bicomponents);
    EXPECT_EQ(articulation_points(r), ref.articulation_points);
    // Component numbers depend on the order of completion, which networkx need not share, so the
    // links are compared as groups in canonical form. The count and the articulation points do not
    // depend on numbering and are compared directly.
    EXPECT_EQ(canonical(link_components(r)), ref.link_group);
  }
}

TEST_F(BiConCompTest, KarateClub) {
  auto graph = karate_club();
  ASSERT_NE(graph, nullptr);
  int32_t status = -1;
  GraphBiConCompResult* r = run(graph.get(), &status);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->component_count, kKarateBicomponents);
  EXPECT_EQ(articulation_points(r), kKarateArticulationPoints);
  // No link may keep the initial -1 on this graph.
  EXPECT_TRUE(std::none_of(r->component, r->component + r->link_count, [](int32_t c) { return c < 0; }));
}

TEST_F(BiConCompTest, LargeGraphsWithoutRecursion) {
  constexpr int32_t kPathNodes = 1000000;
  auto line = build(kPathNodes, path_links(kPathNodes), component_codes(0));
  int32_t status = -1;
  GraphBiConCompResult* r = run(line.get(), &status);
  ASSERT_NE(r, nullptr);
  // Each link of a path is a component of its own, 999999 in all, and each node except the two
  // ends is an articulation point, 999998. The search goes a million nodes deep here, where a call
  // per node would risk exhausting the stack.
  EXPECT_EQ(r->component_count, kPathNodes - 1);
  EXPECT_EQ(r->articulation_count, kPathNodes - 2);
  // The deepest link completes first.
  EXPECT_EQ(r->component[kPathNodes - 2], 0);

  constexpr int32_t kNodes = 400000;
  auto graph = build(kNodes, random_links(kNodes, 1000000, 11), component_codes(0));
  r = run(graph.get(), &status);
  ASSERT_NE(r, nullptr);
  EXPECT_GT(r->component_count, 1);
  EXPECT_GT(r->articulation_count, 0);
  // Parallel links may stay outside any component; every other link is in one.
  int64_t outside = std::count(r->component, r->component + r->link_count, -1);
  // With evenly drawn ends, a million links over 400000 nodes repeat a pair about m²/n² = 6 times,
  // so 100 is a loose bound that still catches a search that misses links in bulk.
  EXPECT_LT(outside, 100);
}

// The search polls the interrupt check as it goes on a large graph; an
// answer ends it with 7 and nothing left behind.
TEST_F(BiConCompTest, LargeSearchAnswersTheInterruptCheck) {
  constexpr int32_t kPathNodes = 150000;
  auto line = build(kPathNodes, path_links(kPathNodes), component_codes(0));
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  // The first poll already answers "stop". The path must be long enough to reach that poll, and
  // the count of 1 below shows that the search does not ask again after the answer.
  interrupt.stop_after(0);
  options();
  const int64_t live = host.live_blocks();
  int32_t status = -1;
  EXPECT_EQ(run(line.get(), &status), nullptr);
  EXPECT_EQ(status, kStatusInterrupted);
  EXPECT_EQ(interrupt.polls(), 1);
  EXPECT_EQ(host.live_blocks(), live);
  // The same graph is searched again to the end, so an interrupted run must not leave marks in it
  // that disturb the next one.
  interrupt.never();
  EXPECT_NE(run(line.get(), &status), nullptr);
  EXPECT_EQ(status, kStatusOk);
  // The switch is a local of this test, so the settings must not keep pointing to it.
  settings.interrupt_check = nullptr;
}

TEST_F(BiConCompTest, AllocationFailuresLeaveNothing) {
  use_timer();
  auto graph = build(6, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 5}}, component_codes(0));
  GraphBiConCompOptions* opts = options(2, 0);
  // The search is called directly instead of through run(), since each attempt has to free its own
  // result for the sweep to see what was left. The triangle and the links 2-3, 3-4 and 4-5 give
  // four components; nodes 2, 3 and 4 separate them.
  const int64_t failures = sweep_allocation_failures([&] {
    int32_t status = -1;
    GraphBiConCompResult* result = GraphBiConComp_CalcComp(graph.get(), opts, &status);
    if (status != kStatusOk) {
      EXPECT_EQ(result, nullptr);
    } else {
      EXPECT_EQ(result->component_count, 4);
      EXPECT_EQ(result->articulation_count, 3);
    }
    GraphBiConComp_FreeResult(result);
    return status;
  });
  // Guards against a sweep that passes because hardly any allocation was made to fail.
  EXPECT_GT(failures, 5);
}

}  // namespace
