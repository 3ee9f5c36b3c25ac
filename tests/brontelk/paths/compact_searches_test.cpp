// The searches over a compact adjacency against the searches over the graph,
// from every source of random graphs of each type: the same predecessors,
// distances and colours bit for bit, for Dijkstra the same heap work, and
// for the depth-first traversal the same steps in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "brontelk/src/paths/compact_dfs.h"
#include "brontelk/src/paths/compact_searches.h"
#include "brontelk/src/paths/dijkstra.h"
#include "brontelk/src/paths/graph_dfs.h"
#include "brontelk/src/paths/path_distance.h"
#include "brontelk/src/paths/path_work_head.h"
#include "brontelk/src/paths/unweighted_paths.h"
#include "core/adjacency/compact_adjacency.h"
#include "core/containers/indexed_heap.h"
#include "host/status.h"
#include "tests/support/graph_fixture.h"
#include "tests/support/random_graph.h"

namespace {

using CompactSearchTest = GraphTest;

// Runs each compact search beside its counterpart on the same random graph and compares everything
// the two produce. The shortest-path tests build the adjacency once for a graph and choice of
// lengths, then go through all sources, filling one Arrays for each side and passing both to
// expect_same. Heaps and queues outlive a single search, so a search has to cope with what the one
// before it left there. The depth-first test has no arrays to compare; it writes the steps of both
// traversals into strings and compares those.
struct Arrays {
  explicit Arrays(int32_t n) : pred(n), colour(n), dist(n) {}
  std::vector<int32_t> pred, colour;
  std::vector<double> dist;

  // As bit patterns, two distances that differ only in the last bit, or 0.0 and -0.0, count as
  // different, which a comparison of doubles with a tolerance would let pass.
  std::vector<uint64_t> dist_bits() const {
    std::vector<uint64_t> bits;
    for (double d : dist) bits.push_back(bits_of(d));
    return bits;
  }
};

// Equal predecessors ask for more than equal distances: where several shortest paths tie, both
// searches must settle on the same one, so the order in which links are visited matters.
void expect_same(const Arrays& graph_search, const Arrays& compact_search) {
  EXPECT_EQ(compact_search.pred, graph_search.pred);
  EXPECT_EQ(compact_search.colour, graph_search.colour);
  EXPECT_EQ(compact_search.dist_bits(), graph_search.dist_bits());
}

TEST_F(CompactSearchTest, HopsEqualTheUnweightedSearchFromEverySource) {
  for (const RandomGraphShape& shape : random_graph_shapes(40, 110, 21)) {
    SCOPED_TRACE(testing::Message() << "type " << shape.type << ", parallel " << shape.parallel);
    int32_t status = -1;
    testhost::GraphHandle graph = random_graph(&settings, shape, &status);
    ASSERT_EQ(status, kStatusOk);
    const int32_t n = Graph_NodeCount(graph.get());
    CompactAdjacency adjacency;
    ASSERT_EQ(adjacency.build(graph.get(), settings.pool, CompactAdjacencyRequest{}), kStatusOk);
    std::vector<int32_t> queue(static_cast<size_t>(n));
    for (int32_t s = 0; s < n; ++s) {
      // New zeroed arrays for every source, so neither search can lean on marks of the previous
      // one; the test from clean arrays below does the opposite.
      Arrays expected(n), actual(n);
      ASSERT_EQ(GraphShortPath_DijkstraUnWeighted(graph.get(), nullptr, &settings, s, expected.pred.data(),
                                                  expected.dist.data(), nullptr, expected.colour.data(), nullptr,
                                                  nullptr),
                kStatusOk);
      CompactPaths_Hops(adjacency, s, actual.pred.data(), actual.dist.data(), actual.colour.data(), queue.data());
      expect_same(expected, actual);
    }
  }
}

TEST_F(CompactSearchTest, DijkstraEqualsTheGraphSearchHeapOperationForHeapOperation) {
  for (const RandomGraphShape& shape : random_graph_shapes(40, 110, 23)) {
    int32_t status = -1;
    testhost::GraphHandle graph = random_graph(&settings, shape, &status);
    ASSERT_EQ(status, kStatusOk);
    const int32_t n = Graph_NodeCount(graph.get());
    // The same choice goes to both sides, to the graph search as an argument and to the adjacency
    // as the lengths it is built with. If they disagreed, the two would measure different links.
    for (int32_t second : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "type " << shape.type << ", parallel " << shape.parallel
                                      << ", second weights " << second);
      CompactAdjacency adjacency;
      const CompactAdjacencyRequest request{AdjacencyDirection::out, false,
                                            second != 0 ? AdjacencyLengths::weight2 : AdjacencyLengths::weight};
      ASSERT_EQ(adjacency.build(graph.get(), settings.pool, request), kStatusOk);
      // One heap for each side, so that their comparison counts can be set against each other.
      IndexedHeap* heap = IndexedHeap_Create(&settings, n);
      IndexedHeap* compact_heap = IndexedHeap_Create(&settings, n);
      for (int32_t s = 0; s < n; ++s) {
        Arrays expected(n), actual(n);
        // The head points into this source's colour and distance arrays, so it is made anew each
        // time; only the heap carries over.
        GraphPathWorkHead head{&settings, n, 0, expected.colour.data(), expected.dist.data(), heap};
        ASSERT_EQ(GraphShortPath_DijkstraMem(graph.get(), nullptr, &settings, second, 0, s, expected.colour.data(),
                                             expected.pred.data(), expected.dist.data(), nullptr, &head),
                  kStatusOk);
        CompactPaths_Dijkstra(adjacency, s, actual.colour.data(), actual.pred.data(), actual.dist.data(),
                              compact_heap);
        expect_same(expected, actual);
        // Equal arrays could still come from different heap work. Checking the counts after every
        // source shows the first one at which the two part.
        EXPECT_EQ(IndexedHeap_Comparisons(compact_heap), IndexedHeap_Comparisons(heap));
      }
      IndexedHeap_Destroy(heap);
      IndexedHeap_Destroy(compact_heap);
    }
  }
}

