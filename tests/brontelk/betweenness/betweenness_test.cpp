// Betweenness and closeness on the calling thread: small graphs with known
// values, the closeness variants, networkx's values on the karate club and
// Les Miserables, refused arguments, progress rows and debug lines,
// interrupts and allocation failures.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/util/missing_value.h"
#include "host/timer.h"
#include "testhost/interrupt_switch.h"
#include "tests/reference/betweenness_expected.h"
#include "tests/reference/spectral_expected.h"
#include "tests/support/betweenness_fixture.h"

namespace {

// The code of a progress row. Its arguments are a 100-unit name field, the number of sources done
// and the percentage.
constexpr uint32_t kRow = 0x82fff0e4u;

using Links = std::vector<std::pair<int32_t, int32_t>>;

// Raw sums count each ordered pair: an undirected pair once from each end.
TEST_F(BetweennessTest, SmallGraphsGiveTheirRawSums) {
  // Each row gives name, type, node count, links, weights, sources, node sums and link sums. In
  // the path, the pairs 0-2 and 2-0 pass node 1, which gives 2, and link 0-1 serves the pairs 0-1
  // and 0-2 in both orders, which gives 4. From corner 0 of the diamond two equal paths lead to
  // node 3, so each side gets 0.5 and the link to it 1 + 0.5 = 1.5.
  const PairCase cases[] = {
      {"two nodes, one link", 0, 2, {{0, 1}}, {}, {}, {0, 0}, {2}},
      {"path x-y-z", 0, 3, {{0, 1}, {1, 2}}, {}, {}, {0, 2, 0}, {4, 4}},
      {"diamond from one corner: half a path through each side", 0, 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, {},
       {0}, {0, 0.5, 0.5, 0}, {1.5, 1.5, 0.5, 0.5}},
      {"weighted tie within 1e-14 counts both paths", 0, 4, {{0, 1}, {1, 3}, {0, 2}, {2, 3}},
       {0.1, 0.2, 0.15, 0.15}, {0}, {0, 0.5, 0.5, 0}, {}},
      {"weighted paths 1e-13 apart: only the shorter", 0, 4, {{0, 1}, {1, 3}, {0, 2}, {2, 3}},
       {0.1, 0.2, 0.15, 0.15 + 1e-13}, {0}, {0, 1, 0, 0}, {}},
      {"directed path: one order only", 1, 3, {{0, 1}, {1, 2}}, {}, {}, {0, 1, 0}, {2, 2}},
      // Type 2 lists each link at both ends: the unweighted search walks both
      // ways, Dijkstra only along the links.
      {"type 2 unweighted walks both ways", 2, 3, {{0, 1}, {1, 2}}, {}, {}, {0, 2, 0}, {4, 4}},
      {"type 2 weighted follows direction", 2, 3, {{0, 1}, {1, 2}}, {1.0, 1.0}, {}, {0, 1, 0}, {2, 2}},
      // Node 3 has no in-link, yet both 1 and 2 lead to it against direction.
      {"type 2: more equal predecessors than in-links", 2, 4, {{0, 1}, {0, 2}, {3, 1}, {3, 2}}, {}, {},
       {1, 1, 1, 1}, {4, 4, 4, 4}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool weighted = !c.weights.empty();
    auto g = graph(c.type, c.n, c.links, c.weights);
    // The number picks the weighting: 1 weighted, 2 unweighted, 3 both. The three flags ask for
    // node betweenness, link betweenness and closeness. In the state's arrays entry 0 belongs to
    // the weighted run and entry 1 to the unweighted one.
    make_state(g.get(), weighted ? 1 : 2, true, true, false);
    // A null source list means that every node is a source. An empty list would mean no source at
    // all, so a row without sources must be passed as null.
    const Outcome out = run(g.get(), weighted, c.sources.empty() ? nullptr : &c.sources);
    // rc and status are checked separately because they can differ: an interrupted run returns
    // kStatusOk and reports kStatusInterrupted only through status.
    ASSERT_EQ(out.rc, kStatusOk);
    EXPECT_EQ(out.status, kStatusOk);
    expect_close(node(weighted, g.get()), c.node, 1e-15, "node");
    // An empty list means that the row states no link sums, not that they should be empty.
    if (!c.link.empty()) expect_close(link(weighted, g.get()), c.link, 1e-15, "link");
  }
}

TEST_F(BetweennessTest, NormalisationDividesListedNodesAndEveryLink) {
  // The raw sums of path 0-1-2 are 0, 2, 0 for the nodes and 4, 4 for the links. The divisor (n -
  // 1)(n - 2) = 2 * 1 = 2 turns them into 0, 1, 0 and 2, 2.
  options->normalise_betweenness = 1;
  auto path3 = graph(0, 3, {{0, 1}, {1, 2}});
  make_state(path3.get(), 2, true, true, false);
  ASSERT_EQ(run(path3.get(), false).rc, kStatusOk);
  EXPECT_EQ(node(false, path3.get()), (Doubles{0, 1, 0}));
  EXPECT_EQ(link(false, path3.get()), (Doubles{2, 2}));

  // Two nodes: (n - 1)(n - 2) = 0 divides as 1.
  auto pair = graph(0, 2, {{0, 1}});
  make_state(pair.get(), 2, true, true, false);
  ASSERT_EQ(run(pair.get(), false).rc, kStatusOk);
  EXPECT_EQ(link(false, pair.get()), (Doubles{2}));

  // Only the listed node is divided; the others keep their raw dependency on it.
  options->normalise_closeness = 1;
  auto path4 = graph(0, 4, {{0, 1}, {1, 2}, {2, 3}});
  make_state(path4.get(), 2, true, true, true);
  // From source 0, node 1 lies inside the paths to 2 and 3 and node 2 inside the path to 3, giving
  // 2 and 1, which stay undivided. The links carry 3, 2 and 1 paths and are divided by (4 - 1)(4 -
  // 2) = 6. Closeness of node 0 is 3 nodes over the distance sum 1 + 2 + 3; nodes that are no
  // source stay at 0.
  const Sources first{0};
  ASSERT_EQ(run(path4.get(), false, &first).rc, kStatusOk);
  EXPECT_EQ(node(false, path4.get()), (Doubles{0, 2, 1, 0}));
  EXPECT_EQ(link(false, path4.get()), (Doubles{3.0 / 6, 2.0 / 6, 1.0 / 6}));
  EXPECT_EQ(closeness(false, path4.get()), (Doubles{3.0 / 6, 0, 0, 0}));
}

// variant must be 0 to 3, since it indexes the array unchecked.
const std::vector<double>* variant_values(int32_t variant) {
  static const std::vector<double>* const all[] = {&kThreePartsVariant0, &kThreePartsVariant1,
                                                   &kThreePartsVariant2, &kThreePartsVariant3};
  return all[variant];
}

// Variant 0 is networkx's closeness, 3 its harmonic centrality over n - 1,
// 1 and 2 count unreached nodes at the largest distance + 1 or at n.
TEST_F(BetweennessTest, ClosenessVariantsOnThreeComponents) {
  Links links;
  for (size_t k = 0; k < kThreePartsFrom.size(); ++k) links.emplace_back(kThreePartsFrom[k], kThreePartsTo[k]);
  auto g = graph(0, kThreePartsNodes, links);
  options->normalise_closeness = 1;
  // Closeness is computed by two different searches, one that also gathers betweenness and a
  // batched one for closeness alone. Both must give the same reference values.
  for (bool brandes : {false, true}) {
    for (int32_t variant = 0; variant < 4; ++variant) {
      SCOPED_TRACE(std::string(brandes ? "with betweenness" : "alone") + ", variant " + std::to_string(variant));
      options->closeness_variant = variant;
      make_state(g.get(), 2, brandes, false, true);
      ASSERT_EQ(run(g.get(), false).rc, kStatusOk);
      expect_close(closeness(false, g.get()), *variant_values(variant), 1e-15, "closeness");
    }
  }
}

// With one node there is no other node to reach and n - 1 is 0. Variants 0 and 1 then give 0,
// while variant 3, which divides by n - 1, gives the missing value. The results are compared as
// bit patterns, which tells the missing value exactly and also 0.0 from -0.0.
TEST_F(BetweennessTest, ClosenessOfASingleNode) {
  auto g = graph(0, 1, {});
  options->normalise_closeness = 1;
  struct Case {
    int32_t variant;
    uint64_t bits;
  };
  for (const Case c : {Case{0, bits_of(0.0)}, Case{1, bits_of(0.0)}, Case{3, kMissingValueBits}}) {
    SCOPED_TRACE(c.variant);
    options->closeness_variant = c.variant;
    make_state(g.get(), 2, false, false, true);
    ASSERT_EQ(run(g.get(), false).rc, kStatusOk);
    EXPECT_EQ(bits_of(state->closeness[1][0]), c.bits);
  }
}

// Zero-length links put every reached node at distance 0.
TEST_F(BetweennessTest, ZeroDistancesGiveTheLargestValueOrInfinity) {
  auto g = graph(0, 2, {{0, 1}}, {0.0});
  options->normalise_closeness = 1;
  // Variant 1 divides by the sum of distances, which is 0 here; the expected answer is the largest
  // finite double and not infinity.
  options->closeness_variant = 1;
  make_state(g.get(), 1, false, false, true);
  ASSERT_EQ(run(g.get(), true).rc, kStatusOk);
  EXPECT_EQ(state->closeness[0][0], std::numeric_limits<double>::max());
  // Variant 3 adds up reciprocal distances, and 1 / 0 is infinity, which is kept as the result.
  options->closeness_variant = 3;
  make_state(g.get(), 1, false, false, true);
  ASSERT_EQ(run(g.get(), true).rc, kStatusOk);
  EXPECT_EQ(state->closeness[0][0], std::numeric_limits<double>::infinity());
}

// Type 1: in-closeness from the distances into a node, out-closeness from
// those out of it, closeness their mean; networkx's directed closeness is the
// in-closeness.
TEST_F(BetweennessTest, DirectedGraphsAgreeWithNetworkx) {
  const testhost::EdgeList edges = karate_edges();
  Links oriented;
  // Each link is pointed from its lower to its higher node number, the orientation the reference
  // values were taken for. Such a graph has no cycle, so many ordered pairs have no path, which
  // exercises the counts of unreached nodes.
  for (size_t k = 0; k < edges.from.size(); ++k)
    oriented.emplace_back(std::min(edges.from[k], edges.to[k]), std::max(edges.from[k], edges.to[k]));
  auto g = graph(1, edges.node_count, oriented);
  options->normalise_closeness = 1;
  options->closeness_variant = 0;
  for (bool brandes : {false, true}) {
    SCOPED_TRACE(brandes ? "with betweenness" : "closeness alone");
    make_state(g.get(), 2, brandes, false, true);
    ASSERT_EQ(run(g.get(), false).rc, kStatusOk);
    // No factor of 2 here, unlike the undirected comparison with networkx below: in a directed
    // graph both sides count each ordered pair once.
    if (brandes) expect_close(node(false, g.get()), kOrientedKarateNodeBetweenness, 1e-9, "betweenness");
    expect_close(in_closeness(false, g.get()), kOrientedKarateInCloseness, 1e-9, "in");
    expect_close(out_closeness(false, g.get()), kOrientedKarateOutCloseness, 1e-9, "out");
    Doubles mean(kOrientedKarateInCloseness.size());
    for (size_t v = 0; v < mean.size(); ++v)
      mean[v] = (kOrientedKarateInCloseness[v] + kOrientedKarateOutCloseness[v]) * 0.5;
    expect_close(closeness(false, g.get()), mean, 1e-9, "mean");
  }
}

// The batched search of closeness alone visits only each level's frontier;
// on graphs far longer than a batch is wide it must still give what one
// search per source gives.
TEST_F(BetweennessTest, ClosenessAloneEqualsOneSearchPerSourceOnLongGraphs) {
  struct LongGraph {
    const char* name;
    int32_t type;
    int32_t n;
    Links links;
  };
  // Links every node from first to last to its successor, so chain(0, 199, false) spans 200 nodes
  // with 199 links. close_ring adds the link from last back to first.
  auto chain = [](int32_t first, int32_t last, bool close_ring) {
    Links links;
    for (int32_t v = first; v < last; ++v) links.emplace_back(v, v + 1);
    if (close_ring) links.emplace_back(last, first);
    return links;
  };
  Links two_paths = chain(0, 99, false);
  // The second path starts at node 100 and nothing links 99 to 100, so the graph has two
  // components and every source leaves nodes unreached.
  for (const auto& l : chain(100, 189, false)) two_paths.push_back(l);
  const LongGraph cases[] = {
      {"undirected path of 200", 0, 200, chain(0, 199, false)},
      {"directed ring of 130", 1, 130, chain(0, 129, true)},
      {"directed path of 150", 1, 150, chain(0, 149, false)},
      {"two paths of 100 and 90", 0, 190, two_paths},
  };
  // Without normalisation the results are sums of link counts, which doubles hold exactly at this
  // size. That is why the two searches can be compared with EXPECT_EQ instead of a tolerance.
  options->normalise_closeness = 0;
  for (const LongGraph& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = graph(c.type, c.n, c.links);
    // Indexed by brandes: entry 0 is closeness alone, entry 1 closeness computed together with
    // betweenness.
    Doubles sums[2], in[2], out[2];
    for (bool brandes : {false, true}) {
      make_state(g.get(), 2, brandes, false, true);
      ASSERT_EQ(run(g.get(), false).rc, kStatusOk);
      sums[brandes] = closeness(false, g.get());
      in[brandes] = in_closeness(false, g.get());
      out[brandes] = out_closeness(false, g.get());
    }
    EXPECT_EQ(sums[0], sums[1]);
    EXPECT_EQ(in[0], in[1]);
    EXPECT_EQ(out[0], out[1]);
  }
}

// Reference values of one graph; the pointers refer to the shared reference vectors. The pairs are
// indexed by the weighted flag, so entry 0 is unweighted, the opposite of the state's arrays,
// where entry 0 is weighted.
struct ReferenceGraph {
  const char* name;
  testhost::EdgeList edges;
  const std::vector<double>* weights;
  const std::vector<double>* node[2];  // unweighted, weighted
  const std::vector<double>* link[2];
  const std::vector<double>* closeness[2];
};

// networkx halves undirected sums; closeness is variant 0.
TEST_F(BetweennessTest, RealGraphsAgreeWithNetworkx) {
  testhost::EdgeList les;
  les.node_count = kLesMiserablesNodes;
  les.from = kLesMiserablesFrom;
  les.to = kLesMiserablesTo;
  const ReferenceGraph graphs[] = {
      {"karate club", karate_edges(), &kKarateLinkWeights,
       {&kKarateNodeBetweenness, &kKarateNodeBetweennessWeighted},
       {&kKarateLinkBetweenness, &kKarateLinkBetweennessWeighted},
       {&kKarateCloseness, &kKarateClosenessWeighted}},
      {"Les Miserables", les, &kLesMiserablesWeights,
       {&kLesMiserablesNodeBetweenness, &kLesMiserablesNodeBetweennessWeighted},
       {&kLesMiserablesLinkBetweenness, &kLesMiserablesLinkBetweennessWeighted},
       {&kLesMiserablesCloseness, &kLesMiserablesClosenessWeighted}},
  };
  options->normalise_closeness = 1;
  options->closeness_variant = 0;
  for (const ReferenceGraph& r : graphs) {
    testhost::EdgeList edges = r.edges;
    // The graph carries its weights in both passes, so the unweighted pass also shows that they
    // are ignored when the run does not ask for them.
    edges.weights = *r.weights;
    auto g = graph(0, edges);
    for (bool weighted : {false, true}) {
      SCOPED_TRACE(std::string(r.name) + (weighted ? ", weighted" : ", unweighted"));
      make_state(g.get(), weighted ? 1 : 2, true, true, true);
      ASSERT_EQ(run(g.get(), weighted).rc, kStatusOk);
      // networkx counts an undirected pair once, the raw sums here count it from each end: the
      // middle of a three-node path is 1 there and 2 here. Closeness is a ratio for each node and
      // needs no factor.
      expect_close(node(weighted, g.get()), scaled(*r.node[weighted], 2.0), 1e-9, "node");
      expect_close(link(weighted, g.get()), scaled(*r.link[weighted], 2.0), 1e-9, "link");
      expect_close(closeness(weighted, g.get()), *r.closeness[weighted], 1e-9, "closeness");
      // The same closeness again without betweenness, which takes the batched search in the
      // unweighted pass.
      make_state(g.get(), weighted ? 1 : 2, false, false, true);
      ASSERT_EQ(run(g.get(), weighted).rc, kStatusOk);
      expect_close(closeness(weighted, g.get()), *r.closeness[weighted], 1e-9, "closeness alone");
    }
  }
}

// Refused before anything is written: the arrays keep what they held.
TEST_F(BetweennessTest, BadArgumentsAreRefusedBeforeAnyWrite) {
  auto g = graph(0, 3, {{0, 1}, {1, 2}});
  struct Case {
    const char* name;
    Sources sources;
    int32_t variant;
  };
  // With three nodes the valid sources are 0 to 2. In the first and third rows good sources come
  // before the bad one, so the whole list has to be checked before the first search starts.
  const Case cases[] = {
      {"source below 0", {0, -1}, 1},
      {"source n", {3}, 1},
      {"repeated source", {1, 0, 1}, 1},
      {"closeness variant 4", {0}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options->closeness_variant = c.variant;
    make_state(g.get(), 2, true, true, true);
    // 42 is a mark that no run on this graph would produce. Entry 1 is the unweighted half, the
    // one this run would write to.
    state->node_betweenness[1][1] = 42.0;
    state->closeness[1][0] = 42.0;
    EXPECT_EQ(run(g.get(), false, &c.sources).rc, kStatusBadArgument);
    EXPECT_EQ(state->node_betweenness[1][1], 42.0);
    EXPECT_EQ(state->closeness[1][0], 42.0);
  }
  // The last row left variant 4 behind, which would make the following runs fail for the wrong
  // reason.
  options->closeness_variant = 1;

  // Closeness without its unreached counts.
  make_state(g.get(), 2, false, false, true);
  // Calls the function directly because one argument has to be left out: closeness is passed, but
  // the tenth argument, the unreached-as-target counts, is null.
  int32_t status = -1;
  EXPECT_EQ(GraphCentr_BetweenClose(g.get(), options, state->work, nullptr, nullptr, state->closeness[1], nullptr,
                                    nullptr, &state->largest_distance[1], nullptr, state->unreached_as_source[1], 0,
                                    0, nullptr, &status),
            kStatusBadArgument);

  // Link betweenness indexes by serial: a graph without serials is refused.
  int32_t built = -1;
  // The only build code given is the one for the searches, with both of its flags, so the graph
  // could be searched but its links have no serial to index by.
  testhost::GraphHandle plain(testhost::build_graph(&settings, edge_list(3, {{0, 1}, {1, 2}}),
                                                    {{kBuildCentrPath, 3}}, &built));
  ASSERT_EQ(built, kStatusOk);
  make_state(plain.get(), 2, true, true, false);
  EXPECT_EQ(run(plain.get(), false).rc, kStatusBadArgument);

  // A serial outside 0 to m - 1 would index past the array.
  GraphLink* first = GraphNode_GetLink(Graph_GetNode(g.get(), 0), 0);
  void* slot = Graph_AttrSlot(g->link_layout, first->row, kLinkAttrSerial, sizeof(int64_t));
  ASSERT_NE(slot, nullptr);
  // Valid serials end at m - 1, so m itself is the first one out of range. It is written straight
  // into the link's attribute row, which spoils g for the rest of the test; the next case
  // therefore builds a new graph.
  const int64_t past_the_end = Graph_LinkCount(g.get());
  std::memcpy(slot, &past_the_end, sizeof(past_the_end));
  make_state(g.get(), 2, true, true, false);
  EXPECT_EQ(run(g.get(), false).rc, kStatusBadArgument);

  // A host's adjacency out of order: the lookup from node 1 to node 0 finds
  // no link to credit.
  auto path = graph(0, 3, {{0, 1}, {1, 2}});
  GraphNode* middle = Graph_GetNode(path.get(), 1);
  // The neighbours of node 1 now stand as 2, 0 instead of 0, 2, which breaks the ascending order
  // the link lookup depends on.
  std::swap(middle->adjacency[0], middle->adjacency[1]);
  make_state(path.get(), 2, true, true, false);
  EXPECT_EQ(run(path.get(), false).rc, kStatusBadArgument);
  make_state(path.get(), 2, true, false, false);
  EXPECT_EQ(run(path.get(), false).rc, kStatusOk) << "node betweenness alone looks up no link";
}

// The workspace, the third argument, is null. The call must return an error and also print exactly
// one assertion line, whose text is compared whole, including its line number.
TEST_F(BetweennessTest, MissingWorkspaceIsAnAssertion) {
  auto g = graph(0, 2, {{0, 1}});
  make_state(g.get(), 2, true, false, false);
  expected_aborts = 1;
  double largest = 0.0;
  int32_t status = -1;
  EXPECT_EQ(GraphCentr_BetweenClose(g.get(), options, nullptr, state->node_betweenness[1], nullptr, nullptr, nullptr,
                                    nullptr, &largest, nullptr, nullptr, 0, 0, nullptr, &status),
            kStatusBadArgument);
  ASSERT_EQ(handler.texts().size(), 1u);
  EXPECT_EQ(handler.texts()[0].text, "ASSERTION FILE: brontelk/src/grcentr, LINE: 4709");
}


// A workspace made for more nodes and links than a graph has, as a group
// state made for its largest group, serves the graph with its first entries,
// whatever larger or smaller graph it served before; one made for fewer
// nodes, or under betweenness for fewer links, is refused.
TEST_F(BetweennessTest, AWorkspaceServesEveryGraphUpToItsSize) {
  testhost::EdgeList club = karate_edges();
  club.weights = kKarateLinkWeights;
  Links oriented;
  for (size_t k = 0; k < club.from.size(); ++k)
    oriented.emplace_back(std::min(club.from[k], club.to[k]), std::max(club.from[k], club.to[k]));
  std::vector<testhost::GraphHandle> graphs;
  graphs.push_back(graph(0, club));
  graphs.push_back(graph(0, 4, {{0, 1}, {1, 2}, {2, 3}}, {0.5, 1.25, 2.0}));
  // The same links and weights as the first graph but directed, so the shared workspace goes from
  // large to small and back to large, and between graph types.
  graphs.push_back(graph(1, club.node_count, oriented, kKarateLinkWeights));
  graphs.push_back(graph(0, 5, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}}, {1.5, 0.75, 2.25, 1.0, 3.5}));
  graphs.push_back(graph(0, 2, {{0, 1}}, {2.5}));
  // The club is the largest in nodes and in links.
  const int32_t largest_nodes = club.node_count;
  const int64_t largest_links = static_cast<int64_t>(club.from.size());
  options->normalise_betweenness = 1;
  options->normalise_closeness = 1;
  // Every array of the weighting for the graph's nodes and links, and the largest distance last.
  auto results_of = [&](const Graph* g, bool weighted) {
    std::vector<Doubles> all = {node(weighted, g), link(weighted, g), closeness(weighted, g),
                                in_closeness(weighted, g), out_closeness(weighted, g)};
    // The largest distance is a single number, wrapped in a vector so that one comparison covers
    // everything.
    all.push_back({state->largest_distance[weighted ? 0 : 1]});
    return all;
  };
  for (bool brandes : {true, false}) {
    SCOPED_TRACE(brandes ? "betweenness with closeness" : "closeness alone");
    make_state(graphs[0].get(), 3, brandes, brandes, true);
    // The state made for the club is taken over by this test, which frees it at the end of the
    // pass. state is emptied so that the next make_state does not find it.
    GraphCentrState* shared = state;
    state = nullptr;
    for (const auto& g : graphs) {
      for (bool weighted : {true, false}) {
        SCOPED_TRACE(std::to_string(Graph_NodeCount(g.get())) + " nodes, type " +
                     std::to_string(Graph_GetType(g.get())) + (weighted ? ", weighted" : ", unweighted"));
        make_state(g.get(), 3, brandes, brandes, true);
        ASSERT_EQ(run(g.get(), weighted).rc, kStatusOk);
        // The result of a state made for exactly this graph is the yardstick for the shared one.
        const std::vector<Doubles> fresh = results_of(g.get(), weighted);
        // run and the result readers work on state, so the shared one is swapped in for the second
        // run and swapped out again afterwards. Without the second swap the next make_state would
        // find the shared state in state, and the wrong one would be freed below.
        std::swap(state, shared);
        const Outcome reused = run(g.get(), weighted);
        const std::vector<Doubles> again = results_of(g.get(), weighted);
        std::swap(state, shared);
        EXPECT_EQ(reused.rc, kStatusOk);
        // Compared exactly: the size of the workspace and what earlier graphs left in it must not
        // change even the last bit.
        EXPECT_EQ(again, fresh);
      }
    }
    GraphCentr_FreeState(shared);
  }

  struct Smaller {
    const char* name;
    int32_t nodes;
    int64_t links;
    bool brandes;
    int32_t code;
  };
  const Smaller smaller[] = {
      {"a node fewer", largest_nodes - 1, largest_links, true, kStatusBadArgument},
      {"a node fewer, closeness alone", largest_nodes - 1, largest_links, false, kStatusBadArgument},
      {"a link fewer", largest_nodes, largest_links - 1, true, kStatusBadArgument},
      {"a link fewer, closeness alone: its searches keep no links", largest_nodes, largest_links - 1, false,
       kStatusOk},
  };
  const Graph* g = graphs[0].get();
  for (const Smaller& s : smaller) {
    SCOPED_TRACE(s.name);
    // The result arrays come from this full-size state and only the workspace from the small one,
    // so a refusal can only concern the workspace.
    make_state(g, 1, s.brandes, s.brandes, true);
    int32_t status = -1;
    GraphCentrState* small = GraphCentr_CreateStateByCounts(s.nodes, s.links, 1, options, &status);
    ASSERT_EQ(status, kStatusOk);
    double largest = 0.0;
    EXPECT_EQ(GraphCentr_BetweenClose(g, options, small->work, state->node_betweenness[0], state->link_betweenness[0],
                                      state->closeness[0], state->closeness_in_sum[0], state->closeness_out_sum[0],
                                      &largest, state->unreached_as_target[0], state->unreached_as_source[0], 1, 0,
                                      nullptr, &status),
              s.code);
    GraphCentr_FreeState(small);
  }
}

// The searches' own refusals, with their messages, before any source is searched.
TEST_F(BetweennessTest, SearchRefusalsEndTheRun) {
  struct Case {
    const char* name;
    std::vector<testhost::BuildCode> codes;
    std::vector<double> weights;
    bool weighted;
    bool brandes;
    uint32_t code;
  };
  // kBuildCentrPath holds two flags: 1 allows Dijkstra's search and 2 the breadth-first one. The
  // first row has both, so that its run gets as far as the weights; each of the others lacks the
  // flag its search needs.
  const Case cases[] = {
      {"negative weight", {{kBuildCentrPath, 3}}, {1.0, -1.0}, true, true, 0x82fff0f8u},
      {"weighted without Dijkstra's flag", {{kBuildCentrPath, 2}}, {}, true, false, 0x82fff0ccu},
      {"unweighted closeness without the breadth-first flag", {{kBuildCentrPath, 1}}, {}, false, false, 0x82fff0ccu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier rows can report the same code, as the last two do, so the handler is emptied to make
    // the count of 1 hold for this row alone.
    handler.clear();
    int32_t built = -1;
    testhost::GraphHandle g(
        testhost::build_graph(&settings, edge_list(3, {{0, 1}, {1, 2}}, c.weights), c.codes, &built));
    ASSERT_EQ(built, kStatusOk);
    make_state(g.get(), c.weighted ? 1 : 2, c.brandes, false, true);
    // The codes have their top bit set and are negative as an int32_t, hence the comparison as
    // unsigned.
    EXPECT_EQ(static_cast<uint32_t>(run(g.get(), c.weighted).rc), c.code);
    EXPECT_EQ(handler.reports_with(c.code).size(), 1u);
  }
}

// The same fixture with a timer service in its settings, for the tests that read progress rows.
// The service is loaded after the base has set up and released before the base tears down, because
// settings belongs to the base.
class TimedBetweennessTest : public BetweennessTest {
 protected:
  void SetUp() override {
    BetweennessTest::SetUp();
    settings.timer_service = host_load_extension(kHostTimerName, nullptr);
  }
  void TearDown() override {
    host_release_extension(settings.timer_service);
    // Cleared so that the base's teardown does not see a service that has been released.
    settings.timer_service = nullptr;
    BetweennessTest::TearDown();
  }

  // The sources done according to each progress row, in the order reported. std::get throws if the
  // argument is not an integer, which fails the test.
  std::vector<int64_t> row_counts() const {
    std::vector<int64_t> done;
    for (const auto& report : handler.reports_with(kRow)) done.push_back(std::get<int64_t>(report.arguments[1]));
    return done;
  }
};

TEST_F(TimedBetweennessTest, ProgressRowsAtEachStep) {
  auto g = graph(0, random_edges(25, 10, 3));
  options->print_level = 2;
  struct Case {
    int32_t step;
    std::vector<int64_t> rows;
  };
  // Rows come at 0, at each multiple of the step and at the end: step 10 over 25 sources gives 0,
  // 10, 20, 25. A negative step counts by its size, so -12 gives 0, 12, 24, 25.
  for (const Case& c : {Case{10, {0, 10, 20, 25}}, Case{0, {}}, Case{-12, {0, 12, 24, 25}}}) {
    SCOPED_TRACE(c.step);
    handler.clear();
    options->progress_step = c.step;
    make_state(g.get(), 2, true, true, false);
    ASSERT_EQ(run(g.get(), false).rc, kStatusOk);
    std::vector<int64_t> expected = c.rows;
    if (c.step == 0)  // taken as 1
      for (int64_t i = 0; i <= 25; ++i) expected.push_back(i);
    EXPECT_EQ(row_counts(), expected);
    EXPECT_EQ(handler.reports_with(0x82fff0ddu).size(), 1u);
    EXPECT_EQ(handler.reports_with(0x82fff0deu).size(), 1u);
  }
  // The handler is emptied at the start of each round, so these are the rows of the last one, step
  // -12. Its final row stands at 25 of 25 sources, which is 100 %.
  const auto rows = handler.reports_with(kRow);
  const auto& name = std::get<std::u16string>(rows.front().arguments[0]);
  EXPECT_EQ(name.size(), 100u);
  EXPECT_EQ(name.substr(0, 19), u"betwNL/close(unwt) ");
  EXPECT_EQ(std::get<int64_t>(rows.back().arguments[2]), 100);

  // No sources: one row, 0 %.
  handler.clear();
  // An empty list, not a null pointer: null would run all 25 nodes.
  const Sources none;
  make_state(g.get(), 2, true, false, false);
  ASSERT_EQ(run(g.get(), false, &none).rc, kStatusOk);
  ASSERT_EQ(handler.reports_with(kRow).size(), 1u);
  EXPECT_EQ(std::get<int64_t>(handler.reports_with(kRow)[0].arguments[2]), 0);
}

TEST_F(BetweennessTest, DebugLinesOnePerSourceOfTheBrandesSearch) {
  auto g = graph(0, 3, {{0, 1}, {1, 2}});
  struct Case {
    int32_t debug;
    bool brandes;
    std::vector<std::string> lines;
  };
  // i is the place in the source list and s the node searched from. The value is the node's raw
  // sum so far: when node 1 has its turn, only source 2 has passed a path through it, the one to
  // node 0, so the line says 1 although the final sum is 2. Lines need level 4 and the betweenness
  // search.
  const Case cases[] = {
      {4, true,
       {"betwness[i: 0 -> s: 2]  = 0", "betwness[i: 1 -> s: 1]  = 1", "betwness[i: 2 -> s: 0]  = 0"}},
      {3, true, {}},
      {4, false, {}},
  };
  // The reversed order makes i and s differ, so a line that mixed them up would not match.
  const Sources backwards{2, 1, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.debug);
    handler.clear();
    options->debug_level = c.debug;
    make_state(g.get(), 2, c.brandes, false, true);
    ASSERT_EQ(run(g.get(), false, &backwards).rc, kStatusOk);
    std::vector<std::string> lines;
    for (const auto& text : handler.texts()) {
      EXPECT_EQ(text.level, 0);
      lines.push_back(text.text);
    }
    EXPECT_EQ(lines, c.lines);
  }
}

// Without a timer service the check is polled before every source.
TEST_F(BetweennessTest, InterruptStopsAtItsPollWithRawSums) {
  auto g = graph(0, 4, {{0, 1}, {1, 2}, {2, 3}});
  options->normalise_betweenness = 1;
  for (bool brandes : {true, false}) {
    for (int64_t k : {0, 1, 3}) {
      SCOPED_TRACE(std::string(brandes ? "brandes, " : "closeness, ") + std::to_string(k));
      testhost::InterruptSwitch interrupt;
      interrupt.install(&settings);
      // The first k polls let the run go on and the next one stops it, hence k + 1 polls and k
      // finished sources.
      interrupt.stop_after(k);
      make_state(g.get(), 2, brandes, false, true);
      const Outcome out = run(g.get(), false);
      // interrupt is local to this round, so the settings must not keep pointing at it.
      settings.interrupt_check = nullptr;
      EXPECT_EQ(out.rc, kStatusOk);
      EXPECT_EQ(out.status, kStatusInterrupted);
      EXPECT_EQ(interrupt.polls(), k + 1);
      // Sources 0 to k - 1 searched, nothing normalised: raw distance sums.
      const Doubles sums = {6, 4, 4, 6};
      // On the path 0-1-2-3 an end node has the distance sum 1 + 2 + 3 = 6 and an inner one 1 + 1
      // + 2 = 4. With k = 1 only node 0 has its 6 and the others are still 0.
      for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(state->closeness[1][s], s < k ? sums[s] : 0.0) << s;
    }
  }
}

TEST_F(BetweennessTest, AllocationFailuresLeaveNothingBehind) {
  auto g = graph(2, random_edges(30, 30, 7));
  for (bool weighted : {false, true}) {
    for (bool brandes : {true, false}) {
      SCOPED_TRACE(std::string(weighted ? "weighted, " : "unweighted, ") + (brandes ? "brandes" : "closeness"));
      make_state(g.get(), weighted ? 1 : 2, brandes, brandes, true);
      // The state is made outside the lambda, so the sweep covers the allocations of a run and not
      // those of creating the state.
      const int64_t failures = sweep_allocation_failures([&] { return run(g.get(), weighted).rc; });
      // The lower bound keeps the test from passing without having made any allocation fail.
      EXPECT_GT(failures, 2);
    }
  }
}

}  // namespace
