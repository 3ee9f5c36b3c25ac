// Clustering coefficient and influence on small graphs that show their edge
// cases, and on the karate club against networkx.
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "brontelk/src/neighbourhood/clustering.h"
#include "brontelk/src/neighbourhood/clustering_triangles.h"
#include "brontelk/src/neighbourhood/influence.h"
#include "core/util/missing_value.h"
#include "tests/reference/neighbourhood_expected.h"
#include "tests/reference/spectral_expected.h"
#include "tests/support/graph_fixture.h"

namespace {

using Doubles = std::vector<double>;
// Expected where a node's links have a non-zero sum but the node weights give no total to divide
// by.
constexpr double kLargest = std::numeric_limits<double>::max();

// Builds small graphs or the karate club and checks what GraphCentr_Clustering and
// GraphCentr_Influence write into arrays owned by the caller. Result arrays start at -1, so an
// entry that was never written stands out, and the mark array must be zero before and after a
// clustering run. Small graphs give values that can be worked out by hand, the karate club is
// compared with networkx, and the triangle listing is checked against the node-by-node walks.
class Neighbourhood : public GraphTest {
 protected:
  // Self-links kept, as a host may hand them in.
  testhost::GraphHandle graph(int32_t type, int32_t n, const Links& links, std::vector<double> weights = {},
                              std::vector<testhost::BuildCode> codes = {}) {
    // The type and the request to keep self-links go in front of whatever codes the test adds.
    // Without the second one, the self-link cases would silently test simple graphs.
    codes.insert(codes.begin(), {{kBuildGraphType, type}, {kBuildSkipSelfLinks, 0}});
    int32_t status = -1;
    testhost::GraphHandle made(testhost::build_graph(&settings, edge_list(n, links, std::move(weights)), codes, &status));
    EXPECT_EQ(status, kStatusOk);
    return made;
  }

  testhost::GraphHandle karate(bool weighted) {
    testhost::EdgeList edges = karate_edges();
    if (weighted) edges.weights = kKarateLinkWeights;
    int32_t status = -1;
    testhost::GraphHandle made(testhost::build_graph(&settings, edges, {{kBuildGraphType, 0}}, &status));
    EXPECT_EQ(status, kStatusOk);
    return made;
  }

  // The separate flag decides whether a node list is passed at all. A null list with count 0 means
  // the whole graph, and the pointer of an empty vector would not express that choice reliably.
  Doubles clustering(const Graph* g, std::vector<int32_t> sources = {}, bool listed = false) {
    const int32_t n = Graph_NodeCount(g);
    std::vector<int32_t> mark(n, 0);
    Doubles result(n, -1.0);
    EXPECT_EQ(GraphCentr_Clustering(g, settings.pool, mark.data(), result.data(), static_cast<int32_t>(sources.size()),
                                    listed ? sources.data() : nullptr),
              kStatusOk);
    EXPECT_EQ(mark, std::vector<int32_t>(n, 0)) << "the marks are left cleared";
    return result;
  }

  static void expect_bits(const Doubles& got, const Doubles& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    // Comparing bit patterns allows no rounding and can match a missing value even if it is one
    // that == rejects, as it does a NaN.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(bits_of(got[i]), bits_of(want[i])) << what << ", node " << i;
  }
};

TEST_F(Neighbourhood, ClusteringOfSmallGraphs) {
  // The coefficient is the share of a node's neighbour pairs that are linked. In the square with
  // one diagonal, node 0 has neighbours 1, 2 and 3, of which 1-2 and 2-3 are linked but 1-3 is
  // not, giving 2/3. Node 1 has just 0 and 2, which the diagonal links, giving 1.
  const struct {
    const char* name;
    int32_t type;
    int32_t n;
    Links links;
    Doubles want;
  } cases[] = {
      {"triangle", 0, 3, {{0, 1}, {1, 2}, {0, 2}}, {1.0, 1.0, 1.0}},
      {"triangle listed at both ends", 2, 3, {{0, 1}, {1, 2}, {0, 2}}, {1.0, 1.0, 1.0}},
      {"star", 0, 4, {{0, 1}, {0, 2}, {0, 3}}, {0.0, 0.0, 0.0, 0.0}},
      {"one neighbour and a self-link", 0, 2, {{0, 0}, {0, 1}}, {0.0, 0.0}},
      // Counting the self-link's end as a neighbour would give node 0 a 1.
      {"two unlinked neighbours and a self-link", 0, 3, {{0, 0}, {0, 1}, {0, 2}}, {0.0, 0.0, 0.0}},
      {"triangle with a self-link", 0, 3, {{0, 0}, {0, 1}, {1, 2}, {0, 2}}, {1.0, 1.0, 1.0}},
      {"square with one diagonal", 0, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}}, {2.0 / 3, 1.0, 2.0 / 3, 1.0}},
      {"isolated node", 0, 2, {{0, 0}}, {0.0, 0.0}},
  };
  for (const auto& c : cases) {
    auto g = graph(c.type, c.n, c.links);
    const Doubles got = clustering(g.get());
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t v = 0; v < got.size(); ++v) EXPECT_DOUBLE_EQ(got[v], c.want[v]) << c.name << ", node " << v;
  }
}

