// The compact adjacency against the graph it is built from: every entry as
// the accessors give it, the out- and in-directions against graphs that list
// exactly those links, the lengths' fall-backs, and failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/adjacency/compact_adjacency.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/util/missing_value.h"
#include "host/status.h"
#include "tests/support/graph_fixture.h"
#include "tests/support/random_graph.h"

namespace {

// Builds adjacencies from the fixture's pool and returns them by value. A failed build is reported
// with EXPECT, since ASSERT cannot be used in a function that returns a value; the caller then
// gets the unbuilt object.
class CompactAdjacencyTest : public GraphTest {
 protected:
  CompactAdjacency adjacency_of(const Graph* graph, AdjacencyDirection direction, bool serials = false,
                         AdjacencyLengths lengths = AdjacencyLengths::none) {
    CompactAdjacency adjacency;
    CompactAdjacencyRequest request;
    request.direction = direction;
    request.serials = serials;
    request.lengths = lengths;
    EXPECT_EQ(adjacency.build(graph, settings.pool, request), kStatusOk);
    return adjacency;
  }
};

// (far node, serial) of every entry, node by node.
using Entries = std::vector<std::vector<std::pair<int32_t, int64_t>>>;

// The entries of node v are the half-open range begin(v) to end(v), and the same index e reads the
// far node, serial and length arrays. Without serials the second member is -1. Order within a node
// is kept, so comparing two results also compares entry order.
Entries entries_of(const CompactAdjacency& adjacency) {
  Entries out(static_cast<size_t>(adjacency.node_count()));
  for (int32_t v = 0; v < adjacency.node_count(); ++v)
    for (int64_t e = adjacency.begin(v); e < adjacency.end(v); ++e)
      out[v].push_back({adjacency.far()[e], adjacency.serials() != nullptr ? adjacency.serials()[e] : -1});
  return out;
}

// The same entries read from a graph whose link weights hold the serials,
// plus one, of the links they stand for.
Entries entries_by_weight(const CompactAdjacency& adjacency) {
  // Needs an adjacency built with lengths. A length of 8.0 gives serial 7, and whole numbers this
  // small are exact in a double, so the cast loses nothing.
  Entries out(static_cast<size_t>(adjacency.node_count()));
  for (int32_t v = 0; v < adjacency.node_count(); ++v)
    for (int64_t e = adjacency.begin(v); e < adjacency.end(v); ++e)
      out[v].push_back({adjacency.far()[e], static_cast<int64_t>(adjacency.lengths()[e]) - 1});
  return out;
}

TEST_F(CompactAdjacencyTest, EveryEntryIsTheGraphsAdjacencyInItsOrder) {
  for (const RandomGraphShape& shape : random_graph_shapes(40, 160, 5)) {
    SCOPED_TRACE(testing::Message() << "type " << shape.type << ", parallel " << shape.parallel);
    int32_t status = -1;
    testhost::GraphHandle graph = random_graph(&settings, shape, &status);
    ASSERT_EQ(status, kStatusOk);
    // Both length sources are built over the same graph; far nodes and serials must come out the
    // same whichever is asked for.
    for (AdjacencyLengths lengths : {AdjacencyLengths::weight, AdjacencyLengths::weight2}) {
      CompactAdjacency adjacency = adjacency_of(graph.get(), AdjacencyDirection::every_entry, true, lengths);
      ASSERT_EQ(adjacency.node_count(), Graph_NodeCount(graph.get()));
      // Runs on across the nodes without a reset. Comparing it with begin(v) shows that the ranges
      // follow one another without gaps or overlap, and at the end it must equal the entry count.
      int64_t e = 0;
      for (int32_t v = 0; v < adjacency.node_count(); ++v) {
        const GraphNode* node = Graph_GetNode(graph.get(), v);
        ASSERT_EQ(adjacency.begin(v), e);
        for (int32_t i = 0; i < GraphNode_LinkCount(node); ++i, ++e) {
          const GraphLink* link = GraphNode_GetLink(node, i);
          // Far nodes are stored as node indices, in the order in which GraphNode_GetLink lists
          // the node's links.
          EXPECT_EQ(adjacency.far()[e], GraphLink_OtherEnd(link, node)->index);
          EXPECT_EQ(adjacency.serials()[e], GraphLink_Serial(link, graph.get()));
          double w = lengths == AdjacencyLengths::weight ? GraphLink_Weight(link, graph.get())
                                                         : GraphLink_Weight2(link, graph.get());
          // The accessor may give the missing value, while the adjacency already holds the 1.0
          // that stands in for it.
          if (IsMissingValue(w)) w = 1.0;
          EXPECT_EQ(adjacency.lengths()[e], w);
        }
      }
      EXPECT_EQ(adjacency.entry_count(), e);
    }
  }
}

// Out-entries are the links a type-1 graph of the same links lists (on type
// 2 without self-links, which Dijkstra leaves out there); in-entries those of
// the type-1 graph of the reversed links. Those graphs carry each link's
// serial, plus one, as its weight.
TEST_F(CompactAdjacencyTest, OutAndInEntriesFollowLinkDirection) {
  for (const RandomGraphShape& shape : random_graph_shapes(30, 120, 9)) {
    SCOPED_TRACE(testing::Message() << "type " << shape.type << ", parallel " << shape.parallel);
    int32_t status = -1;
    testhost::GraphHandle graph = random_graph(&settings, shape, &status);
    ASSERT_EQ(status, kStatusOk);
    const Entries out = entries_of(adjacency_of(graph.get(), AdjacencyDirection::out, true));
    const Entries in = entries_of(adjacency_of(graph.get(), AdjacencyDirection::in, true));
    // An undirected link can be walked from either end, so both directions must equal the full
    // adjacency, order and serials included. No reference graphs are needed for this type.
    if (shape.type == kGraphUndirected) {
      const Entries every = entries_of(adjacency_of(graph.get(), AdjacencyDirection::every_entry, true));
      EXPECT_EQ(out, every);
      EXPECT_EQ(in, every);
      continue;
    }
    const int32_t n = Graph_NodeCount(graph.get());
    const auto m = static_cast<size_t>(Graph_LinkCount(graph.get()));
    // Filled in serial order, so position k holds the ends of the link with serial k. The null
    // arguments leave out the arrays this test does not use.
    std::vector<int32_t> from(m), to(m);
    ASSERT_EQ(Graph_GetLinkArrays(graph.get(), from.data(), to.data(), nullptr, nullptr, nullptr, nullptr), 0);
    testhost::EdgeList forward, backward;
    forward.node_count = backward.node_count = n;
    for (size_t k = 0; k < m; ++k) {
      // Skipping a self-link leaves a gap in the weights instead of renumbering. If link 3 is
      // skipped, link 4 still carries weight 5.0 although it becomes the fourth link of the
      // reference graph, so the weight and not the new serial identifies the original link.
      if (shape.type == kGraphDirectedBoth && from[k] == to[k]) continue;
      forward.from.push_back(from[k]);
      forward.to.push_back(to[k]);
      backward.from.push_back(to[k]);
      backward.to.push_back(from[k]);
      forward.weights.push_back(static_cast<double>(k + 1));
      backward.weights.push_back(static_cast<double>(k + 1));
    }
    // Parallel links are kept in both reference graphs; otherwise a pair of nodes joined twice in
    // the original would lose an entry and the comparison would fail.
    const std::vector<testhost::BuildCode> codes = {{kBuildGraphType, kGraphDirected}, {kBuildParallelLinks, 1}};
    testhost::GraphHandle forward_graph(testhost::build_graph(&settings, forward, codes, &status));
    testhost::GraphHandle backward_graph(testhost::build_graph(&settings, backward, codes, &status));
    ASSERT_NE(backward_graph, nullptr);
    // The reference graph is read with every_entry, so this check does not lean on the out and in
    // selection it is meant to test.
    EXPECT_EQ(out, entries_by_weight(adjacency_of(forward_graph.get(), AdjacencyDirection::every_entry, false,
                                           AdjacencyLengths::weight)));
    // With each link reversed, a node's outgoing list in the reference graph holds the links that
    // arrive at it in the original.
    EXPECT_EQ(in, entries_by_weight(adjacency_of(backward_graph.get(), AdjacencyDirection::every_entry, false,
                                          AdjacencyLengths::weight)));
  }
}

TEST_F(CompactAdjacencyTest, FromLinksEqualsTheAdjacencyOfTheGraphTheLinksBuild) {
  for (const RandomGraphShape& shape : random_graph_shapes(30, 150, 13)) {
    SCOPED_TRACE(testing::Message() << "type " << shape.type << ", parallel " << shape.parallel);
    // One edge list feeds both sides: the graph builder here and build_from_links below. The type
    // and the parallel setting must match as well, since both decide which entries a link leaves.
    const testhost::EdgeList edges = random_links(shape);
    int32_t status = -1;
    testhost::GraphHandle graph(testhost::build_graph(
        &settings, edges, {{kBuildGraphType, shape.type}, {kBuildParallelLinks, shape.parallel ? 1 : 0}}, &status));
    ASSERT_EQ(status, kStatusOk);
    CompactAdjacency from_links;
    ASSERT_EQ(from_links.build_from_links(settings.pool, shape.nodes, shape.type, shape.parallel,
                                          static_cast<int64_t>(edges.from.size()), edges.from.data(), edges.to.data()),
              kStatusOk);
    // No serials are asked for on either side, so the comparison rests on the far nodes and their
    // order.
    EXPECT_EQ(entries_of(from_links), entries_of(adjacency_of(graph.get(), AdjacencyDirection::every_entry)));
  }
  CompactAdjacency adjacency;
  // One link from 0 to 3, with the from and to arrays overlapping in the same two values. Three
  // nodes allow only 0 to 2, so the build is refused and leaves no offsets.
  const int32_t ends[] = {0, 3};
  EXPECT_EQ(adjacency.build_from_links(settings.pool, 3, 0, false, 1, ends, ends + 1), kStatusBadArgument);
  EXPECT_EQ(adjacency.offsets(), nullptr);
}

// Links 0-1 (60: 2, 61: missing), 1-2 (60: missing, 61: 5) and 2-0 (60: 3,
// 61 not written), on graphs declaring 60 and 61, 60 alone, or neither.
TEST_F(CompactAdjacencyTest, LengthsFallBackAsThePathSearchesReadThem) {
  struct Case {
    std::vector<testhost::BuildCode> codes;
    std::vector<double> weight;   // lengths of node 0's entries (to 1, to 2)
    std::vector<double> weight2;
  };
  // With both attributes declared, link 0-1 has a missing second weight and reads as 1.0, while
  // link 2-0 was not written and reads as a plain 0.0. With 60 alone, the second weight falls back
  // to the first. With neither, each length is 1.0.
  const Case cases[] = {
      {{{kLinkAttrWeight, 1}, {kLinkAttrWeight2, 1}}, {2.0, 3.0}, {1.0, 0.0}},
      {{{kLinkAttrWeight, 1}}, {2.0, 3.0}, {2.0, 3.0}},
      {{}, {1.0, 1.0}, {1.0, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes.size());
    int32_t status = -1;
    testhost::GraphHandle graph = build(3, {{0, 1}, {1, 2}, {2, 0}}, c.codes);
    GraphLink* links[3];
    // The ends k and (k + 1) % 3 give the links 0-1, 1-2 and 2-0.
    for (int32_t k = 0; k < 3; ++k) links[k] = Graph_FindLink(graph.get(), k, (k + 1) % 3, &status);
    // The setters are called in all three cases, also where the attribute is not declared; the
    // expected lengths show that such a write leaves no trace.
    GraphLink_SetWeight(links[0], graph.get(), 2.0);
    GraphLink_SetWeight2(links[0], graph.get(), MissingValue());
    GraphLink_SetWeight(links[1], graph.get(), MissingValue());
    GraphLink_SetWeight2(links[1], graph.get(), 5.0);
    GraphLink_SetWeight(links[2], graph.get(), 3.0);
    for (AdjacencyLengths lengths : {AdjacencyLengths::weight, AdjacencyLengths::weight2}) {
      CompactAdjacency adjacency = adjacency_of(graph.get(), AdjacencyDirection::every_entry, false, lengths);
      const std::vector<double>& expected = lengths == AdjacencyLengths::weight ? c.weight : c.weight2;
      // Node 0 comes first, so its two entries are at positions 0 and 1. Link 1-2 does not touch
      // it, and neither its 5.0 nor its missing weight may appear here.
      EXPECT_EQ(std::vector<double>(adjacency.lengths(), adjacency.lengths() + 2), expected);
    }
  }
}

// Any not-a-number weight is missing, whatever its sign and payload: it
// counts 1 like the missing value, never as a length no search can compare.
TEST_F(CompactAdjacencyTest, NotANumberWeightsReadAsMissing) {
  const double payloads[] = {MissingValue(), std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::signaling_NaN()};
  // A NaN compares unequal to every value, itself included, so recognising one cannot rest on
  // equality with the missing value.
  for (double nan : payloads) {
    EXPECT_TRUE(IsMissingValue(nan));
    int32_t status = -1;
    testhost::GraphHandle graph = build(2, {{0, 1}}, {{kLinkAttrWeight, 1}, {kLinkAttrWeight2, 1}});
    GraphLink* link = Graph_FindLink(graph.get(), 0, 1, &status);
    GraphLink_SetWeight(link, graph.get(), nan);
    GraphLink_SetWeight2(link, graph.get(), nan);
    for (AdjacencyLengths lengths : {AdjacencyLengths::weight, AdjacencyLengths::weight2}) {
      CompactAdjacency adjacency = adjacency_of(graph.get(), AdjacencyDirection::every_entry, false, lengths);
      EXPECT_EQ(adjacency.lengths()[0], 1.0);
    }
  }
  // Infinity is not a NaN: it compares normally and so stays a real length.
  EXPECT_FALSE(IsMissingValue(std::numeric_limits<double>::infinity()));
}

TEST_F(CompactAdjacencyTest, AllocationFailuresLeaveNothingBehind) {
  for (int32_t type : {kGraphUndirected, kGraphDirected, kGraphDirectedBoth}) {
    SCOPED_TRACE(type);
    int32_t status = -1;
    testhost::GraphHandle graph = random_graph(&settings, {type, true, 20, 60, 3}, &status);
    ASSERT_EQ(status, kStatusOk);
    for (AdjacencyDirection direction :
         {AdjacencyDirection::every_entry, AdjacencyDirection::out, AdjacencyDirection::in}) {
      // Serials and lengths are both requested, so that the sweep also fails the allocations of
      // these optional arrays.
      CompactAdjacencyRequest request{direction, true, AdjacencyLengths::weight};
      const int64_t failures = sweep_allocation_failures([&] {
        CompactAdjacency adjacency;
        const int32_t rc = adjacency.build(graph.get(), settings.pool, request);
        // The offsets are null exactly when the build failed, which lets a caller tell an unbuilt
        // adjacency by that pointer alone.
        EXPECT_EQ(adjacency.offsets() == nullptr, rc != kStatusOk);
        return rc;
      });
      // Guards against a sweep that met no allocation at all and would therefore prove nothing.
      EXPECT_GT(failures, 0);
    }
    const testhost::EdgeList edges = random_links({type, false, 20, 60, 3});
    const int64_t failures = sweep_allocation_failures([&] {
      // Built inside the lambda, so each attempt starts from an empty adjacency and destroys it
      // before the next.
      CompactAdjacency adjacency;
      return adjacency.build_from_links(settings.pool, 20, type, false, 60, edges.from.data(), edges.to.data());
    });
    EXPECT_GT(failures, 0);
  }
}

TEST_F(CompactAdjacencyTest, RefusesAHostGraphWhoseNodeIndexLeavesTheGraph) {
  testhost::GraphHandle graph = build(4, {{0, 1}, {1, 2}, {2, 3}});
  GraphNode* node = Graph_GetNode(graph.get(), 2);
  // Four nodes allow indices 0 to 3. A far node of 7 would send a reader of the adjacency past the
  // end of the offsets, so the build must refuse the graph and not copy the index.
  node->index = 7;
  CompactAdjacency adjacency;
  EXPECT_EQ(adjacency.build(graph.get(), settings.pool, CompactAdjacencyRequest{}), kStatusBadArgument);
  EXPECT_EQ(adjacency.offsets(), nullptr);
  // Put back before the last checks, so that the refusal with a null pool comes from the pool and
  // not from the graph.
  node->index = 2;
  EXPECT_EQ(adjacency.build(nullptr, settings.pool, CompactAdjacencyRequest{}), kStatusBadArgument);
  EXPECT_EQ(adjacency.build(graph.get(), nullptr, CompactAdjacencyRequest{}), kStatusBadArgument);
}

}  // namespace
