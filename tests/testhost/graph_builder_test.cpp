#include <string>
#include <vector>

#include "testhost/graph_builder.h"
#include "tests/support/graph_fixture.h"

namespace {

using GraphBuilderTest = GraphTest;

TEST_F(GraphBuilderTest, EdgeListsAreReadLineByLine) {
  struct Case {
    const char* text;
    bool ok;
    int32_t nodes;
    std::vector<int32_t> from, to;
    std::vector<double> weights;
    const char* error = "";  // the reason given, where it matters
    std::vector<int64_t> lines = {};  // each link's line, where it matters
  };
  const Case cases[] = {
      {"# comment\n0 1\n\n 2 5 # trailing\n", true, 6, {0, 2}, {1, 5}, {}, "", {2, 4}},
      // Fields part at any blank, a line ending in "\r\n" too; a last line needs no end.
      {"0\t1 0.5\r\n\r\n1 \v2\f 1\r\n\t \r\n2 3 4", true, 4, {0, 1, 2}, {1, 2, 3}, {0.5, 1, 4}, "", {1, 3, 5}},
      // A leading '+' is read as a stream reads it; '+' alone, or twice, is no number.
      {"+0 +1 +.5\n", true, 2, {0}, {1}, {0.5}},
      {"0 1 +\n", false, 0, {}, {}, {}, "line 1: the weight is not a number"},
      {"+-1 1\n", false, 0, {}, {}, {}, "line 1: two node indexes expected"},
      // Infinity and NaN are no weights, and "nan" is no fractional index.
      {"0 1 inf\n", false, 0, {}, {}, {}, "line 1: the weight is not a number"},
      {"0 1 -nan\n", false, 0, {}, {}, {}, "line 1: the weight is not a number"},
      {"nan 1\n", false, 0, {}, {}, {}, "line 1: two node indexes expected"},
      // A number is the whole field, never its start.
      {"0 1 1e\n", false, 0, {}, {}, {}, "line 1: the weight is not a number"},
      {"0 1 0x1\n", false, 0, {}, {}, {}, "line 1: the weight is not a number"},
      {"0 1x 1\n", false, 0, {}, {}, {}, "line 1: two node indexes expected"},
      {"2.0 1\n", false, 0, {}, {}, {}, "line 1: two node indexes expected"},
      {"0 99999999999999999999\n", false, 0, {}, {}, {}, "line 1: two node indexes expected"},
      {"0 2147483646\n", true, 2147483647, {0}, {2147483646}, {}},
      {"0 1 0.5\n1 2 -2\n", true, 3, {0, 1}, {1, 2}, {0.5, -2}},
      {"", true, 0, {}, {}, {}},
      {"0\n", false, 0, {}, {}, {}},
      {"0 -1\n", false, 0, {}, {}, {}},
      {"0 2147483647\n", false, 0, {}, {}, {}},
      {"0 1 x\n", false, 0, {}, {}, {}},
      {"0 1 2 3\n", false, 0, {}, {}, {}, "line 1: more than three fields"},
      {"0 1 2\n1 2\n", false, 0, {}, {}, {}, "line 2: every link or none has a weight"},
      {"a b\n", false, 0, {}, {}, {}},
      // A weight no double holds is out of range, not a missing weight.
      {"0 1 1e400\n", false, 0, {}, {}, {}, "line 1: the weight 1e400 is out of range"},
      {"0 1 2\n1 2 -1e400\n", false, 0, {}, {}, {}, "line 2: the weight -1e400 is out of range"},
      // So is one written non-zero that a double holds only as 0; 0 itself,
      // and the smallest double, are weights.
      {"0 1 1e-400\n", false, 0, {}, {}, {}, "line 1: the weight 1e-400 is out of range"},
      {"0 1 2\n1 2 -0.5e-330\n", false, 0, {}, {}, {}, "line 2: the weight -0.5e-330 is out of range"},
      {"0 1 0\n1 2 0.0e-400\n", true, 3, {0, 1}, {1, 2}, {0.0, 0.0}},
      {"0 1 5e-324\n", true, 2, {0}, {1}, {4.9406564584124654e-324}},
      // A fraction in a node index is not read as a next field.
      {"1 2.5 1\n", false, 0, {}, {}, {}, "line 1: the node index 2.5 is not a whole number"},
      {"0 1 1\n0.5 2 1\n", false, 0, {}, {}, {}, "line 2: the node index 0.5 is not a whole number"},
      {"1 2.5\n", false, 0, {}, {}, {}, "line 1: the node index 2.5 is not a whole number"},
  };
  for (const Case& c : cases) {
    testhost::EdgeList edges;
    std::string error;
    EXPECT_EQ(testhost::parse_edge_list(c.text, &edges, &error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      if (*c.error != 0) {
        EXPECT_EQ(error, c.error) << c.text;
      }
      continue;
    }
    EXPECT_EQ(edges.node_count, c.nodes) << c.text;
    EXPECT_EQ(edges.from, c.from) << c.text;
    EXPECT_EQ(edges.to, c.to) << c.text;
    EXPECT_EQ(edges.weights, c.weights) << c.text;
    if (!c.lines.empty()) {
      EXPECT_EQ(edges.lines, c.lines) << c.text;
    }
  }
  testhost::EdgeList edges;
  std::string error;
  EXPECT_FALSE(testhost::read_edge_list(sample_path("no-such-file.txt"), &edges, &error));
}

TEST_F(GraphBuilderTest, WeightsGoIntoLinkAttribute60AndBadCodesAreRefused) {
  testhost::EdgeList edges;
  edges.node_count = 3;
  edges.from = {0, 1, 0};
  edges.to = {1, 2, 1};
  edges.weights = {0.25, 4, 9};
  int32_t status = -1;
  testhost::GraphHandle graph(testhost::build_graph(&settings, edges, {{kBuildGraphType, 1}}, &status));
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(Graph_GetType(graph.get()), 1);
  EXPECT_EQ(Graph_LinkCount(graph.get()), 2);
  EXPECT_EQ(GraphLink_Weight(Graph_FindLink(graph.get(), 0, 1, nullptr), graph.get()), 0.25) << "the first of a repeat";
  EXPECT_EQ(GraphLink_Weight(Graph_FindLink(graph.get(), 1, 2, nullptr), graph.get()), 4.0);

  const int64_t baseline = host.live_blocks();
  EXPECT_EQ(testhost::build_graph(&settings, edges, {{7, 1}}, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  edges.weights.pop_back();
  EXPECT_EQ(testhost::build_graph(&settings, edges, {}, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(host.live_blocks(), baseline);
}

TEST_F(GraphBuilderTest, RepeatedLinksAreLeftOutAndToldInOneLine) {
  struct Case {
    const char* text;
    int32_t graph_type;
    int64_t links;
    const char* warning;
    double weight01;  // of the link between 0 and 1, in a weighted list
  };
  const Case cases[] = {
      {"0 1 1\n0 1 5\n", 0, 1, "1 repeated link left out, on line 2; a link keeps its first weight", 1},
      {"# two\n0 1 2\n1 2 1\n\n1 0 5\n2 1 3\n0 1 4\n", 0, 2,
       "3 repeated links left out, the first on line 5; a link keeps its first weight", 2},
      {"0 1\n1 0\n", 0, 1, "1 repeated link left out, on line 2", 0},
      // Directed, the two ways round are two links.
      {"0 1 1\n1 0 5\n", 1, 2, "", 1},
      {"0 1 7\n1 1 1\n1 2 1\n", 0, 3, "", 7},
  };
  for (const Case& c : cases) {
    testhost::EdgeList edges;
    std::string error;
    ASSERT_TRUE(testhost::parse_edge_list(c.text, &edges, &error)) << error;
    int32_t status = -1;
    std::string warning = "not written";
    testhost::GraphHandle graph(
        testhost::build_graph(&settings, edges, {{kBuildGraphType, c.graph_type}}, &status, &warning));
    ASSERT_EQ(status, kStatusOk) << c.text;
    EXPECT_EQ(Graph_LinkCount(graph.get()), c.links) << c.text;
    EXPECT_EQ(warning, c.warning) << c.text;
    if (!edges.weights.empty()) {
      EXPECT_EQ(GraphLink_Weight(Graph_FindLink(graph.get(), 0, 1, nullptr), graph.get()), c.weight01) << c.text;
    }
  }
  // A link not read from text is named by its entry in the list.
  testhost::EdgeList edges;
  std::string error;
  ASSERT_TRUE(testhost::parse_edge_list("0 1\n1 2\n", &edges, &error)) << error;
  edges.from.insert(edges.from.end(), {2, 1});
  edges.to.insert(edges.to.end(), {1, 0});
  int32_t status = -1;
  std::string warning;
  testhost::GraphHandle graph(testhost::build_graph(&settings, edges, {}, &status, &warning));
  EXPECT_EQ(status, kStatusOk);
  EXPECT_EQ(warning, "2 repeated links left out, the first at entry 3 of the list");
}

// Whichever block the pool refuses, the build gives 0x803fc002 and leaves nothing behind.
TEST_F(GraphBuilderTest, AFailedAllocationLeavesNoGraphBehind) {
  testhost::EdgeList edges;
  std::string error;
  ASSERT_TRUE(testhost::parse_edge_list("0 1 1\n1 2 2\n2 0 3\n1 0 4\n3 3 5\n", &edges, &error)) << error;
  const int64_t failures = sweep_allocation_failures([&] {
    int32_t status = -1;
    std::string warning;
    testhost::GraphHandle graph(testhost::build_graph(&settings, edges, {{kBuildGraphType, 0}}, &status, &warning));
    EXPECT_EQ(graph != nullptr, status == kStatusOk);
    if (graph != nullptr) {
      EXPECT_EQ(warning, "1 repeated link left out, on line 4; a link keeps its first weight");
    }
    return status;
  });
  EXPECT_GT(failures, 0);
}

}  // namespace