TEST_F(Neighbourhood, KarateClusteringMatchesNetworkx) {
  auto g = karate(false);
  const Doubles got = clustering(g.get());
  for (size_t v = 0; v < got.size(); ++v) EXPECT_NEAR(got[v], kKarateClustering[v], 1e-15) << "node " << v;
  EXPECT_NEAR(std::accumulate(got.begin(), got.end(), 0.0) / got.size(), kKarateAverageClustering, 1e-15);
  // A list covers its nodes only; the rest read 0.
  const Doubles listed = clustering(g.get(), {33, 2}, true);
  for (size_t v = 0; v < listed.size(); ++v)
    EXPECT_EQ(listed[v], v == 33 || v == 2 ? kKarateClustering[v] : 0.0) << "node " << v;
}

TEST_F(Neighbourhood, KarateInfluenceMatchesNetworkx) {
  for (bool weighted : {true, false}) {
    auto g = karate(weighted);
    const int32_t n = Graph_NodeCount(g.get());
    Doubles first(n, -1.0), second(n, -1.0);
    // The weighted and unweighted forms have separate output arrays, first order before second; a
    // null array leaves that form out. Count 0 with a null list covers the whole graph.
    ASSERT_EQ(GraphCentr_Influence(g.get(), weighted ? first.data() : nullptr, weighted ? nullptr : first.data(),
                                   weighted ? second.data() : nullptr, weighted ? nullptr : second.data(), 0,
                                   nullptr),
              kStatusOk);
    const Doubles& want_first = weighted ? kKarateInfluenceWeighted : kKarateInfluence;
    const Doubles& want_second = weighted ? kKarateSecondInfluenceWeighted : kKarateSecondInfluence;
    for (int32_t v = 0; v < n; ++v) {
      EXPECT_NEAR(first[v], want_first[v], 1e-14) << "weighted " << weighted << ", node " << v;
      // Second-order values add up first-order ones, so their rounding errors gather; the
      // tolerance is ten times wider.
      EXPECT_NEAR(second[v], want_second[v], 1e-13) << "weighted " << weighted << ", node " << v;
    }
  }
}

TEST_F(Neighbourhood, SecondOrderReadsOnlyListedNeighbours) {
  // Path 0-1-2-3: node 1's neighbours are 0 and 2, and 2 is left out.
  auto g = graph(0, 4, {{0, 1}, {1, 2}, {2, 3}});
  Doubles first(4, -1.0), second(4, -1.0);
  // Node 1 has two links, so its first order is 2/4 = 0.5, and node 0 gets 1/4. Second order sums
  // the neighbours' first order. In a full run node 1 would get 0.25 + 0.5 = 0.75, but node 2 is
  // not listed and counts 0, which leaves 0.25.
  const int32_t list[] = {1, 0};
  ASSERT_EQ(GraphCentr_Influence(g.get(), nullptr, first.data(), nullptr, second.data(), 2, list), kStatusOk);
  expect_bits(first, {0.25, 0.5, 0.0, 0.0}, "first order of the listed nodes over n = 4");
  expect_bits(second, {0.5, 0.25, 0.0, 0.0}, "node 1 gets node 0's value alone, node 0 node 1's");
}