// The searches from clean arrays, one after the other from every source with
// only the reached nodes forgotten in between, on sparse graphs where most
// searches reach few nodes: the arrays as the searches that clean every node
// leave them, and the reached list exactly the nodes at a finite distance.
TEST_F(CompactSearchTest, SearchesFromCleanArraysEqualTheFullSearches) {
  for (const RandomGraphShape& shape : random_graph_shapes(40, 30, 29)) {
    int32_t status = -1;
    testhost::GraphHandle graph = random_graph(&settings, shape, &status);
    ASSERT_EQ(status, kStatusOk);
    const int32_t n = Graph_NodeCount(graph.get());
    CompactAdjacency adjacency;
    const CompactAdjacencyRequest request{AdjacencyDirection::out, false, AdjacencyLengths::weight};
    ASSERT_EQ(adjacency.build(graph.get(), settings.pool, request), kStatusOk);
    IndexedHeap* heap = IndexedHeap_Create(&settings, n);
    for (bool dijkstra : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << shape.type << ", parallel " << shape.parallel << ", dijkstra "
                                      << dijkstra);
      Arrays reused(n);
      // Room for all n nodes, as a search may reach the whole graph.
      std::vector<int32_t> reached(static_cast<size_t>(n));
      // Zero makes the first call of CompactPaths_Forget a no-op, which is right because the
      // arrays have just been cleaned.
      int32_t count = 0;
      CompactPaths_Clean(n, reused.pred.data(), reused.dist.data(), reused.colour.data());
      for (int32_t s = 0; s < n; ++s) {
        Arrays expected(n);
        std::vector<int32_t> queue(static_cast<size_t>(n));
        // Has to come before the search, while list and count still describe the previous source.
        // A reached node missing from that list would keep its old marks and spoil the comparison
        // at a later source.
        CompactPaths_Forget(reached.data(), count, reused.pred.data(), reused.dist.data(), reused.colour.data());
        if (dijkstra) {
          CompactPaths_Dijkstra(adjacency, s, expected.colour.data(), expected.pred.data(), expected.dist.data(), heap);
          count = CompactPaths_DijkstraReached(adjacency, s, reused.colour.data(), reused.pred.data(),
                                               reused.dist.data(), heap, reached.data());
        } else {
          CompactPaths_Hops(adjacency, s, expected.pred.data(), expected.dist.data(), expected.colour.data(),
                            queue.data());
          count = CompactPaths_HopsReached(adjacency, s, reused.pred.data(), reused.dist.data(),
                                           reused.colour.data(), reached.data());
        }
        expect_same(expected, reused);
        // The source itself is always reached, at distance 0, so the list is never empty, and it
        // must stand first.
        ASSERT_GE(count, 1);
        EXPECT_EQ(reached[0], s);
        std::vector<int32_t> listed(reached.begin(), reached.begin() + count);
        // The search lists nodes in its own order, while the finite ones are gathered by rising
        // index. Sorting removes that difference but keeps duplicates, so a node listed twice
        // fails the comparison.
        std::sort(listed.begin(), listed.end());
        // Taken from the full search and not from the reused arrays, so that the list is checked
        // against an independent result.
        std::vector<int32_t> finite;
        for (int32_t v = 0; v < n; ++v)
          if (expected.dist[static_cast<size_t>(v)] < kInfiniteDistance) finite.push_back(v);
        EXPECT_EQ(listed, finite);
      }
    }
    IndexedHeap_Destroy(heap);
  }
}

