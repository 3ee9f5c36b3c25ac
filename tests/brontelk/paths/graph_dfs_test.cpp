// Depth-first traversals, directed and undirected: the order of their
// callbacks on small graphs of each type, stopping and aborting from every
// slot, the colours and link marks they leave in the graph, a path of a
// million nodes, the Init refusals and allocation failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brontelk/src/paths/graph_dfs.h"
#include "core/graph/init_flag_check.h"
#include "core/graph/graph_init_flags.h"
#include "core/containers/list.h"
#include "tests/support/graph_fixture.h"
#include "tests/support/traversal_fixtures.h"
#include "tests/support/traversal_log.h"

namespace {

using Traverse = int32_t (*)(Graph*, const GraphDFSVisitor*, void*);

struct Traversal {
  const char* name;
  Traverse run;
};
const Traversal kDirected{"GraphDFS_Traverse", GraphDFS_Traverse};
const Traversal kUndirected{"GraphUDFS_Traverse", GraphUDFS_Traverse};

class GraphDfsTest : public GraphTest {
 protected:
  testhost::GraphHandle build_fixture(const TraversalFixture& f, int32_t type) {
    return build(f.node_count, f.links, traversal_codes(type));
  }

  static std::vector<int32_t> colours(const Graph* graph) {
    std::vector<int32_t> out;
    for (int32_t v = 0; v < Graph_NodeCount(graph); ++v) {
      out.push_back(GraphNode_GetInt(Graph_GetNode(graph, v), graph, kNodeAttrColour, -1));
    }
    return out;
  }