TEST_F(Neighbourhood, InfluenceOverNodeWeights) {
  const double missing = MissingValue();
  // First order is the sum of a node's link weights over the total of the node weights: node 1
  // gets (2 + 6) / 4 = 2, and its second order is 0.5 + 1.5 = 2. With a total of 0, node 1 adds
  // two largest values; the sum must stay at the largest value and not overflow to infinity.
  const struct {
    const char* name;
    Doubles node_weights;
    Doubles link_weights;  // links 0-1, 1-2
    Doubles first;
    Doubles second;
  } cases[] = {
      {"weights sum to 4", {1.0, 2.0, 1.0, 0.0}, {2.0, 6.0}, {0.5, 2.0, 1.5, 0.0}, {2.0, 2.0, 2.0, 0.0}},
      {"a missing node weight counts 1", {1.0, missing, 1.0, 1.0}, {2.0, 6.0}, {0.5, 2.0, 1.5, 0.0},
       {2.0, 2.0, 2.0, 0.0}},
      // No total to divide by: a node with links gets the largest value, an isolated one the missing value.
      {"all weights 0", {0.0, 0.0, 0.0, 0.0}, {2.0, 6.0}, {kLargest, kLargest, kLargest, missing},
       {kLargest, kLargest, kLargest, 0.0}},
      // Node 2's links weigh 0 in all: its value is missing, and a missing value makes its neighbour's sum missing.
      {"a zero sum without a total", {0.0, 0.0, 0.0, 0.0}, {1.0, 0.0}, {kLargest, kLargest, missing, missing},
       {kLargest, missing, kLargest, 0.0}},
  };
  for (const auto& c : cases) {
    auto g = graph(0, 4, {{0, 1}, {1, 2}}, c.link_weights, {{kNodeAttrWeight, 1}});
    for (int32_t v = 0; v < 4; ++v)
      ASSERT_EQ(GraphNode_SetDouble(Graph_GetNode(g.get(), v), g.get(), kNodeAttrWeight, c.node_weights[v]),
                kStatusOk);
    Doubles first(4, -1.0), second(4, -1.0);
    ASSERT_EQ(GraphCentr_Influence(g.get(), first.data(), nullptr, second.data(), nullptr, 0, nullptr), kStatusOk);
    expect_bits(first, c.first, std::string(c.name) + ", first order");
    expect_bits(second, c.second, std::string(c.name) + ", second order");
  }
}

// The adjacency length less one for a self-link, as the coefficient divides by it.
double pairs_divisor(const Graph* g, int32_t v) {
  const GraphNode* node = Graph_GetNode(g, v);
  const int32_t length = GraphNode_LinkCount(node);
  bool self_link = false;
  // A link whose other end is the node itself is a self-link. Its presence is recorded as a flag,
  // so several self-links still take just one off the length, while each parallel link keeps its
  // own place in it.
  for (int32_t i = 0; i < length; ++i) self_link |= GraphLink_OtherEnd(GraphNode_GetLink(node, i), node) == node;
  const double d = self_link ? length - 1.0 : length;
  // Zero or one remaining entry leaves no pair, and the product is then 0. Callers must test for a
  // positive divisor before dividing.
  return d * (d - 1.0);
}

TEST_F(Neighbourhood, TriangleListingCountsWhatTheWalksCount) {
  // Multigraphs with self-links, walked node by node (small graphs take the
  // walks) against the listing of every triangle once.
  Links random_links;
  uint64_t seed = 12345;
  for (int32_t k = 0; k < 160; ++k) {
    // A fixed seed and unsigned arithmetic that wraps at 64 bits give the same links on each run.
    // Taking 160 links among 24 nodes from the upper bits produces repeated pairs and self-links.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    random_links.emplace_back(static_cast<int32_t>((seed >> 33) % 24), static_cast<int32_t>((seed >> 45) % 24));
  }
  const struct {
    const char* name;
    int32_t type;
    Links links;
  } cases[] = {
      {"triangle with a doubled side and a self-link", 0, {{0, 1}, {0, 1}, {1, 2}, {0, 2}, {2, 2}}},
      {"two triangles on one side, listed at both ends", 2, {{0, 1}, {1, 2}, {2, 0}, {1, 3}, {3, 0}, {1, 0}}},
      {"random multigraph", 0, random_links},
      {"random multigraph listed at both ends", 2, random_links},
  };
  for (const auto& c : cases) {
    // Parallel links are kept on request, since their multiplicity is part of what both counts
    // must agree on. The small cases also get 24 nodes, so isolated nodes are covered too.
    auto g = graph(c.type, 24, c.links, {}, {{kBuildParallelLinks, 1}});
    const Doubles walked = clustering(g.get());
    std::vector<int32_t> mark(24, 0);
    Doubles pairs(24, -1.0);
    // The listing yields undivided pair counts, unlike GraphCentr_Clustering, so the division
    // happens in the loop below. It must leave the shared marks at zero as well.
    ASSERT_EQ(clustering_pairs_by_triangles(g.get(), settings.pool, mark.data(), pairs.data()), kStatusOk);
    EXPECT_EQ(mark, std::vector<int32_t>(24, 0)) << c.name;
    for (int32_t v = 0; v < 24; ++v) {
      const double divisor = pairs_divisor(g.get(), v);
      EXPECT_DOUBLE_EQ(divisor > 0.0 ? pairs[v] / divisor : 0.0, walked[v]) << c.name << ", node " << v;
    }
  }
}