// Steps of a depth-first traversal, one letter and the nodes each.
struct StepLog {
  std::string steps;
  // A v of -1 means that the step has one node; index 0 is a real node and is written. For
  // example, add('t', 3, 7) appends "t3>7 " and add('d', 3) appends "d3 ".
  void add(char step, int32_t u, int32_t v = -1) {
    steps += step + std::to_string(u) + (v >= 0 ? ">" + std::to_string(v) : std::string()) + " ";
  }
};

// Writes node indices instead of pointers, because the compact traversal knows its nodes only by
// index. The 0 it returns lets the traversal go on.
int32_t log_of(void* user, char step, const GraphNode* u, const GraphNode* v = nullptr) {
  static_cast<StepLog*>(user)->add(step, u->index, v != nullptr ? v->index : -1);
  return 0;
}

// The compact side of the log. The comma operator records the step and then yields 0. The link
// position is ignored, as the graph callbacks ignore their link, so the logs do not tell which of
// several parallel links was taken. log must be set before the traversal starts.
struct LoggingVisitor : CompactDfsVisitor {
  StepLog* log;
  int32_t start(int32_t v) { return log->add('s', v), 0; }
  int32_t discover(int32_t v) { return log->add('d', v), 0; }
  int32_t finish(int32_t v) { return log->add('f', v), 0; }
  int32_t tree_edge(int64_t, int32_t u, int32_t v) { return log->add('t', u, v), 0; }
  int32_t back_edge(int64_t, int32_t u, int32_t v) { return log->add('b', u, v), 0; }
};

TEST_F(CompactSearchTest, DepthFirstStepsEqualTheDirectedTraversalOfTheGraph) {
  // The callbacks are plain function pointers, so their lambdas capture nothing and get the log
  // through the user argument. Any callback not set here stays null.
  GraphDFSVisitor visitor{};
  visitor.start = [](const Graph*, const GraphNode* v, void* user) { return log_of(user, 's', v); };
  visitor.discover = [](const Graph*, const GraphNode* v, void* user) { return log_of(user, 'd', v); };
  visitor.finish = [](const Graph*, const GraphNode* v, void* user) { return log_of(user, 'f', v); };
  visitor.tree_edge = [](const Graph*, const GraphLink*, const GraphNode* u, const GraphNode* v, void* user) {
    return log_of(user, 't', u, v);
  };
  visitor.back_edge = [](const Graph*, const GraphLink*, const GraphNode* u, const GraphNode* v, void* user) {
    return log_of(user, 'b', u, v);
  };
  for (const RandomGraphShape& shape : random_graph_shapes(40, 90, 29)) {
    SCOPED_TRACE(testing::Message() << "type " << shape.type << ", parallel " << shape.parallel);
    int32_t status = -1;
    testhost::GraphHandle graph = random_graph(&settings, shape, &status);
    ASSERT_EQ(status, kStatusOk);
    StepLog expected, actual;
    ASSERT_EQ(GraphDFS_Traverse(graph.get(), &visitor, &expected), kStatusOk);
    CompactAdjacency adjacency;
    ASSERT_EQ(adjacency.build(graph.get(), settings.pool, CompactAdjacencyRequest{}), kStatusOk);
    LoggingVisitor logging;
    logging.log = &actual;
    ASSERT_EQ(CompactDfs_Traverse(adjacency, settings.pool, logging), kStatusOk);
    // One comparison covers the kind, the nodes and the order of every step, over all starts of
    // the traversal.
    EXPECT_EQ(actual.steps, expected.steps);
  }
}

}  // namespace
