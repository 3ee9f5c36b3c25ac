/*
 * Checks how nodes, links and their attribute values are read and written, and how weights are
 * validated. The fixture's build makes a graph from a link list and a list of build codes; the
 * codes decide which attribute slots exist, and so which setters succeed and which reads fall back
 * to another attribute, a default or the missing value. The weight tests then walk the graph's
 * link list in insertion order to give each link its value before they call a check over the whole
 * graph.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_add_link.h"
#include "core/graph/graph_weight_check.h"
#include "core/util/missing_value.h"
#include "tests/support/graph_fixture.h"

namespace {

using GraphAccessTest = GraphTest;
using testhost::BuildCode;

// Copies the bytes rather than casting the number, which makes it possible to build a NaN with an
// exact bit pattern.
double from_bits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// Valid positions run from 0 to count - 1, so with three nodes index 3 is already outside, and
// node 0 with two links has no link 2. Null comes back in these cases, so a caller has to test the
// pointer before using it.
TEST_F(GraphAccessTest, ElementsOutsideTheirRangeAreNull) {
  auto graph = build(3, {{0, 1}, {0, 2}});
  EXPECT_EQ(Graph_GetNode(graph.get(), 3), nullptr);
  EXPECT_EQ(Graph_GetNode(graph.get(), -1), nullptr);
  const GraphNode* node = Graph_GetNode(graph.get(), 0);
  EXPECT_EQ(GraphNode_LinkCount(node), 2);
  EXPECT_EQ(GraphNode_GetLink(node, -1), nullptr);
  EXPECT_EQ(GraphNode_GetLink(node, 2), nullptr);
  const GraphLink* link = GraphNode_GetLink(node, 1);
  EXPECT_EQ(GraphLink_ToIndex(link), 2);
  // Given the to node, the other end must be the from node, here node 0.
  EXPECT_EQ(GraphLink_OtherEnd(link, GraphLink_To(link)), node);
  GraphNode* from = nullptr;
  GraphNode* to = nullptr;
  GraphLink_Ends(link, &from, &to);
  EXPECT_EQ(from, node);
  EXPECT_EQ(to->index, 2);
  EXPECT_EQ(Graph_GetSettings(graph.get()), &settings);
  EXPECT_EQ(Graph_NodeCount(nullptr), 0);
  EXPECT_EQ(Graph_GetType(nullptr), 0);
  // A zeroed graph has no nodes array, so these reads must cope with its absence and not only with
  // a null graph.
  Graph no_nodes{};
  EXPECT_EQ(Graph_GetType(&no_nodes), 0);
  EXPECT_EQ(Graph_GetNode(&no_nodes, 0), nullptr);
}

// With the link 0 to 1 stored, types 0 and 2 also find it when asked for 1 to 0, while type 1
// finds it only in the stored direction. The self-link on node 3 is found as 3 to 3.
TEST_F(GraphAccessTest, FindLinkLooksInTheFromNodesAdjacency) {
  struct Case {
    int32_t type;
    int32_t from, to;
    bool found;
  };
  const Case cases[] = {
      {0, 0, 1, true}, {0, 1, 0, true},  {1, 0, 1, true}, {1, 1, 0, false},
      {2, 1, 0, true}, {0, 0, 2, false}, {0, 2, 2, false}, {0, 3, 3, true},
  };
  for (const Case& c : cases) {
    auto graph = build(4, {{0, 1}, {3, 3}}, {{kBuildGraphType, c.type}});
    int32_t status = -1;
    const GraphLink* link = Graph_FindLink(graph.get(), c.from, c.to, &status);
    // A link that is not there is no error: the result is null and the status still kStatusOk.
    // Only the status tells this apart from a bad node index.
    EXPECT_EQ(status, kStatusOk);
    EXPECT_EQ(link != nullptr, c.found) << "type " << c.type << ", " << c.from << " -> " << c.to;
  }
  auto graph = build(4, {{0, 1}});
  for (auto [from, to] : std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {0, 4}, {4, 0}, {0, -1}}) {
    // Starts at the success value, so the check below fails unless the call really writes the
    // error. Node 4 is the first index past the four nodes.
    int32_t status = 0;
    EXPECT_EQ(Graph_FindLink(graph.get(), from, to, &status), nullptr);
    EXPECT_EQ(status, kStatusBadArgument);
  }
}

TEST_F(GraphAccessTest, SettersWriteOnlyDeclaredSlotsWideEnoughForTheValue) {
  // Declares link 60 and nodes 100 and 53 by their own codes. The depth-first request brings in
  // node 101 and link 121, which is why those two can be set without being asked for.
  auto graph = build(2, {{0, 1}}, {{kLinkAttrWeight, 1}, {kNodeAttrIndex, 1}, {kNodeAttrWeight2, 1}, {kBuildDepthFirst, 1}});
  Graph* g = graph.get();
  GraphLink* link = GraphNode_GetLink(Graph_GetNode(g, 0), 0);
  GraphNode* node = Graph_GetNode(g, 1);
  struct Case {
    const char* name;
    int32_t status;
    // The lambdas capture nothing, so they convert to plain function pointers and take the graph,
    // link and node as arguments.
    int32_t (*set)(Graph*, GraphLink*, GraphNode*);
  };
  const Case cases[] = {
      {"link 60", 0, [](Graph* g, GraphLink* l, GraphNode*) { return GraphLink_SetWeight(l, g, 2.5); }},
      {"link 61 undeclared", kStatusBadArgument, [](Graph* g, GraphLink* l, GraphNode*) { return GraphLink_SetWeight2(l, g, 7.0); }},
      {"link 62 undeclared", kStatusBadArgument, [](Graph* g, GraphLink* l, GraphNode*) { return GraphLink_SetValue62(l, g, 7.0); }},
      {"link 63 undeclared", kStatusBadArgument, [](Graph* g, GraphLink* l, GraphNode*) { return GraphLink_SetValue63(l, g, 7.0); }},
      {"link mark 121", 0, [](Graph* g, GraphLink* l, GraphNode*) { return GraphLink_SetInt(l, g, 121, 9); }},
      {"node index 100", 0, [](Graph* g, GraphLink*, GraphNode* n) { return GraphNode_SetInt(n, g, 100, 41); }},
      {"node colour 101", 0, [](Graph* g, GraphLink*, GraphNode* n) { return GraphNode_SetInt(n, g, 101, 2); }},
      {"node 53", 0, [](Graph* g, GraphLink*, GraphNode* n) { return GraphNode_SetDouble(n, g, 53, -1.25); }},
      {"node 52 undeclared", kStatusBadArgument, [](Graph* g, GraphLink*, GraphNode* n) { return GraphNode_SetDouble(n, g, 52, 3.0); }},
      {"a double into the int32 index", kStatusBadArgument,
       [](Graph* g, GraphLink*, GraphNode* n) { return GraphNode_SetDouble(n, g, 100, 3.0); }},
      {"null link", kStatusBadArgument, [](Graph* g, GraphLink*, GraphNode*) { return GraphLink_SetWeight(nullptr, g, 1.0); }},
  };
  // The cases run in order on one graph, and the reads that follow depend on what the accepted
  // setters stored.
  for (const Case& c : cases) EXPECT_EQ(c.set(g, link, node), c.status) << c.name;
  EXPECT_EQ(GraphLink_Weight(link, g), 2.5);
  EXPECT_EQ(GraphLink_Weight2(link, g), 2.5) << "61 falls back to 60";
  EXPECT_EQ(GraphLink_GetInt(link, g, 121, -1), 9);
  EXPECT_EQ(GraphLink_GetInt(link, g, 122, -1), -1);
  EXPECT_EQ(GraphNode_GetInt(node, g, 100, -1), 41);
  EXPECT_EQ(GraphNode_GetInt(node, g, 101, -1), 2);
  EXPECT_EQ(GraphNode_Weight2(node, g), -1.25);
  // The fallback runs one way only: 53 is declared and set here, yet 52 still reads as missing.
  // Comparing bits demands the exact missing pattern, where == could not match a NaN at all.
  EXPECT_EQ(bits_of(GraphNode_Weight(node, g)), kMissingValueBits);
  // The default passed in is -1, so reading 0 shows a declared slot that still holds its starting
  // value.
  EXPECT_EQ(GraphNode_GetInt(Graph_GetNode(g, 0), g, 100, -1), 0) << "the other node's row is untouched";

  // A graph without a nodes array takes no value.
  Graph no_nodes = *g;
  // The struct copy shares the graph's storage and only its own pointer is cleared, so the
  // original graph stays usable for the read below.
  no_nodes.nodes = nullptr;
  EXPECT_EQ(GraphLink_SetWeight(link, &no_nodes, 1.0), kStatusBadArgument);
  EXPECT_EQ(GraphLink_Weight(link, g), 2.5);
}

TEST_F(GraphAccessTest, BulkReadsFollowIndexAndInsertionOrder) {
  auto graph = build(3, {{2, 0}, {0, 1}, {1, 2}}, {{kLinkAttrWeight, 1}, {kLinkAttrWeight2, 1}, {kLinkAttrValue63, 1},
                                                   {kNodeAttrWeight, 1}});
  Graph* g = graph.get();
  int k = 0;
  // The list begins with a head entry that carries no link, so the walk starts at the entry after
  // it.
  for (ListNode* e = List_Next(Graph_LinkList(g)); e != nullptr; e = List_Next(e), ++k) {
    GraphLink* link = static_cast<GraphLink*>(List_Data(e));
    GraphLink_SetWeight(link, g, 10.0 + k);
    GraphLink_SetWeight2(link, g, 20.0 + k);
    GraphLink_SetValue63(link, g, 30.0 + k);
  }
  for (int32_t i = 0; i < 3; ++i) GraphNode_SetDouble(Graph_GetNode(g, i), g, kNodeAttrWeight, 0.5 * i);
  int32_t from[3], to[3];
  double w60[3], w61[3], w62[3], w63[3];
  ASSERT_EQ(Graph_GetLinkArrays(g, from, to, w60, w61, w62, w63), kStatusOk);
  // The links come back as they were added, 2-0, 0-1, 1-2, and not sorted by node.
  EXPECT_EQ(std::vector<int32_t>(from, from + 3), (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(std::vector<int32_t>(to, to + 3), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(std::vector<double>(w60, w60 + 3), (std::vector<double>{10, 11, 12}));
  EXPECT_EQ(std::vector<double>(w61, w61 + 3), (std::vector<double>{20, 21, 22}));
  EXPECT_EQ(std::vector<double>(w63, w63 + 3), (std::vector<double>{30, 31, 32}));
  // Attribute 62 was not declared, so its array is still filled, with the missing value in each
  // place.
  for (double w : w62) EXPECT_EQ(bits_of(w), kMissingValueBits);
  // The from array is required, unlike the node weight arrays below, where either one may be null.
  EXPECT_EQ(Graph_GetLinkArrays(g, nullptr, to, w60, nullptr, nullptr, nullptr), kStatusBadArgument);

  double n52[3], n53[3];
  ASSERT_EQ(Graph_GetNodeWeights(g, n52, nullptr), kStatusOk);
  ASSERT_EQ(Graph_GetNodeWeights(g, nullptr, n53), kStatusOk);
  EXPECT_EQ(std::vector<double>(n52, n52 + 3), (std::vector<double>{0, 0.5, 1.0}));
  EXPECT_EQ(std::vector<double>(n53, n53 + 3), (std::vector<double>{0, 0.5, 1.0})) << "53 falls back to 52";
}

TEST_F(GraphAccessTest, WeightChecksStopAtTheFirstOffendingValue) {
  const double limit = kWeightLimit;
  // The very next double after the limit, so the cases pin the comparison down exactly: the limit
  // passes and the smallest step beyond it does not.
  const double above = std::nextafter(limit, std::numeric_limits<double>::infinity());
  const double missing = MissingValue();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> weights;
    double limit;
    int32_t expected;
  };
  // A result of -3 means a magnitude above the limit and -4 a missing value or NaN. Whichever
  // comes first decides: {above, missing} gives -3, while {1, missing, above} gives -4.
  const Case cases[] = {
      {"plain values", {1, -2, 3}, limit, 0},
      {"the limit itself passes", {limit, -limit}, limit, 0},
      {"just above the limit", {1, above}, limit, -3},
      {"magnitude of a negative value", {-above}, limit, -3},
      {"too big before missing", {above, missing}, limit, -3},
      {"missing before too big", {1, missing, above}, limit, -4},
      {"missing bits with a payload", {from_bits(0xFFFF000000000001ull)}, limit, -4},
      {"not a number counts as missing", {2, nan}, limit, -4},
      {"infinity is too big", {std::numeric_limits<double>::infinity()}, limit, -3},
      {"negative zero", {-0.0}, limit, 0},
      {"eigen limit passes at 1e20", {1e20}, kWeightLimitEigen, 0},
      {"eigen limit refuses above", {1.5e20}, kWeightLimitEigen, -3},
  };
  for (const Case& c : cases) {
    Links chain;
    // Makes one link per weight, from node i to node i + 1, so n weights need n + 1 nodes and link
    // k takes weight k.
    for (size_t i = 0; i < c.weights.size(); ++i) chain.push_back({static_cast<int32_t>(i), static_cast<int32_t>(i) + 1});
    auto graph = build(static_cast<int32_t>(c.weights.size()) + 1, chain,
                       {{kLinkAttrWeight, 1}, {kLinkAttrWeight2, 1}, {kNodeAttrWeight, 1}});
    Graph* g = graph.get();
    int k = 0;
    for (ListNode* e = List_Next(Graph_LinkList(g)); e != nullptr; e = List_Next(e), ++k) {
      GraphLink* link = static_cast<GraphLink*>(List_Data(e));
      GraphLink_SetWeight(link, g, c.weights[k]);
      GraphLink_SetWeight2(link, g, c.weights[k]);
      // The same values go to the nodes, so one table serves all three checks. The last node of
      // the chain gets none and keeps its starting value, which has to pass for the cases that
      // expect 0.
      GraphNode_SetDouble(Graph_GetNode(g, k), g, kNodeAttrWeight, c.weights[k]);
    }
    EXPECT_EQ(Graph_CheckWeights(g, c.limit), c.expected) << c.name;
    EXPECT_EQ(Graph_CheckWeights2(g, c.limit), c.expected) << c.name;
    EXPECT_EQ(Graph_CheckNodeWeights(g, c.limit), c.expected) << c.name;
  }
}

TEST_F(GraphAccessTest, AbsentAttributesPassTheChecks) {
  auto bare = build(3, {{0, 1}, {1, 2}});
  EXPECT_EQ(Graph_CheckWeights(bare.get(), kWeightLimit), 0);
  EXPECT_EQ(Graph_CheckWeights2(bare.get(), kWeightLimit), 0);
  EXPECT_EQ(Graph_CheckNodeWeights(bare.get(), kWeightLimit), 0);
  EXPECT_EQ(Graph_HasNegativeWeight(bare.get()), 0);
  // With 60 but not 61 the second check passes at once, missing 60 values or not.
  auto only60 = build(2, {{0, 1}}, {{kLinkAttrWeight, 1}});
  // Reading 61 would fall back to this missing value, as GraphLink_Weight2 does, but the check of
  // 61 does not follow that fallback.
  GraphLink_SetWeight(GraphNode_GetLink(Graph_GetNode(only60.get(), 0), 0), only60.get(), MissingValue());
  EXPECT_EQ(Graph_CheckWeights(only60.get(), kWeightLimit), -4);
  EXPECT_EQ(Graph_CheckWeights2(only60.get(), kWeightLimit), 0);
}

TEST_F(GraphAccessTest, NegativeWeightsAreThoseBelowZeroAndPresent) {
  struct Case {
    std::vector<double> weights;
    int32_t expected;
  };
  // Negative zero is not below zero, and there is no tolerance, so -1e-300 counts. A missing value
  // is passed over and does not end the search: {missing, -2} still gives 1.
  const Case cases[] = {
      {{1, 2}, 0},
      {{-0.0, 0.0}, 0},
      {{MissingValue(), 4}, 0},
      {{std::numeric_limits<double>::quiet_NaN()}, 0},
      {{3, -1e-300}, 1},
      {{MissingValue(), -2}, 1},
  };
  for (const Case& c : cases) {
    Links chain;
    for (size_t i = 0; i < c.weights.size(); ++i) chain.push_back({static_cast<int32_t>(i), static_cast<int32_t>(i) + 1});
    auto graph = build(static_cast<int32_t>(c.weights.size()) + 1, chain, {{kLinkAttrWeight, 1}});
    int k = 0;
    for (ListNode* e = List_Next(Graph_LinkList(graph.get())); e != nullptr; e = List_Next(e), ++k) {
      GraphLink_SetWeight(static_cast<GraphLink*>(List_Data(e)), graph.get(), c.weights[k]);
    }
    EXPECT_EQ(Graph_HasNegativeWeight(graph.get()), c.expected) << "first weight " << c.weights[0];
  }
}

}  // namespace
