// Shortest paths: Dijkstra and the unweighted search against networkx on
// random graphs of each type, the order of Dijkstra's callbacks (parallel
// links, self-links, type-2 in-links, the 1e-14 rule in any unit, an early
// finish), the failure rows in their order, heap reuse through the work head
// and allocation-free reuse of a state over many sources.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brontelk/src/paths/dijkstra.h"
#include "brontelk/src/paths/graph_bfs.h"
#include "core/graph/init_flag_check.h"
#include "brontelk/src/paths/path_distance.h"
#include "brontelk/src/paths/path_work_head.h"
#include "brontelk/src/paths/shortest_path_state.h"
#include "brontelk/src/paths/unweighted_paths.h"
#include "core/containers/indexed_heap.h"
#include "core/containers/list.h"
#include "core/containers/queue.h"
#include "tests/reference/shortest_path_expected.h"
#include "tests/support/graph_fixture.h"
#include "tests/support/traversal_log.h"

namespace {

constexpr double kInf = kInfiniteDistance;

class ShortestPathTest : public GraphTest {
 protected:
  // A weighted graph (attribute 60) of the type, with the shortest-path flags.
  testhost::GraphHandle weighted(int32_t type, int32_t n, const Links& links, const std::vector<double>& weights,
                                 std::vector<testhost::BuildCode> extra = {}) {
    // weights[i] belongs to links[i]. An empty weights vector gives a graph without lengths, on
    // which Dijkstra counts each link as 1.
    testhost::EdgeList edges;
    edges.node_count = n;
    for (size_t i = 0; i < links.size(); ++i) {
      edges.from.push_back(links[i].first);
      edges.to.push_back(links[i].second);
    }
    edges.weights = weights;
    std::vector<testhost::BuildCode> codes = {{kBuildGraphType, type}, {kBuildShortestPath, 1}};
    codes.insert(codes.end(), extra.begin(), extra.end());
    int32_t status = -1;
    testhost::GraphHandle graph(testhost::build_graph(&settings, edges, codes, &status));
    // A fatal ASSERT needs a function returning void, so this helper can only record the failure
    // and still hand back the handle.
    EXPECT_EQ(status, kStatusOk);
    return graph;
  }

  // The list starts with a head that carries no link, hence the first List_Next. Callers pair the
  // i-th entry with the i-th link they gave to the builder.
  static std::vector<GraphLink*> links_of(const Graph* graph) {
    std::vector<GraphLink*> out;
    for (ListNode* e = List_Next(Graph_LinkList(graph)); e != nullptr; e = List_Next(e)) {
      out.push_back(static_cast<GraphLink*>(List_Data(e)));
    }
    return out;
  }