  static std::vector<int32_t> marks(const Graph* graph) {
    std::vector<int32_t> out;
    for (ListNode* e = List_Next(Graph_LinkList(graph)); e != nullptr; e = List_Next(e)) {
      out.push_back(GraphLink_GetInt(static_cast<const GraphLink*>(List_Data(e)), graph, kLinkAttrMark, -1));
    }
    return out;
  }
};

struct DfsOrderCase {
  const Traversal* traversal;
  const TraversalFixture* fixture;
  std::vector<int32_t> types;
  std::string expected;
};

TEST_F(GraphDfsTest, CallbackOrderOnSmallGraphsOfEachType) {
  // Types 0 and 2 list every link at both ends and so walk alike; type 1
  // follows out-links only, where both traversals see each link once and
  // therefore agree.
  const std::vector<DfsOrderCase> cases = {
      // Directed: a link to a grey node is always a back edge, the link to
      // the parent included; a link to a black node is only examined.
      {&kDirected, &kPath, {0, 2}, "I0 I1 I2 S0 D0 E0:0>1 T0:0>1 D1 E0:1>0 B0:1>0 E1:1>2 T1:1>2 D2 E1:2>1 B1:2>1 F2 F1 F0"},
      {&kDirected, &kTriangle, {0, 2},
       "I0 I1 I2 S0 D0 E0:0>1 T0:0>1 D1 E0:1>0 B0:1>0 E1:1>2 T1:1>2 D2 E2:2>0 B2:2>0 E1:2>1 B1:2>1 F2 F1 E2:0>2 F0"},
      {&kDirected, &kSelfLink, {0, 2}, "I0 I1 S0 D0 E0:0>0 B0:0>0 E1:0>1 T1:0>1 D1 E1:1>0 B1:1>0 F1 F0"},
      {&kDirected, &kParallel, {0, 2}, "I0 I1 S0 D0 E1:0>1 T1:0>1 D1 E1:1>0 B1:1>0 E0:1>0 B0:1>0 F1 E0:0>1 F0"},
      {&kDirected, &kFinished, {0, 2},
       "I0 I1 I2 S0 D0 E0:0>1 T0:0>1 D1 E0:1>0 B0:1>0 E2:1>2 T2:1>2 D2 E1:2>0 B1:2>0 E2:2>1 B2:2>1 F2 F1 E1:0>2 F0"},
      // Undirected: the tree link back to the parent is scanned already, a
      // second, parallel link to it is a back edge.
      {&kUndirected, &kPath, {0, 2}, "I0 I1 I2 S0 D0 E0:0>1 T0:0>1 D1 E0:1>0 E1:1>2 T1:1>2 D2 E1:2>1 F2 F1 F0"},
      {&kUndirected, &kTriangle, {0, 2},
       "I0 I1 I2 S0 D0 E0:0>1 T0:0>1 D1 E0:1>0 E1:1>2 T1:1>2 D2 E2:2>0 B2:2>0 E1:2>1 F2 F1 E2:0>2 F0"},
      {&kUndirected, &kSelfLink, {0, 2}, "I0 I1 S0 D0 E0:0>0 B0:0>0 E1:0>1 T1:0>1 D1 E1:1>0 F1 F0"},
      {&kUndirected, &kParallel, {0, 2}, "I0 I1 S0 D0 E1:0>1 T1:0>1 D1 E1:1>0 E0:1>0 B0:1>0 F1 E0:0>1 F0"},
      {&kUndirected, &kFinished, {0, 2},
       "I0 I1 I2 S0 D0 E0:0>1 T0:0>1 D1 E0:1>0 E2:1>2 T2:1>2 D2 E1:2>0 B1:2>0 E2:2>1 F2 F1 E1:0>2 F0"},
  };
  std::vector<DfsOrderCase> all = cases;
  // Type 1: the same log for both traversals.
  const std::vector<std::pair<const TraversalFixture*, std::string>> out_links = {
      {&kPath, "I0 I1 I2 S0 D0 E0:0>1 T0:0>1 D1 E1:1>2 T1:1>2 D2 F2 F1 F0"},
      {&kTriangle, "I0 I1 I2 S0 D0 E0:0>1 T0:0>1 D1 E1:1>2 T1:1>2 D2 E2:2>0 B2:2>0 F2 F1 F0"},
      {&kSelfLink, "I0 I1 S0 D0 E0:0>0 B0:0>0 E1:0>1 T1:0>1 D1 F1 F0"},
      {&kParallel, "I0 I1 S0 D0 E1:0>1 T1:0>1 D1 F1 E0:0>1 F0"},
      {&kFinished, "I0 I1 I2 S0 D0 E0:0>1 T0:0>1 D1 F1 E1:0>2 T1:0>2 D2 E2:2>1 F2 F0"},
      // Three trees, each later one meeting a finished node.
      {&kBackward, "I0 I1 I2 S0 D0 F0 S1 D1 E0:1>0 F1 S2 D2 E1:2>1 F2"},
  };
  for (const auto& [fixture, expected] : out_links) {
    all.push_back({&kDirected, fixture, {1}, expected});
    all.push_back({&kUndirected, fixture, {1}, expected});
  }
  for (const DfsOrderCase& c : all) {
    for (int32_t type : c.types) {
      SCOPED_TRACE(std::string(c.traversal->name) + " " + c.fixture->name + " type " + std::to_string(type));
      auto graph = build_fixture(*c.fixture, type);
      TraversalLog log(graph.get(), kDfsLetters);
      const GraphDFSVisitor visitor = logging_dfs_visitor();
      EXPECT_EQ(c.traversal->run(graph.get(), &visitor, &log), kStatusOk);
      EXPECT_EQ(log.text(), c.expected);
      EXPECT_EQ(colours(graph.get()), std::vector<int32_t>(c.fixture->node_count, 2));
      if (c.traversal == &kUndirected) {
        EXPECT_EQ(marks(graph.get()), std::vector<int32_t>(c.fixture->links.size(), 2));
      }
    }
  }
}

TEST_F(GraphDfsTest, EverySlotStopsWithTwoAndAbortsWithItsValue) {
  // On the triangle of type 0 every slot of the directed traversal is called;
  // the run ends at the answering call, the log's last event.
  const std::vector<std::string> first_calls = {"I0", "S0", "D0", "F2", "E0:0>1", "T0:0>1", "B0:1>0"};
  for (const Traversal* traversal : {&kDirected, &kUndirected}) {
    for (int slot = 0; slot < 7; ++slot) {
      for (int32_t value : {2, 7}) {
        SCOPED_TRACE(std::string(traversal->name) + " slot " + std::to_string(slot) + " answers " +
                     std::to_string(value));
        auto graph = build_fixture(kTriangle, 0);
        TraversalLog log(graph.get(), kDfsLetters);
        log.answer(slot, value);
        const GraphDFSVisitor visitor = logging_dfs_visitor();
        const int64_t live = host.live_blocks();
        EXPECT_EQ(traversal->run(graph.get(), &visitor, &log), value == 2 ? kStatusOk : 7);
        const std::string& text = log.text();
        const std::string last = text.substr(text.rfind(' ') + 1);
        // The undirected traversal's first back edge is the triangle's closing link.
        EXPECT_EQ(last, traversal == &kUndirected && slot == 6 ? "B2:2>0" : first_calls[slot]) << text;
        EXPECT_EQ(host.live_blocks(), live) << "resume positions or stack left behind";
      }
    }
  }
}

TEST_F(GraphDfsTest, StoppedTraversalLeavesColoursAsTheyWere) {
  auto graph = build_fixture(kPath, 1);
  TraversalLog log(graph.get(), kDfsLetters);
  log.answer(2, 2, true);  // discover stops, at the root
  const GraphDFSVisitor visitor = logging_dfs_visitor();
  EXPECT_EQ(GraphDFS_Traverse(graph.get(), &visitor, &log), kStatusOk);
  EXPECT_EQ(log.text(), "I0 I1 I2 S0 D0");
  EXPECT_EQ(colours(graph.get()), (std::vector<int32_t>{1, 0, 0}));
}

TEST_F(GraphDfsTest, AMillionNodePathNeedsNoRecursion) {
  constexpr int32_t kNodes = 1000000;
  for (const auto& [traversal, type] : {std::pair{&kDirected, 1}, std::pair{&kUndirected, 0}}) {
    SCOPED_TRACE(traversal->name);
    testhost::EdgeList edges;
    edges.node_count = kNodes;
    for (int32_t v = 0; v + 1 < kNodes; ++v) {
      edges.from.push_back(v);
      edges.to.push_back(v + 1);
    }
    int32_t status = -1;
    testhost::GraphHandle graph(testhost::build_graph(&settings, edges, traversal_codes(type), &status));
    ASSERT_EQ(status, kStatusOk);
    struct Counts {
      int64_t discovered = 0;
      int64_t finished = 0;
      int32_t first_finished = -1;
    } counts;
    GraphDFSVisitor visitor{};
    visitor.discover = [](const Graph*, const GraphNode*, void* user) {
      ++static_cast<Counts*>(user)->discovered;
      return 0;
    };
    visitor.finish = [](const Graph*, const GraphNode* node, void* user) {
      auto* c = static_cast<Counts*>(user);
      if (c->finished++ == 0) c->first_finished = node->index;
      return 0;
    };
    EXPECT_EQ(traversal->run(graph.get(), &visitor, &counts), kStatusOk);
    EXPECT_EQ(counts.discovered, kNodes);
    EXPECT_EQ(counts.finished, kNodes);
    EXPECT_EQ(counts.first_finished, kNodes - 1) << "one tree, down to the path's end";
  }
}

TEST_F(GraphDfsTest, WorkSurvivesEveryAllocationFailure) {
  for (const Traversal* traversal : {&kDirected, &kUndirected}) {
    SCOPED_TRACE(traversal->name);
    auto graph = build_fixture(kTriangle, 0);
    const GraphDFSVisitor visitor{};
    sweep_allocation_failures([&] { return traversal->run(graph.get(), &visitor, nullptr); });
  }
}

TEST_F(GraphDfsTest, RefusesAGraphWithoutItsInitFlag) {
  struct Case {
    const Traversal* traversal;
    int32_t type;
    std::vector<testhost::BuildCode> codes;
    const char16_t* flag;
  };
  // A depth-first request declares only the flag of the graph's own kind.
  const std::vector<Case> cases = {
      {&kDirected, 0, {{kBuildGraphType, 0}, {kBuildDepthFirst, 1}}, u"GraphDFS_Init"},
      {&kUndirected, 1, {{kBuildGraphType, 1}, {kBuildDepthFirst, 1}}, u"GraphUDFS_Init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.traversal->name);
    handler.clear();
    auto graph = build(3, {{0, 1}, {1, 2}}, c.codes);
    const std::vector<int32_t> before = colours(graph.get());
    const GraphDFSVisitor visitor{};
    EXPECT_EQ(c.traversal->run(graph.get(), &visitor, nullptr), kStatusInitMissing);
    const auto reports = handler.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, 4);
    EXPECT_EQ(reports[0].code, 0x82fff0ccu);
    ASSERT_EQ(reports[0].arguments.size(), 2u);
    EXPECT_EQ(std::get<std::u16string>(reports[0].arguments[0]), c.flag);
    EXPECT_EQ(std::get<std::u16string>(reports[0].arguments[1]),
              std::u16string(c.traversal->name, c.traversal->name + std::char_traits<char>::length(c.traversal->name)));
    EXPECT_EQ(colours(graph.get()), before) << "colour attribute untouched";
  }
}

TEST_F(GraphDfsTest, RefusesAMissingVisitorOrGraphWithoutAMessage) {
  auto graph = build_fixture(kPath, 0);
  const GraphDFSVisitor visitor{};
  for (const Traversal* traversal : {&kDirected, &kUndirected}) {
    EXPECT_EQ(traversal->run(graph.get(), nullptr, nullptr), kStatusBadArgument);
    EXPECT_EQ(traversal->run(nullptr, &visitor, nullptr), kStatusBadArgument);
  }
  EXPECT_TRUE(handler.reports().empty());
}

}  // namespace