TEST_F(Neighbourhood, AHubMakesTheRunListTriangles) {
  // A wheel: hub 0 on a ring of 100. Walking every node would read the hub's
  // list from each rim node; the listing reads each triangle once.
  Links links;
  // The remainder closes the ring: node 100 links to 100 % 100 + 1 = 1.
  for (int32_t v = 1; v <= 100; ++v) links.insert(links.end(), {{0, v}, {v, v % 100 + 1}});
  auto g = graph(0, 101, links);
  const Doubles all = clustering(g.get());
  // The hub has 100 neighbours with 100 rim links among 100 * 99 / 2 pairs. A rim node has the hub
  // and two rim neighbours; the hub is linked to both, but they are not linked to each other, so 2
  // of 3 pairs count.
  EXPECT_DOUBLE_EQ(all[0], 2.0 * 100 / (100 * 99));
  for (int32_t v = 1; v <= 100; ++v) EXPECT_DOUBLE_EQ(all[v], 2.0 / 3) << "node " << v;
  // Lists nodes 0 to 99 and leaves out node 100. A long list must give the same value for node 99
  // as the full run, and still 0 for the node left out.
  std::vector<int32_t> most(100);
  std::iota(most.begin(), most.end(), 0);
  const Doubles listed = clustering(g.get(), most, true);
  EXPECT_EQ(listed[100], 0.0) << "not listed";
  EXPECT_EQ(listed[99], all[99]);
  const int64_t failed = sweep_allocation_failures([&] {
    // Each attempt starts with fresh marks and results, so whatever a failed one left in them
    // cannot affect the next.
    std::vector<int32_t> mark(101, 0);
    Doubles result(101, -1.0);
    return GraphCentr_Clustering(g.get(), settings.pool, mark.data(), result.data(), 0, nullptr);
  });
  EXPECT_GT(failed, 0) << "the listing takes its arrays from the pool";
}

TEST_F(Neighbourhood, MissingArraysAreRefused) {
  auto g = graph(0, 2, {{0, 1}});
  Doubles a(2), b(2);
  std::vector<int32_t> mark(2);
  // The output arrays come in the order weighted first, unweighted first, weighted second,
  // unweighted second. Second order is computed from the first order of the same form, so an array
  // of the other form does not satisfy it; the next call checks the opposite mix.
  EXPECT_EQ(GraphCentr_Influence(g.get(), nullptr, a.data(), b.data(), nullptr, 0, nullptr), kStatusBadArgument)
      << "second order weighted without its first order";
  EXPECT_EQ(GraphCentr_Influence(g.get(), a.data(), nullptr, nullptr, b.data(), 0, nullptr), kStatusBadArgument);
  // The marks, the results and the pool are each required, so each is left out in turn while the
  // other two are given.
  EXPECT_EQ(GraphCentr_Clustering(g.get(), settings.pool, nullptr, a.data(), 0, nullptr), kStatusBadArgument);
  EXPECT_EQ(GraphCentr_Clustering(g.get(), settings.pool, mark.data(), nullptr, 0, nullptr), kStatusBadArgument);
  EXPECT_EQ(GraphCentr_Clustering(g.get(), nullptr, mark.data(), a.data(), 0, nullptr), kStatusBadArgument);
}

}  // namespace