  // Runs Dijkstra from source into fresh arrays.
  struct Run {
    // Handed back instead of asserted, because several tests expect a refusal and then look at the
    // arrays.
    int32_t status;
    std::vector<int32_t> colour, pred;
    std::vector<double> dist, dist2;
  };
  // second makes attribute 61 choose the paths, while check_second only has its values validated.
  // Without with_dist2 a null array is passed and dist2 keeps its fill.
  Run dijkstra(const Graph* graph, int32_t source, const GraphShortPathVisitor* visitor = nullptr, void* user = nullptr,
               int32_t second = 0, int32_t check_second = 0, bool with_dist2 = false) {
    const int32_t n = Graph_NodeCount(graph);
    // The -7 is neither a colour, a node index nor a distance, so an entry still holding it was
    // not written by the call.
    Run r{0, std::vector<int32_t>(n, -7), std::vector<int32_t>(n, -7), std::vector<double>(n, -7.0),
          std::vector<double>(n, -7.0)};
    r.status = GraphShortPath_DijkstraMem(graph, visitor, &settings, second, check_second, source, r.colour.data(),
                                          r.pred.data(), r.dist.data(), with_dist2 ? r.dist2.data() : nullptr, user);
    return r;
  }
};

TEST_F(ShortestPathTest, InfiniteDistanceHasItsBitPattern) {
  // Bits are compared, not values, because the other tests match unreached distances against this
  // constant exactly.
  EXPECT_EQ(bits_of(kInfiniteDistance), kInfiniteDistanceBits);
}

// Command: python3 tests/reference/shortest_path_reference.py > tests/reference/shortest_path_expected.h
TEST_F(ShortestPathTest, DistancesAndHopsAgreeWithNetworkx) {
  for (size_t g = 0; g < kShortestPathReference.size(); ++g) {
    const ShortestPathReference& ref = kShortestPathReference[g];
    SCOPED_TRACE("graph " + std::to_string(g) + " of type " + std::to_string(ref.type));
    Links links;
    std::vector<double> weights;
    for (const auto& l : ref.links) {
      links.push_back({l[0], l[1]});
      weights.push_back(l[2]);
    }
    auto graph = weighted(ref.type, kReferenceNodes, links, weights);
    int32_t status = -1;
    // One state serves both searches for every source. Each call must overwrite whatever the one
    // before left in the arrays, or a later source would fail here.
    GraphShortPathState* state = GraphShortPath_CreateState(graph.get(), nullptr, &status);
    ASSERT_EQ(status, kStatusOk);
    std::vector<double> dist2(kReferenceNodes);
    for (int32_t s = 0; s < kReferenceNodes; ++s) {
      ASSERT_EQ(GraphShortPath_DijkstraMem(graph.get(), nullptr, &settings, 0, 0, s, state->colour, state->pred,
                                           state->dist, dist2.data(), nullptr),
                kStatusOk);
      for (int32_t v = 0; v < kReferenceNodes; ++v) {
        // A negative reference entry marks a node that cannot be reached from s.
        const int32_t expected = ref.dijkstra[s][v];
        // The reference lengths are whole numbers, so the double sums can be compared without a
        // tolerance.
        EXPECT_EQ(state->dist[v], expected < 0 ? kInf : expected) << s << " to " << v;
        EXPECT_EQ(dist2[v], state->dist[v]) << "without attribute 61 the second lengths are the first";
        if (expected < 0) {
          EXPECT_EQ(state->colour[v], 0);
          // An unreached node is its own predecessor, and so is the source. Only the distance or
          // the colour tells the two apart.
          EXPECT_EQ(state->pred[v], v);
        } else if (v != s) {
          // The predecessor lies on a shortest path.
          const int32_t p = state->pred[v];
          EXPECT_EQ(state->colour[v], 2);
          // Ties allow more than one right predecessor, so no fixed node is expected: the
          // reference length to p plus the link p to v must give the length to v.
          EXPECT_EQ(ref.dijkstra[s][p] + GraphLink_Weight(Graph_FindLink(graph.get(), p, v, nullptr), graph.get()),
                    expected);
        }
      }
      // Dijkstra leaves its source grey, since it does not finish it like the other nodes.
      EXPECT_EQ(state->colour[s], 1);
      EXPECT_EQ(state->pred[s], s);

      // This call overwrites the pred, dist and colour arrays that Dijkstra filled, so the
      // Dijkstra results have to be compared before it. It takes pred and dist ahead of the
      // colours, unlike the Dijkstra call above.
      ASSERT_EQ(GraphShortPath_DijkstraUnWeighted(graph.get(), nullptr, &settings, s, state->pred, state->dist,
                                                  nullptr, state->colour, state->queue, nullptr),
                kStatusOk);
      for (int32_t v = 0; v < kReferenceNodes; ++v) {
        const int32_t expected = ref.hops[s][v];
        EXPECT_EQ(state->dist[v], expected < 0 ? kInf : expected) << s << " to " << v;
        // The source has 0 hops and no nearer predecessor. A node at 3 hops must have one at 2.
        if (expected > 0) {
          EXPECT_EQ(ref.hops[s][state->pred[v]], expected - 1);
        }
        if (expected < 0) {
          EXPECT_EQ(state->pred[v], v);
        }
      }
    }
    GraphShortPath_FreeState(state);
  }
}

TEST_F(ShortestPathTest, WithoutLinkWeightsDistancesAreHops) {
  const ShortestPathReference& ref = kShortestPathReference[0];
  Links links;
  for (const auto& l : ref.links) links.push_back({l[0], l[1]});
  // Only the links of the reference are used. With no weights given, Dijkstra has to reproduce the
  // hop table instead of the length table.
  auto graph = weighted(0, kReferenceNodes, links, {});
  for (int32_t s = 0; s < kReferenceNodes; ++s) {
    const Run r = dijkstra(graph.get(), s);
    ASSERT_EQ(r.status, kStatusOk);
    for (int32_t v = 0; v < kReferenceNodes; ++v) EXPECT_EQ(r.dist[v], ref.hops[s][v] < 0 ? kInf : ref.hops[s][v]);
  }
}

// In the expected log R is a link that improved its far node and K one that did not; I, D, X and F
// are init, discover, examine and finish. dist and pred are the final arrays, with infinity and
// the node itself for what was not reached.
struct ShortestPathOrderCase {
  const char* name;
  int32_t type;
  int32_t n;
  std::vector<std::pair<int32_t, int32_t>> links;
  std::vector<double> weights;
  int32_t source;
  std::string expected;
  std::vector<double> dist;
  std::vector<int32_t> pred;
};

TEST_F(ShortestPathTest, DijkstraCallbackOrder) {
  const double inf = kInf;
  // The improvement is reported before the discovery it causes, so R0:0>1 precedes D1. In the
  // first row the lengths 1 and 2 add up to 3 at node 2. In the row with the shorter second link,
  // link 1 first gives node 1 the key 3, then link 0 lowers it to 1 while the node is still in the
  // heap.
  const std::vector<ShortestPathOrderCase> cases = {
      // The source is discovered but never examined or finished; an isolated
      // node is only initialised.
      {"path", 1, 4, {{0, 1}, {1, 2}}, {1, 2}, 0, "I0 I1 I2 I3 D0 R0:0>1 D1 X1 R1:1>2 D2 F1 X2 F2", {0, 1, 3, inf},
       {0, 0, 1, 3}},
      // Equal parallel links: the first scanned (the newer) relaxes, the other does not.
      {"parallel equal", 0, 2, {{0, 1}, {0, 1}}, {1, 1}, 0, "I0 I1 D0 R1:0>1 D1 K0:0>1 X1 K1:1>0 K0:1>0 F1", {0, 1},
       {0, 0}},
      // A shorter second link relaxes again by a decrease of the key: one discovery.
      {"parallel shorter", 0, 2, {{0, 1}, {0, 1}}, {1, 3}, 0, "I0 I1 D0 R1:0>1 D1 R0:0>1 X1 K1:1>0 K0:1>0 F1", {0, 1},
       {0, 0}},
      // A self-link at the source is not relaxed, even of length 0.
      {"self-link", 1, 2, {{0, 0}, {0, 1}}, {0, 1}, 0, "I0 I1 D0 K0:0>0 R1:0>1 D1 X1 F1", {0, 1}, {0, 0}},
      // Type 2: out-links only, at the source as later.
      {"type 2 from 0", 2, 3, {{1, 0}, {2, 1}}, {1, 1}, 0, "I0 I1 I2 D0", {0, inf, inf}, {0, 1, 2}},
      {"type 2 from 2", 2, 3, {{1, 0}, {2, 1}}, {1, 1}, 2, "I0 I1 I2 D2 R1:2>1 D1 X1 R0:1>0 D0 F1 X0 F0", {2, 1, 0},
       {1, 2, 2}},
      // A link to a finished node is not relaxed.
      {"finished", 1, 3, {{0, 1}, {0, 2}, {2, 1}, {1, 2}}, {1, 3, 1, 1}, 0,
       "I0 I1 I2 D0 R0:0>1 D1 R1:0>2 D2 X1 R3:1>2 F1 X2 K2:2>1 F2", {0, 1, 2}, {0, 0, 1}},
  };
  for (const ShortestPathOrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The code for parallel links is set for every row, though only the two parallel rows repeat a
    // link.
    auto graph = weighted(c.type, c.n, c.links, c.weights, {{kBuildParallelLinks, 1}});
    TraversalLog log(graph.get(), kPathLetters);
    const GraphShortPathVisitor visitor = logging_path_visitor();
    const Run r = dijkstra(graph.get(), c.source, &visitor, &log);
    ASSERT_EQ(r.status, kStatusOk);
    EXPECT_EQ(log.text(), c.expected);
    EXPECT_EQ(r.dist, c.dist);
    EXPECT_EQ(r.pred, c.pred);
    EXPECT_EQ(r.colour[c.source], 1);
  }
}

TEST_F(ShortestPathTest, UnweightedSearchWalksInLinksOfType2) {
  // The same graph from the same source as the row "type 2 from 0" above, where Dijkstra reaches
  // nothing. This search walks both links against their direction, so the two searches are not
  // interchangeable on type 2.
  auto graph = weighted(2, 3, {{1, 0}, {2, 1}}, {1, 1});
  std::vector<int32_t> pred(3);
  std::vector<double> hops(3);
  // The second lengths, colours, queue and user record may all be null; pred and the hop counts
  // are what the caller wants here.
  ASSERT_EQ(GraphShortPath_DijkstraUnWeighted(graph.get(), nullptr, &settings, 0, pred.data(), hops.data(), nullptr,
                                              nullptr, nullptr, nullptr),
            kStatusOk);
  EXPECT_EQ(hops, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(pred, (std::vector<int32_t>{0, 0, 1}));
}

// Node 2 lies at half the scale and leaves the heap before node 1, so the link 2>1 is examined
// while node 1 can still be improved. At scale 1 a gain of 5e-15 is below 1e-14 and is ignored; a
// gain of 2e-14 is taken.
TEST_F(ShortestPathTest, ImprovementMustExceedOneEMinus14OfTheLength) {
  struct Case {
    double shorter_by;
    bool relaxed;
  };
  // 0 -> 1 of length 1, then 0 -> 2 -> 1 of length 1 - shorter_by, every
  // length times the scale: the choice is the same in any unit.
  for (const double scale : {1.0, 1e-9, 1e9}) {
    for (const Case& c : {Case{0.0, false}, Case{5e-15, false}, Case{2e-14, true}}) {
      SCOPED_TRACE(testing::Message() << "shorter by " << c.shorter_by << ", lengths x " << scale);
      auto graph = weighted(1, 3, {{0, 1}, {0, 2}, {2, 1}}, {scale, 0.5 * scale, (0.5 - c.shorter_by) * scale});
      TraversalLog log(graph.get(), kPathLetters);
      const GraphShortPathVisitor visitor = logging_path_visitor();
      const Run r = dijkstra(graph.get(), 0, &visitor, &log);
      ASSERT_EQ(r.status, kStatusOk);
      EXPECT_EQ(r.pred[1], c.relaxed ? 2 : 0);
      // The expected length is added up from the two link lengths as the search does it. Writing
      // it as the scale minus the gain could round differently and break the exact comparison.
      EXPECT_EQ(r.dist[1], c.relaxed ? 0.5 * scale + (0.5 - c.shorter_by) * scale : scale);
      EXPECT_NE(log.text().find(c.relaxed ? "R2:2>1" : "K2:2>1"), std::string::npos) << log.text();
    }
  }
}

TEST_F(ShortestPathTest, SecondWeightsChooseOrMeasureThePaths) {
  // 0 -> 1 -> 2 is short in attribute 60, 0 -> 2 short in attribute 61.
  auto graph = weighted(1, 3, {{0, 1}, {1, 2}, {0, 2}}, {1, 1, 5}, {{kLinkAttrWeight2, 1}});
  const std::vector<double> second = {10, 10, 1};
  const auto links = links_of(graph.get());
  for (size_t i = 0; i < links.size(); ++i) ASSERT_EQ(GraphLink_SetWeight2(links[i], graph.get(), second[i]), 0);

  Run first = dijkstra(graph.get(), 0, nullptr, nullptr, 0, 0, true);
  // By attribute 60 the way over node 1 costs 1 + 1 = 2 and beats the direct 5. dist2 measures
  // that same path in attribute 61, 10 + 10 = 20, although the direct link would cost only 1
  // there.
  EXPECT_EQ(first.dist, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(first.dist2, (std::vector<double>{0, 10, 20}));
  Run by_second = dijkstra(graph.get(), 0, nullptr, nullptr, 1, 0, true);
  // With attribute 61 in charge the direct link wins with 1 against 20. dist now holds attribute
  // 61 too, which is why both arrays agree.
  EXPECT_EQ(by_second.dist, (std::vector<double>{0, 10, 1}));
  EXPECT_EQ(by_second.dist2, (std::vector<double>{0, 10, 1}));

  // The unweighted search measures its tree paths in attribute 61.
  std::vector<int32_t> pred(3);
  std::vector<double> hops(3), len2(3);
  ASSERT_EQ(GraphShortPath_DijkstraUnWeighted(graph.get(), nullptr, &settings, 0, pred.data(), hops.data(),
                                              len2.data(), nullptr, nullptr, nullptr),
            kStatusOk);
  EXPECT_EQ(hops, (std::vector<double>{0, 1, 1}));
  // The fewest hops decide the tree, here the direct links to nodes 1 and 2, and their second
  // lengths are only summed along it.
  EXPECT_EQ(len2, (std::vector<double>{0, 10, 1}));
}

TEST_F(ShortestPathTest, HopCountsAndLengthsOfLongChains) {
  // A path of 3000 nodes from its middle, with a branch hanging off node 2000.
  constexpr int32_t kNodes = 3000;
  Links links;
  std::vector<double> weights;
  // The path takes nodes 0 to 2998 only. Node 2999 is kept back for the branch.
  for (int32_t v = 0; v + 1 < kNodes - 1; ++v) {
    links.push_back({v, v + 1});
    weights.push_back(1);
  }
  links.push_back({2000, kNodes - 1});
  weights.push_back(1);
  auto graph = weighted(0, kNodes, links, weights, {{kLinkAttrWeight2, 1}});
  // A half is exact in binary, so even sums over 1500 links can be compared with equality.
  for (GraphLink* link : links_of(graph.get())) GraphLink_SetWeight2(link, graph.get(), 0.5);
  std::vector<int32_t> pred(kNodes);
  std::vector<double> hops(kNodes), len2(kNodes);
  const int32_t source = 1500;
  ASSERT_EQ(GraphShortPath_DijkstraUnWeighted(graph.get(), nullptr, &settings, source, pred.data(), hops.data(),
                                              len2.data(), nullptr, nullptr, nullptr),
            kStatusOk);
  for (int32_t v = 0; v < kNodes - 1; ++v) {
    // Node 0 is 1500 hops away with a second length of 750, node 2998 is 1498 hops away.
    EXPECT_EQ(hops[v], std::abs(v - source)) << v;
    EXPECT_EQ(len2[v], 0.5 * std::abs(v - source)) << v;
    // Predecessors point towards the source: v + 1 to its left, v - 1 to its right.
    EXPECT_EQ(pred[v], v == source ? v : v < source ? v + 1 : v - 1) << "pred chains restored";
  }
  // Node 2000 is 500 hops from the source, and the branch adds one.
  EXPECT_EQ(hops[kNodes - 1], 501);
  EXPECT_EQ(pred[kNodes - 1], 2000);
}

TEST_F(ShortestPathTest, UnreachedNodesAndTheSourceOfTheUnweightedSearch) {
  // Link 2>0 enters the source and is not followed on type 1, so node 2 stays unreached although
  // it has a link to node 0. Node 3 has no link at all.
  auto graph = weighted(1, 4, {{0, 1}, {2, 0}}, {1, 1});
  std::vector<int32_t> pred(4, -7), colour(4, -7);
  std::vector<double> hops(4, -7), len2(4, -7);
  ASSERT_EQ(GraphShortPath_DijkstraUnWeighted(graph.get(), nullptr, &settings, 0, pred.data(), hops.data(),
                                              len2.data(), colour.data(), nullptr, nullptr),
            kStatusOk);
  // Unreached nodes become their own predecessors, unlike in GraphBFS_Traverse, which leaves those
  // entries untouched.
  EXPECT_EQ(pred, (std::vector<int32_t>{0, 0, 2, 3}));
  EXPECT_EQ(hops, (std::vector<double>{0, 1, kInf, kInf}));
  EXPECT_EQ(len2, (std::vector<double>{0, 1, kInf, kInf}));
  // The source ends black here, whereas Dijkstra leaves it grey. Code that reads the colours must
  // know which search filled them.
  EXPECT_EQ(colour, (std::vector<int32_t>{2, 2, 0, 0}));
}

TEST_F(ShortestPathTest, OnlyFinishSteersAndTwoEndsTheSearch) {
  // 0 -> 1 -> 2 -> 3 of unit lengths.
  const std::string full = "I0 I1 I2 I3 D0 R0:0>1 D1 X1 R1:1>2 D2 F1 X2 R2:2>3 D3 F2 X3 F3";
  // Six slots with two answers each make twelve runs, and only one of them may differ from the
  // full log.
  for (int slot = 0; slot < 6; ++slot) {
    for (int32_t value : {2, 7}) {
      SCOPED_TRACE("slot " + std::to_string(slot) + " answers " + std::to_string(value));
      auto graph = weighted(1, 4, {{0, 1}, {1, 2}, {2, 3}}, {1, 1, 1});
      TraversalLog log(graph.get(), kPathLetters);
      log.answer(slot, value);
      const GraphShortPathVisitor visitor = logging_path_visitor();
      const int64_t live = host.live_blocks();
      const Run r = dijkstra(graph.get(), 0, &visitor, &log);
      // Even the answer 7 leaves the status at success. A callback cannot report a failure through
      // Dijkstra's return value as it can through the breadth-first traversal's.
      EXPECT_EQ(r.status, kStatusOk);
      EXPECT_EQ(host.live_blocks(), live) << "the heap made for the call is released";
      // Slot 3 is finish. Its first call is for node 1, as the source is not finished.
      if (slot == 3 && value == 2) {
        EXPECT_EQ(log.text(), "I0 I1 I2 I3 D0 R0:0>1 D1 X1 R1:1>2 D2 F1");
        EXPECT_EQ(r.colour, (std::vector<int32_t>{1, 2, 1, 0})) << "node 2 is left in the heap, grey";
        // The 2 at node 2 is only the best length found so far. In general just the black nodes
        // and the source have final distances after an early end.
        EXPECT_EQ(r.dist, (std::vector<double>{0, 1, 2, kInf}));
      } else {
        EXPECT_EQ(log.text(), full);
      }
    }
  }
}

// Row of the failure table. The weights are given in link order, dijk_init decides whether the
// shortest-path flag is requested, and the same status is expected as return value and as message
// code.
struct FailureCase {
  const char* name;
  std::vector<double> w60;  // empty: no attribute 60
  std::vector<double> w61;  // empty: no attribute 61
  int32_t second;
  int32_t check_second;
  bool dijk_init;
  int32_t status;
  std::vector<testhost::MessageArgument> arguments;  // of the one message; status 0 or 0x803fc003: none sent
};

TEST_F(ShortestPathTest, FailureRowsInTheirOrder) {
  const double big = 2e154;
  const double missing = MissingValue();
  const double limit = 1.3407807929943e154;
  // Failures are ranked by kind, not by link: with a too large first weight and a negative second
  // one, the negative is reported. A missing flag comes before both, and attribute 60 is judged
  // before attribute 61.
  const std::vector<FailureCase> cases = {
      {"no Init flag, bad weights too", {-1, big}, {}, 0, 0, false, static_cast<int32_t>(0x82fff0ccu),
       {std::u16string(u"GraphShortPath_DijkInit"), std::u16string(u"GraphShortPath_DijkstraMem")}},
      {"negative before too large", {big, -1}, {}, 0, 0, true, static_cast<int32_t>(0x82fff0f8u), {}},
      {"too large before missing", {missing, big}, {}, 0, 0, true, static_cast<int32_t>(0x82fff102u), {}},
      {"too large", {1, big}, {}, 0, 0, true, static_cast<int32_t>(0x82fff0fau), {limit}},
      {"-0.0 is not negative", {-0.0, 1}, {}, 0, 0, true, 0, {}},
      {"61 unchecked", {1, 1}, {big, missing}, 0, 0, true, 0, {}},
      {"61 too large, used", {1, 1}, {1, big}, 1, 0, true, static_cast<int32_t>(0x82fff0fbu), {limit}},
      {"61 too large, checked", {1, 1}, {1, big}, 0, 1, true, static_cast<int32_t>(0x82fff0fbu), {limit}},
      {"61 missing, checked", {1, 1}, {missing, 1}, 0, 1, true, static_cast<int32_t>(0x82fff103u), {}},
      {"60 checked before 61", {1, big}, {missing, 1}, 0, 1, true, static_cast<int32_t>(0x82fff0fau), {limit}},
      // Negative second weights are refused when they are used, not when only checked.
      {"61 negative, used", {1, 1}, {1, -2}, 1, 0, true, static_cast<int32_t>(0x82fff0f8u), {}},
      {"61 negative, checked", {1, 1}, {1, -2}, 0, 1, true, 0, {}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler collects over the rows, and each row expects exactly one message or none.
    handler.clear();
    std::vector<testhost::BuildCode> codes = {{kBuildGraphType, 1}, {kBuildReach, 1}};
    // Left out for the first row, which must be refused for the flag before its bad weights are
    // looked at.
    if (c.dijk_init) codes.push_back({kBuildShortestPath, 1});
    if (!c.w60.empty()) codes.push_back({kLinkAttrWeight, 1});
    if (!c.w61.empty()) codes.push_back({kLinkAttrWeight2, 1});
    // The graph is built without weights and the values are set afterwards, for only those
    // attributes whose code was added above.
    auto graph = build(3, {{0, 1}, {1, 2}}, codes);
    const auto links = links_of(graph.get());
    for (size_t i = 0; i < c.w60.size(); ++i) GraphLink_SetWeight(links[i], graph.get(), c.w60[i]);
    for (size_t i = 0; i < c.w61.size(); ++i) GraphLink_SetWeight2(links[i], graph.get(), c.w61[i]);
    // Every row asks for the second lengths. The row "61 unchecked" thus shows that measuring in
    // attribute 61 does not check its values; that takes second or check_second.
    const Run r = dijkstra(graph.get(), 0, nullptr, nullptr, c.second, c.check_second, true);
    EXPECT_EQ(r.status, c.status);
    const auto reports = handler.reports();
    if (c.status == 0) {
      EXPECT_TRUE(reports.empty());
      continue;
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, 4);
    // The codes have their top bit set, so they are negative as a status and need the cast to
    // compare.
    EXPECT_EQ(static_cast<int32_t>(reports[0].code), c.status);
    EXPECT_EQ(reports[0].arguments, c.arguments);
    EXPECT_EQ(r.colour, std::vector<int32_t>(3, -7)) << "nothing written on a refusal";
    EXPECT_EQ(r.dist, std::vector<double>(3, -7.0));
  }
}

TEST_F(ShortestPathTest, RefusesBadArgumentsWithoutWriting) {
  auto graph = weighted(1, 3, {{0, 1}, {1, 2}}, {1, 1});
  // Index 3 is the first one past the nodes 0 to 2.
  for (int32_t source : {-1, 3}) {
    const Run r = dijkstra(graph.get(), source);
    EXPECT_EQ(r.status, kStatusBadArgument) << source;
    EXPECT_EQ(r.dist, std::vector<double>(3, -7.0));
    std::vector<int32_t> pred(3, -7);
    std::vector<double> hops(3, -7);
    EXPECT_EQ(GraphShortPath_DijkstraUnWeighted(graph.get(), nullptr, &settings, source, pred.data(), hops.data(),
                                                nullptr, nullptr, nullptr, nullptr),
              kStatusBadArgument);
    // Both searches check the source before they initialise any output.
    EXPECT_EQ(hops, std::vector<double>(3, -7.0));
  }
  std::vector<int32_t> ints(3);
  std::vector<double> doubles(3);
  EXPECT_EQ(GraphShortPath_DijkstraMem(graph.get(), nullptr, &settings, 0, 0, 0, nullptr, ints.data(), doubles.data(),
                                       nullptr, nullptr),
            kStatusBadArgument);
  // Colours and predecessors share one buffer here, which does no harm only because the call is
  // refused before it writes.
  EXPECT_EQ(GraphShortPath_DijkstraMem(graph.get(), nullptr, nullptr, 0, 0, 0, ints.data(), ints.data(),
                                       doubles.data(), nullptr, nullptr),
            kStatusBadArgument);
  // The hop array is required, unlike the second lengths and the colours.
  EXPECT_EQ(GraphShortPath_DijkstraUnWeighted(graph.get(), nullptr, &settings, 0, ints.data(), nullptr, nullptr,
                                              nullptr, nullptr, nullptr),
            kStatusBadArgument);
  // A work head whose heap is smaller than the graph.
  GraphPathWorkHead head{};
  // Two entries for a graph of three nodes. The search refuses such a heap instead of enlarging or
  // replacing it.
  head.heap = IndexedHeap_Create(&settings, 2);
  // With no visitor the user pointer is read as a work head, which is how the small heap gets to
  // the search.
  const Run r = dijkstra(graph.get(), 0, nullptr, &head);
  EXPECT_EQ(r.status, kStatusBadArgument);
  // The heap stays the caller's, even after a refusal.
  IndexedHeap_Destroy(head.heap);
  EXPECT_TRUE(handler.reports().empty());
}

// The missing flag is the breadth-first one, but the message names the search the caller called,
// not the traversal beneath it. The untouched hops show that the check comes before any write.
TEST_F(ShortestPathTest, UnweightedSearchRefusesAGraphWithoutTheBreadthFirstFlag) {
  auto graph = build(3, {{0, 1}});
  std::vector<int32_t> pred(3, -7);
  std::vector<double> hops(3, -7);
  EXPECT_EQ(GraphShortPath_DijkstraUnWeighted(graph.get(), nullptr, &settings, 0, pred.data(), hops.data(), nullptr,
                                              nullptr, nullptr, nullptr),
            kStatusInitMissing);
  const auto reports = handler.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, 0x82fff0ccu);
  EXPECT_EQ(reports[0].arguments, (std::vector<testhost::MessageArgument>{
                                      std::u16string(u"GraphBFS_Init"),
                                      std::u16string(u"GraphShortPath_DijkstraUnWeighted")}));
  EXPECT_EQ(hops, std::vector<double>(3, -7.0));
}

TEST_F(ShortestPathTest, UnweightedSearchPassesTheTraversalStatusOn) {
  auto graph = weighted(0, 3, {{0, 1}, {1, 2}}, {1, 1});
  TraversalLog log(graph.get(), kBfsLetters);
  // The log doubles as the user record, so the events show that the caller's visitor and record
  // are both passed through to the traversal. Its 7 comes back unchanged, and nothing follows the
  // aborting edge.
  log.answer(4, 7);  // the first tree edge aborts
  const GraphBFSVisitor visitor = logging_bfs_visitor();
  std::vector<int32_t> pred(3);
  std::vector<double> hops(3);
  EXPECT_EQ(GraphShortPath_DijkstraUnWeighted(graph.get(), &visitor, &settings, 0, pred.data(), hops.data(), nullptr,
                                              nullptr, nullptr, &log),
            7);
  EXPECT_EQ(log.text(), "I0 I1 I2 D0 X0 T0:0>1");
}

TEST_F(ShortestPathTest, HeapFromTheWorkHeadIsReusedAndAFinishCallbackGetsItsOwn) {
  auto graph = weighted(0, 3, {{0, 1}, {1, 2}}, {1, 1});
  GraphPathWorkHead head{};
  // The capacity must be at least the number of nodes, here exactly 3.
  head.heap = IndexedHeap_Create(&settings, 3);
  std::vector<int32_t> colour(3), pred(3);
  std::vector<double> dist(3);
  // allocations counts every request ever made and live_blocks what is held at the moment. The
  // first shows that nothing was allocated, the second that something was also released.
  const int64_t before = host.allocations();
  ASSERT_EQ(GraphShortPath_DijkstraMem(graph.get(), nullptr, &settings, 0, 0, 0, colour.data(), pred.data(),
                                       dist.data(), nullptr, &head),
            kStatusOk);
  EXPECT_EQ(host.allocations(), before);
  EXPECT_EQ(dist, (std::vector<double>{0, 1, 2}));

  // With a finish callback the user record is the caller's own business.
  GraphShortPathVisitor visitor{};
  visitor.finish = [](const Graph*, const GraphNode*, void*) { return 0; };
  const int64_t live = host.live_blocks();
  ASSERT_EQ(GraphShortPath_DijkstraMem(graph.get(), &visitor, &settings, 0, 0, 2, colour.data(), pred.data(),
                                       dist.data(), nullptr, &head),
            kStatusOk);
  // The same head is passed, but with a finish callback it is not read as one, so the call makes a
  // heap of its own and releases it. A caller with a finish callback gains nothing from a prepared
  // head.
  EXPECT_GT(host.allocations(), before);
  EXPECT_EQ(host.live_blocks(), live);
  EXPECT_EQ(dist, (std::vector<double>{2, 1, 0}));
  IndexedHeap_Destroy(head.heap);
}

TEST_F(ShortestPathTest, AStateServesAHundredSourcesWithoutAllocating) {
  // A random connected graph of 100 nodes.
  Links links;
  std::vector<double> weights;
  uint32_t seed = 12345;
  // The fixed seed gives the same graph on every run. The comma first advances the seed, then
  // yields 15 of its bits, a value from 0 to 32767.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  // Each node is tied to one with a lower index, so every node leads back to node 0 and the graph
  // is connected. Lengths run from 1 to 5.
  for (int32_t v = 1; v < 100; ++v) {
    links.push_back({static_cast<int32_t>(next() % v), v});
    weights.push_back(1 + next() % 5);
  }
  // These may repeat a link or tie a node to itself, which the searches have to cope with as well.
  for (int32_t k = 0; k < 200; ++k) {
    links.push_back({static_cast<int32_t>(next() % 100), static_cast<int32_t>(next() % 100)});
    weights.push_back(1 + next() % 5);
  }
  auto graph = weighted(0, 100, links, weights);
  int32_t status = -1;
  GraphShortPathState* state = GraphShortPath_CreateState(graph.get(), &settings, &status);
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(state->node_count, 100);
  // The queue starts with room for half the nodes, so a search may still have to enlarge it.
  EXPECT_EQ(state->queue->capacity, 50);
  // The head borrows the colour and distance arrays of the state and adds a heap with room for all
  // 100 nodes.
  GraphPathWorkHead head{&settings, 100, 0, state->colour, state->dist, IndexedHeap_Create(&settings, 100)};

  // A first run lets the queue grow if it needs to. Counting begins only afterwards, so that
  // growth is not taken for an allocation in the loop.
  ASSERT_EQ(GraphShortPath_DijkstraUnWeighted(graph.get(), nullptr, &settings, 0, state->pred, state->dist, nullptr,
                                              state->colour, state->queue, nullptr),
            kStatusOk);
  const int64_t after_first = host.allocations();
  for (int32_t s = 0; s < 100; ++s) {
    ASSERT_EQ(GraphShortPath_DijkstraUnWeighted(graph.get(), nullptr, &settings, s, state->pred, state->dist,
                                                nullptr, state->colour, state->queue, nullptr),
              kStatusOk);
    ASSERT_EQ(GraphShortPath_DijkstraMem(graph.get(), nullptr, &settings, 0, 0, s, state->colour, state->pred,
                                         state->dist, nullptr, &head),
              kStatusOk);
  }
  EXPECT_EQ(host.allocations(), after_first);
  // The heap was made apart from the state and is destroyed separately.
  IndexedHeap_Destroy(head.heap);
  GraphShortPath_FreeState(state);
}

TEST_F(ShortestPathTest, StateTakesTheGraphSettingsAndSurvivesAllocationFailures) {
  auto graph = weighted(0, 25, {{0, 24}}, {1});
  int32_t status = -1;
  GraphShortPathState* state = GraphShortPath_CreateState(graph.get(), nullptr, &status);
  ASSERT_EQ(status, kStatusOk);
  // Null settings are replaced by those of the graph.
  EXPECT_EQ(state->settings, Graph_GetSettings(graph.get()));
  // Half of 25 nodes, rounded down.
  EXPECT_EQ(state->queue->capacity, 12);
  GraphShortPath_FreeState(state);
  EXPECT_EQ(GraphShortPath_FreeState(nullptr), 0);
  EXPECT_EQ(GraphShortPath_CreateState(nullptr, &settings, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);

  // A failed creation may give null, which GraphShortPath_FreeState accepts, so the same lines
  // clean up after success and failure.
  sweep_allocation_failures([&] {
    int32_t result = -1;
    GraphShortPathState* partial = GraphShortPath_CreateState(graph.get(), &settings, &result);
    GraphShortPath_FreeState(partial);
    return result;
  });
  // No work head is passed, so the search has to allocate its heap and the sweep can make that
  // fail.
  sweep_allocation_failures([&] { return dijkstra(graph.get(), 0).status; });
}

}  // namespace
