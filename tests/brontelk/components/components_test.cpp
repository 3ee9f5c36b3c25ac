// Connected and strongly connected components: numbering by each method,
// refusals and their statuses, the messages at each print level, agreement
// with networkx on random graphs and the karate club, large graphs without
// recursion, and allocation failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/containers/attr_offset.h"
#include "brontelk/src/components/con_comp.h"
#include "brontelk/src/components/con_comp_options.h"
#include "brontelk/src/components/con_comp_union_find.h"
#include "core/link_table/link_table.h"
#include "core/settings/options_free.h"
#include "testhost/interrupt_switch.h"
#include "tests/reference/components_expected.h"
#include "tests/support/components_fixture.h"

namespace {

// Keeps the result and the call status side by side, because this search can return a result
// together with a failing status. The -1 shows up if the call never writes a status.
struct CompRun {
  GraphConCompResult* result = nullptr;
  int32_t status = -1;
};

// Runs GraphConComp_Comp over either a graph or a link table and checks the component number of
// each node. options() picks the method, 0 for depth-first search and 1 for union-find, while the
// graph type decides between connected, strongly connected and weakly connected components. run()
// passes the result through keep() and returns it with the call status, so tests can check the two
// separately. Tests of large inputs, interrupts and failed allocations put the same searches under
// stress.
class ConCompTest : public SearchRecordsTest<GraphConCompOptions, GraphConCompResult, GraphConComp_CreateOptions,
                                              GraphConComp_FreeResult> {
 protected:
  GraphConCompOptions* options(int32_t method, int32_t print_level = 0, int32_t quiet = 0) {
    GraphConCompOptions* kept = kept_options(print_level, quiet);
    // The method is assigned on each call, so a choice made for an earlier run does not carry over
    // to the next.
    kept->method = method;
    return kept;
  }

  CompRun run(Graph* graph, const GraphLinkTable* table, GraphConCompOptions* opts) {
    CompRun r;
    r.result = keep(GraphConComp_Comp(graph, table, opts, &r.status));
    return r;
  }

  static std::vector<int32_t> components(const GraphConCompResult* result) {
    return std::vector<int32_t>(result->component, result->component + result->node_count);
  }

  // A host-made table over caller-owned columns.
  static GraphLinkTable table_of(int32_t n, int32_t type, std::vector<int32_t>& from, std::vector<int32_t>& to) {
    // Fields not set below stay zero. The table borrows the vectors' storage: they must outlive it
    // and must not grow afterwards. The link count comes from the first column alone, so both
    // columns need the same length.
    GraphLinkTable table{};
    table.node_count = n;
    table.graph_type = type;
    table.link_count = static_cast<int64_t>(from.size());
    table.from = from.data();
    table.to = to.data();
    return table;
  }
};

TEST_F(ConCompTest, OptionsDefaults) {
  GraphConCompOptions* created = expect_common_defaults();
  ASSERT_NE(created, nullptr);
  // Depth-first search is the default method.
  EXPECT_EQ(created->method, 0);
  EXPECT_EQ(Options_Free(created), 0);
  // Without settings there is nothing to create the options from; the call returns null and
  // reports the bad argument through the status.
  int32_t status = -1;
  EXPECT_EQ(GraphConComp_CreateOptions(nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  expect_creation_fails_without_memory();
}

// One graph with its expected numbering. The entry component[v] belongs to node v, unlike the
// biconnected search, which numbers links.
struct NumberingCase {
  const char* name;
  int32_t type;
  int32_t method;
  int32_t n;
  std::vector<std::pair<int32_t, int32_t>> links;
  int32_t count;
  std::vector<int32_t> component;
};

TEST_F(ConCompTest, NumberingByMethodAndType) {
  // Undirected components are numbered by their lowest node under both methods, while strongly
  // connected ones are numbered as they complete. For the single directed link 0 to 1 among three
  // nodes, node 1 completes first and gets 0, node 0 gets 1 and the isolated node 2 gets 2, hence
  // {1, 0, 2}.
  const std::vector<NumberingCase> cases = {
      {"two pairs, depth-first", 0, 0, 4, {{0, 1}, {2, 3}}, 2, {0, 0, 1, 1}},
      {"two pairs, union-find", 0, 1, 4, {{0, 1}, {2, 3}}, 2, {0, 0, 1, 1}},
      // Numbered by lowest node, whatever order the links come in.
      {"pairs listed high first, depth-first", 0, 0, 4, {{3, 2}, {1, 0}}, 2, {0, 0, 1, 1}},
      {"pairs listed high first, union-find", 0, 1, 4, {{3, 2}, {1, 0}}, 2, {0, 0, 1, 1}},
      {"isolated nodes, depth-first", 0, 0, 5, {{1, 3}}, 4, {0, 1, 2, 1, 3}},
      {"isolated nodes, union-find", 0, 1, 5, {{1, 3}}, 4, {0, 1, 2, 1, 3}},
      {"no links, union-find", 0, 1, 3, {}, 3, {0, 1, 2}},
      {"chain joined last, union-find", 0, 1, 6, {{4, 5}, {2, 3}, {0, 1}, {1, 2}, {3, 4}}, 1, {0, 0, 0, 0, 0, 0}},
      // {3} completes first.
      {"cycle and tail, strongly", 1, 0, 4, {{0, 1}, {1, 2}, {2, 0}, {2, 3}}, 2, {1, 1, 1, 0}},
      {"isolated nodes, strongly", 1, 0, 3, {{0, 1}}, 3, {1, 0, 2}},
      {"two cycles one way, strongly", 1, 0, 4, {{0, 1}, {1, 0}, {1, 2}, {2, 3}, {3, 2}}, 2, {1, 1, 0, 0}},
      // Type 2 follows in-links too: the weakly connected components.
      {"cycle and tail, type 2", 2, 0, 4, {{0, 1}, {1, 2}, {2, 0}, {2, 3}}, 1, {0, 0, 0, 0}},
      {"path against its links, type 2", 2, 0, 4, {{1, 0}, {2, 1}}, 2, {0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = build(c.n, c.links, component_codes(c.type));
    // No table is passed, so union-find also has to read its links from the graph here.
    const CompRun r = run(graph.get(), nullptr, options(c.method));
    ASSERT_NE(r.result, nullptr);
    EXPECT_EQ(r.status, kStatusOk);
    EXPECT_EQ(r.result->status, 0);
    EXPECT_EQ(r.result->node_count, c.n);
    EXPECT_EQ(r.result->component_count, c.count);
    EXPECT_EQ(components(r.result), c.component);
  }
}

TEST_F(ConCompTest, UnionFindOnLinkTable) {
  std::vector<int32_t> from = {4, 0, 2};
  std::vector<int32_t> to = {1, 3, 1};
  // The links 4-1, 0-3 and 2-1 form {0, 3}, {1, 2, 4} and {5}. Numbered by lowest node these are
  // 0, 1 and 2, which spread over the nodes gives {0, 1, 1, 0, 1, 2}.
  const GraphLinkTable table = table_of(6, 0, from, to);
  const CompRun r = run(nullptr, &table, options(1));
  ASSERT_NE(r.result, nullptr);
  EXPECT_EQ(r.status, kStatusOk);
  EXPECT_EQ(r.result->status, 0);
  EXPECT_EQ(r.result->component_count, 3);
  EXPECT_EQ(components(r.result), (std::vector<int32_t>{0, 1, 1, 0, 1, 2}));
}

// Separates the status of the call from the one stored in the result, since the two can disagree:
// a refused method reports success from the call and -3 in the result.
struct FailureCase {
  const char* name;
  int32_t graph_type;  // -1: a link table instead of a graph
  bool init_flags;
  int32_t table_type;
  std::vector<int32_t> from;  // the table's columns
  std::vector<int32_t> to;
  int32_t method;
  int32_t status;
  int32_t result_status;
  std::vector<uint32_t> messages;
};

TEST_F(ConCompTest, FailuresAndTheirStatuses) {
  // Each of these failures still returns a result. Union-find on a directed graph is refused with
  // a message and -3 while the call succeeds; the others fail the call and leave -2 in the result.
  // Bad tables are reported by status alone, with no message.
  const std::vector<FailureCase> cases = {
      {"link table, depth-first", -1, true, 0, {0}, {1}, 0, kStatusBadArgument, -2, {}},
      {"union-find on type 1", 1, true, 0, {}, {}, 1, kStatusOk, -3, {0x82fff21du}},
      {"connected Init missing", 0, false, 0, {}, {}, 0, static_cast<int32_t>(0x82fff0ccu), -2, {0x82fff0ccu}},
      {"strongly connected Init missing", 1, false, 0, {}, {}, 0, static_cast<int32_t>(0x82fff0ccu), -2,
       {0x82fff0ccu}},
      // The table's indexes are checked before any is used.
      {"table from beyond n", -1, true, 0, {0, 3}, {1, 0}, 1, kStatusBadArgument, -2, {}},
      {"table to negative", -1, true, 0, {0, 1}, {1, -1}, 1, kStatusBadArgument, -2, {}},
      // A directed table would need the strongly connected search, which needs a graph.
      {"type 2 table", -1, true, 2, {0}, {1}, 1, kStatusBadArgument, -2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    handler.clear();
    testhost::GraphHandle graph;
    // The case is const, and table_of() needs columns it can point into, so each pass works on its
    // own copies. They live until the end of the pass, after the run has used the table.
    std::vector<int32_t> from = c.from;
    std::vector<int32_t> to = c.to;
    // The table has three nodes, so valid indexes are 0 to 2. The case with 3 is one past the end,
    // and the one with -1 is below the range.
    GraphLinkTable table = table_of(3, c.table_type, from, to);
    if (c.graph_type >= 0) {
      // Without the flags the graph carries its type and nothing else, which is what makes the
      // search report a missing Init step.
      std::vector<testhost::BuildCode> codes = {{kBuildGraphType, c.graph_type}};
      if (c.init_flags) codes = component_codes(c.graph_type);
      graph = build(3, {{0, 1}}, codes);
    }
    // Exactly one input is passed: the table is handed over only when no graph was built.
    const CompRun r = run(graph.get(), graph ? nullptr : &table, options(c.method));
    ASSERT_NE(r.result, nullptr);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.result->status, c.result_status);
    EXPECT_EQ(message_codes(), c.messages);
    for (const auto& report : handler.reports()) EXPECT_EQ(report.level, 4);
  }
  // The Init message names the flag and the operation.
  handler.clear();
  // Type 1 selects the strongly connected search, so the step named is GraphSConComp_Init. The
  // operation named is GraphConComp_CalcComp, although the caller entered through
  // GraphConComp_Comp.
  auto bare = build(2, {{0, 1}}, {{kBuildGraphType, 1}});
  run(bare.get(), nullptr, options(0));
  const auto init = handler.reports_with(0x82fff0ccu);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].arguments[0], testhost::MessageArgument(std::u16string(u"GraphSConComp_Init")));
  EXPECT_EQ(init[0].arguments[1], testhost::MessageArgument(std::u16string(u"GraphConComp_CalcComp")));

  int32_t status = -1;
  // Missing options give no result at all, in contrast to the table above. This graph also lacks
  // its Init step, yet the status is the bad argument: arguments are checked first.
  EXPECT_EQ(GraphConComp_Comp(bare.get(), nullptr, nullptr, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  GraphConCompWork work{};
  // The inner function is called directly with its fourth argument null and has to refuse that
  // itself.
  EXPECT_EQ(GraphConComp_CalcComp(bare.get(), nullptr, options(0), nullptr, &work), kStatusBadArgument);
}

TEST_F(ConCompTest, MessagesAtEachPrintLevel) {
  // The count line sits between the memory and the time lines. Quiet drops the heading and the
  // closing separators; at level 2 it keeps the separator in front of the method line, which the
  // biconnected search drops.
  const std::vector<MessageCase> cases = reporting_cases({
      {1, 0, {0x82fff225u, 0x82fff21fu, 0x82fff227u, kSep}},
      {1, 1, {0x82fff21fu, 0x82fff227u}},
      {2, 0, {0x82fff225u, kSep, 0x82fff224u, 0x82fff228u, 0x82fff21fu, 0x82fff227u, kSep, kSep}},
      // The separator before the method line does not belong to quiet.
      {2, 1, {kSep, 0x82fff224u, 0x82fff228u, 0x82fff21fu, 0x82fff227u}},
  });
  auto graph = build(4, {{0, 1}, {2, 3}}, component_codes(0));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "print level " << c.print_level << ", quiet " << c.quiet);
    handler.clear();
    host.set_fake_clock(10.0, 0.0);
    const CompRun r = run(graph.get(), nullptr, options(0, c.print_level, c.quiet));
    ASSERT_EQ(r.status, kStatusOk);
    EXPECT_EQ(message_codes(), c.codes);
    // Progress lines carry level 2, whereas the refusals in the failure test carry level 4.
    for (const auto& report : handler.reports()) EXPECT_EQ(report.level, 2);
  }

  // Arguments: kinds, methods, the count line and the times.
  handler.clear();
  run(graph.get(), nullptr, options(1, 2, 1));
  const auto method = handler.reports_with(0x82fff224u);
  ASSERT_EQ(method.size(), 1u);
  EXPECT_EQ(method[0].arguments,
            (std::vector<testhost::MessageArgument>{std::u16string(u"connected"), std::u16string(u"union-find")}));
  const auto count = handler.reports_with(0x82fff21fu);
  ASSERT_EQ(count.size(), 1u);
  EXPECT_EQ(count[0].arguments, (std::vector<testhost::MessageArgument>{std::u16string(u"graph"), int64_t{2},
                                                                         std::u16string(u"connected")}));
  const auto time = handler.reports_with(0x82fff227u);
  ASSERT_EQ(time.size(), 1u);
  EXPECT_EQ(time[0].arguments[0], testhost::MessageArgument(std::u16string(u"connected")));
  EXPECT_TRUE(std::holds_alternative<double>(time[0].arguments[1]));
  const auto memory = handler.reports_with(0x82fff228u);
  ASSERT_EQ(memory.size(), 1u);
  EXPECT_GT(std::get<double>(memory[0].arguments[1]), 0.0);

  handler.clear();
  // Links both ways between two nodes make one strongly connected component, which brings out the
  // singular message and the other wording of the kind.
  auto directed = build(2, {{0, 1}, {1, 0}}, component_codes(1));
  run(directed.get(), nullptr, options(0, 2, 1));
  const auto one = handler.reports_with(0x82fff21eu);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].arguments, (std::vector<testhost::MessageArgument>{std::u16string(u"graph"), int64_t{1},
                                                                       std::u16string(u"strongly connected")}));
  const auto directed_method = handler.reports_with(0x82fff224u);
  ASSERT_EQ(directed_method.size(), 1u);
  EXPECT_EQ(directed_method[0].arguments[0], testhost::MessageArgument(std::u16string(u"strongly connected")));

  // No separators at all without a line width.
  handler.clear();
  // Quiet is off in the run that follows, so the missing separators are due to the line size of 0
  // alone. The change stays in the settings, which is why this check comes last.
  GraphExtSettings_SetLineSize(&settings, 0);
  run(graph.get(), nullptr, options(0, 2, 0));
  EXPECT_TRUE(handler.reports_with(kSep).empty());
}

TEST_F(ConCompTest, TimesStoredAtPrintLevelZero) {
  use_timer();
  host.set_fake_cpu_time(0, 0);
  auto graph = build(3, {{0, 1}}, component_codes(0));
  handler.clear();
  host.set_fake_clock(100.0, 0.0);
  // At print level 0 nothing may be reported, yet both times in the result must still be valid,
  // non-negative values.
  const CompRun r = run(graph.get(), nullptr, options(0, 0, 0));
  EXPECT_TRUE(handler.reports().empty());
  EXPECT_GE(r.result->real_seconds, 0.0);
  EXPECT_GE(r.result->cpu_seconds, 0.0);
}

TEST_F(ConCompTest, FailedUsageQueryEndsTheReport) {
  auto graph = build(3, {{0, 1}}, component_codes(0));
  handler.clear();
  // The report stops at the failed query: the memory line and the count line after it never
  // appear. Unlike the biconnected search, this one keeps its result, with {0, 1} and {2} as the
  // two components, and shows the failure in the call status only.
  const CompRun r = with_failing_usage([&] { return run(graph.get(), nullptr, options(0, 2, 0)); });
  EXPECT_EQ(r.status, kUsageFailure);
  // The components were found; only the report failed.
  EXPECT_EQ(r.result->status, 0);
  EXPECT_EQ(r.result->component_count, 2);
  EXPECT_TRUE(handler.reports_with(0x82fff228u).empty());
  EXPECT_TRUE(handler.reports_with(0x82fff21fu).empty());
}

TEST_F(ConCompTest, AgreesWithNetworkxOnRandomGraphs) {
  for (size_t g = 0; g < kUndirectedComponentsReference.size(); ++g) {
    const auto& ref = kUndirectedComponentsReference[g];
    SCOPED_TRACE(testing::Message() << "undirected graph " << g);
    auto graph = build(ref.nodes, ref.links, component_codes(0));
    for (int32_t method : {0, 1}) {
      const CompRun r = run(graph.get(), nullptr, options(method));
      ASSERT_EQ(r.status, kStatusOk);
      EXPECT_EQ(r.result->component_count, ref.components);
      // Numbering by lowest node is fully determined, so both methods are compared with the
      // reference number by number.
      EXPECT_EQ(components(r.result), ref.component) << "method " << method;
    }
  }
  for (size_t g = 0; g < kDirectedComponentsReference.size(); ++g) {
    const auto& ref = kDirectedComponentsReference[g];
    SCOPED_TRACE(testing::Message() << "directed graph " << g);
    auto strong = build(ref.nodes, ref.links, component_codes(1));
    const CompRun s = run(strong.get(), nullptr, options(0));
    ASSERT_EQ(s.status, kStatusOk);
    EXPECT_EQ(s.result->component_count, ref.strong);
    // Strongly connected components are numbered by completion, so they are compared as groups
    // after canonical() has made the numbering comparable.
    EXPECT_EQ(canonical(components(s.result)), ref.strong_group);
    // The same links are built again as type 2, where the search follows them in both directions
    // and must find the weakly connected groups.
    auto both = build(ref.nodes, ref.links, component_codes(2));
    const CompRun w = run(both.get(), nullptr, options(0));
    ASSERT_EQ(w.status, kStatusOk);
    EXPECT_EQ(w.result->component_count, ref.weak);
    EXPECT_EQ(canonical(components(w.result)), ref.weak_group);
  }
}

TEST_F(ConCompTest, KarateClub) {
  auto graph = karate_club();
  ASSERT_NE(graph, nullptr);
  for (int32_t method : {0, 1}) {
    const CompRun r = run(graph.get(), nullptr, options(method));
    ASSERT_EQ(r.status, kStatusOk);
    EXPECT_EQ(r.result->component_count, kKarateComponents);
  }
}

// A million-node path by every method, and a million random links where
// depth-first search and union-find must agree node by node.
TEST_F(ConCompTest, LargeGraphsWithoutRecursion) {
  constexpr int32_t kPathNodes = 1000000;
  const Links path = path_links(kPathNodes);
  for (int32_t type : {0, 1}) {
    auto graph = build(kPathNodes, path, component_codes(type));
    for (int32_t method : {0, 1}) {
      // Union-find is refused on directed graphs, so this combination would yield no components to
      // check.
      if (type == 1 && method == 1) continue;
      const CompRun r = run(graph.get(), nullptr, options(method));
      ASSERT_EQ(r.status, kStatusOk);
      // A directed path is a million strongly connected components, the deepest first.
      EXPECT_EQ(r.result->component_count, type == 0 ? 1 : kPathNodes);
      if (type == 1) {
        // Node 0 starts the path and completes after the nodes below it, so it gets the highest
        // number.
        EXPECT_EQ(r.result->component[0], kPathNodes - 1);
      }
    }
  }

  constexpr int32_t kNodes = 400000;
  auto graph = build(kNodes, random_links(kNodes, 1000000, 7), component_codes(0));
  const CompRun dfs = run(graph.get(), nullptr, options(0));
  const CompRun uf = run(graph.get(), nullptr, options(1));
  ASSERT_EQ(dfs.status, kStatusOk);
  ASSERT_EQ(uf.status, kStatusOk);
  EXPECT_GT(dfs.result->component_count, 1);
  EXPECT_EQ(dfs.result->component_count, uf.result->component_count);
  // Both methods number by lowest node, so the two vectors must be equal entry by entry, with no
  // renaming first.
  EXPECT_EQ(components(dfs.result), components(uf.result));
}

// A search over a large input polls the interrupt check as it goes and ends
// with 7, in the call and in the result, when the check asks it to stop.
TEST_F(ConCompTest, LargeSearchesAnswerTheInterruptCheck) {
  constexpr int32_t kPathNodes = 150000;
  const Links path = path_links(kPathNodes);
  auto undirected = build(kPathNodes, path, component_codes(0));
  auto directed = build(kPathNodes, path, component_codes(1));
  std::vector<int32_t> from, to;
  // Splits the path into the two columns of a link table. They are filled before table_of() takes
  // their addresses, since later growth could move the storage.
  for (const auto& [a, b] : path) {
    from.push_back(a);
    to.push_back(b);
  }
  const GraphLinkTable table = table_of(kPathNodes, 0, from, to);
  struct Case {
    const char* search;
    Graph* graph;
    const GraphLinkTable* table;
    int32_t method;
  };
  const Case cases[] = {
      {"depth-first", undirected.get(), nullptr, 0},
      {"union-find on a graph", undirected.get(), nullptr, 1},
      {"union-find on a link table", nullptr, &table, 1},
      {"strongly connected", directed.get(), nullptr, 0},
  };
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  for (const Case& c : cases) {
    interrupt.stop_after(0);
    // The poll counter runs on across the cases, so each case measures its own difference. Exactly
    // one more poll means that the search stopped at the first answer.
    const int64_t polls = interrupt.polls();
    const CompRun r = run(c.graph, c.table, options(c.method));
    EXPECT_EQ(r.status, kStatusInterrupted) << c.search;
    ASSERT_NE(r.result, nullptr) << c.search;
    // An interrupted search still returns a result that records the interrupt. The biconnected
    // search returns null in the same situation.
    EXPECT_EQ(r.result->status, kStatusInterrupted) << c.search;
    EXPECT_EQ(interrupt.polls(), polls + 1) << c.search;
  }
  // A check that never answers lets every search finish.
  interrupt.never();
  for (const Case& c : cases) EXPECT_EQ(run(c.graph, c.table, options(c.method)).status, kStatusOk) << c.search;
  // Detaches the switch, a local of this test, from the settings.
  settings.interrupt_check = nullptr;
}

TEST_F(ConCompTest, AllocationFailuresLeaveNothing) {
  use_timer();
  // Nodes {0, 1, 2}, {3, 4} and {5} make three components, and the table below repeats these
  // links. In the directed graph only 0 and 1 reach each other, so {0, 1}, {2}, {3}, {4} and {5}
  // make five.
  auto undirected = build(6, {{0, 1}, {1, 2}, {3, 4}}, component_codes(0));
  auto directed = build(6, {{0, 1}, {1, 0}, {1, 2}, {3, 4}}, component_codes(1));
  std::vector<int32_t> from = {0, 1, 3};
  std::vector<int32_t> to = {1, 2, 4};
  const GraphLinkTable table = table_of(6, 0, from, to);
  struct Input {
    Graph* graph;
    const GraphLinkTable* table;
    int32_t method;
    int32_t count;
  };
  for (const Input& input : {Input{undirected.get(), nullptr, 0, 3}, Input{undirected.get(), nullptr, 1, 3},
                             Input{directed.get(), nullptr, 0, 5}, Input{nullptr, &table, 1, 3}}) {
    // The options are made outside the sweep, so the failures hit the search's own allocations.
    GraphConCompOptions* opts = options(input.method, 2, 0);
    const int64_t failures = sweep_allocation_failures([&] {
      int32_t status = -1;
      GraphConCompResult* result = GraphConComp_Comp(input.graph, input.table, opts, &status);
      // A failed attempt may return null or a result that records the failure, depending on which
      // allocation was refused. In both cases nothing may stay behind, so a result that exists is
      // freed whatever the status.
      if (result != nullptr) {
        if (status == kStatusOutOfMemory) {
          EXPECT_TRUE(result->status == -1 || result->status == -2);
        }
        if (status == kStatusOk) {
          EXPECT_EQ(result->component_count, input.count);
        }
        GraphConComp_FreeResult(result);
      }
      return status;
    });
    // Shows that the sweep really reached several allocations for this input.
    EXPECT_GT(failures, 2);
  }
}

}  // namespace
