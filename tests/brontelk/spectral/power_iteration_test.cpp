// The power iteration behind eigenvector (method 2), hub and authority
// scores, run as the centrality run runs it: an iterate that converges is
// followed until it does, one that keeps alternating ends with no
// convergence.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/reference/betweenness_expected.h"
#include "tests/support/centrality_run_fixture.h"
#include "tests/support/csr_test_matrix.h"
#include "tests/support/kronecker_graph.h"
#include "tests/support/slow_power_graphs.h"

namespace {

using Doubles = std::vector<double>;
using Links = std::vector<std::pair<int32_t, int32_t>>;

constexpr int32_t kEigenvector = 200;
constexpr int32_t kHub = 205;
constexpr int32_t kAuthority = 206;
constexpr int32_t kMethod = 213;
constexpr int32_t kLimit = 214;
constexpr int32_t kDefaultLimit = 10000;

struct IterationGraph {
  int32_t n;
  Links links;
  Doubles weights;  // empty: none
};

IterationGraph cycle(int32_t n) {
  IterationGraph g{n, {}, {}};
  for (int32_t i = 0; i < n; ++i) g.links.emplace_back(i, (i + 1) % n);
  return g;
}

// Weights e^z for a standard normal z, spread over two orders of magnitude.
// The draws are the Mersenne twister's own and Box and Muller's, so a seed
// gives one graph on every platform.
struct LogNormalDraws {
  std::mt19937 random;

  explicit LogNormalDraws(uint32_t seed) : random(seed) {}
  double unit() { return (random() + 0.5) / 4294967296.0; }
  double weight() { return std::exp(std::sqrt(-2.0 * std::log(unit())) * std::cos(2.0 * M_PI * unit())); }
  int32_t below(int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); }
};

// A path through n nodes and about n/2 further links between random nodes (a
// self-link or a repeated pair skipped), each of a log-normal weight.
IterationGraph log_normal(int32_t n, uint32_t seed, bool directed) {
  LogNormalDraws draws(seed);
  IterationGraph g{n, {}, {}};
  std::set<std::pair<int32_t, int32_t>> seen;
  auto add = [&](int32_t a, int32_t b) {
    const double w = draws.weight();
    const auto pair = directed ? std::make_pair(a, b) : std::make_pair(std::min(a, b), std::max(a, b));
    if (a == b || !seen.insert(pair).second) return;
    g.links.emplace_back(a, b);
    g.weights.push_back(w);
  };
  for (int32_t i = 0; i + 1 < n; ++i) add(i, i + 1);
  for (int32_t k = 0; k < n / 2; ++k) {
    const int32_t a = draws.below(n);
    add(a, draws.below(n));
  }
  return g;
}

// A random tree of log-normal weights: node i links to one of the nodes
// before it.
IterationGraph log_normal_tree(int32_t n, uint32_t seed) {
  LogNormalDraws draws(seed);
  IterationGraph g{n, {}, {}};
  for (int32_t i = 1; i < n; ++i) {
    g.links.emplace_back(i, draws.below(i));
    g.weights.push_back(draws.weight());
  }
  return g;
}

// A side × side grid of log-normal weights.
IterationGraph log_normal_grid(int32_t side, uint32_t seed) {
  LogNormalDraws draws(seed);
  IterationGraph g{side * side, {}, {}};
  auto add = [&](int32_t a, int32_t b) {
    g.links.emplace_back(a, b);
    g.weights.push_back(draws.weight());
  };
  for (int32_t row = 0; row < side; ++row) {
    for (int32_t column = 0; column < side; ++column) {
      const int32_t v = row * side + column;
      if (row + 1 < side) add(v, v + side);
      if (column + 1 < side) add(v, v + 1);
    }
  }
  return g;
}

// The graph among n nodes, its last node renumbered n - 1 and the nodes
// between isolated: the stop rule's n·1e-5 grows while the links stay.
IterationGraph padded(IterationGraph g, int32_t n) {
  for (auto& [a, b] : g.links) {
    if (a == g.n - 1) a = n - 1;
    if (b == g.n - 1) b = n - 1;
  }
  g.n = n;
  return g;
}

// The stand-in host's link list as the runs here take it.
IterationGraph from_edges(const testhost::EdgeList& edges) {
  IterationGraph g{edges.node_count, {}, edges.weights};
  for (size_t e = 0; e < edges.from.size(); ++e) g.links.emplace_back(edges.from[e], edges.to[e]);
  return g;
}

// The karate club oriented from the lower to the higher node.
IterationGraph oriented(IterationGraph g) {
  for (auto& [a, b] : g.links)
    if (a > b) std::swap(a, b);
  return g;
}

// The scores of a directed graph's eigenvector by the dense general
// eigen-solver: no eigen-solver of the library's takes a directed graph.
Doubles dense_directed_eigenvector(const IterationGraph& g) {
  const auto n = static_cast<size_t>(g.n);
  Doubles a(n * n, 0.0);
  for (size_t e = 0; e < g.links.size(); ++e) {
    const auto [from, to] = g.links[e];
    a[from + to * n] += g.weights.empty() ? 1.0 : g.weights[e];
  }
  return eigtest::dense_perron_vector(g.n, a);
}

double largest_distance(const Doubles& a, const Doubles& b) {
  double largest = 0.0;
  for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::fabs(a[i] - b[i]));
  return largest;
}

class PowerIteration : public CentralityRunTest {
 protected:
  struct Outcome {
    int32_t status;
    std::vector<uint32_t> errors;
    int64_t polls;  // one per step, and a few of the run's own
    std::vector<Doubles> arrays;
  };

  // The measures (eigenvector, or hub and authority) by the method given, weighted when the graph has weights.
  Outcome run_method(const IterationGraph& g, int32_t type, const std::vector<int32_t>& measures, int32_t method,
                     int32_t limit = kDefaultLimit) {
    GraphCentr_ResetOptions(options);
    set(100, 0);
    set(kMethod, method);
    set(kLimit, limit);
    const int32_t selector = g.weights.empty() ? 2 : 1;
    for (int32_t measure : measures) set(measure, selector);
    auto built = graph(g.n, type, g.links, g.weights);
    handler.clear();
    testhost::InterruptSwitch steps;
    steps.install(&settings);
    EXPECT_EQ(run(built.get()), kStatusOk);
    settings.interrupt_check = nullptr;
    Outcome out{state->status, {}, steps.polls(), {}};
    for (const auto& [level, code] : levelled_codes())
      if (level == kLevelError) out.errors.push_back(code);
    for (int32_t measure : measures) {
      const int32_t code = measure == kEigenvector ? 1100 : measure == kHub ? 1112 : 1114;
      out.arrays.push_back(result(code + selector - 1, g.n));
    }
    return out;
  }
};

struct ConvergingCase {
  std::string name;
  int32_t type;
  std::vector<int32_t> measures;
  IterationGraph graph;
};

TEST_F(PowerIteration, AnIterateThatConvergesRunsUntilItHas) {
  // Every norm agrees with the others long before the scores settle, as
  // alternating norms do: the odd cycles' second eigenvalue is negative, the
  // slow directed graphs' decays over tens of steps. The weighted hub graph's
  // iterate starts near a lesser eigenvector and first moves away from it
  // ever faster under one norm.
  const std::vector<ConvergingCase> cases = {
      {"cycle of 7 nodes", 0, {kEigenvector}, cycle(7)},
      {"cycle of 9 nodes", 0, {kEigenvector}, cycle(9)},
      {"cycle of 21 nodes", 0, {kEigenvector}, cycle(21)},
      {"12 nodes, log-normal weights, seed 13", 0, {kEigenvector}, log_normal(12, 13, false)},
      {"20 nodes, log-normal weights, seed 1", 0, {kEigenvector}, log_normal(20, 1, false)},
      {"30 nodes, log-normal weights, seed 8", 0, {kEigenvector}, log_normal(30, 8, false)},
      {"directed, 10 nodes, seed 22, unweighted", 1, {kHub, kAuthority},
       IterationGraph{10, log_normal(10, 22, true).links, {}}},
      {"directed, 10 nodes, log-normal weights, seed 134", 1, {kHub, kAuthority}, log_normal(10, 134, true)},
  };
  for (const ConvergingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome iterated = run_method(c.graph, c.type, c.measures, 2);
    EXPECT_EQ(iterated.status, 0);
    EXPECT_EQ(iterated.errors, std::vector<uint32_t>{});
    const Outcome solved = run_method(c.graph, c.type, c.measures, 1);
    ASSERT_EQ(solved.status, 0);
    for (size_t m = 0; m < c.measures.size(); ++m)
      expect_near(iterated.arrays[m], solved.arrays[m], 2e-3, "measure " + std::to_string(c.measures[m]));
  }
}

struct AlternatingCase {
  std::string name;
  int32_t type;
  IterationGraph graph;
};

TEST_F(PowerIteration, AnIterateThatKeepsAlternatingHasNoAnswer) {
  // Bipartite graphs have their top eigenvalue twice, once negated, so the
  // iterate swaps between two vectors; on a directed cycle it rotates. Either
  // way it moves as far every step: the twentieth detection ends the run long
  // before the limit, with the iterate kept.
  const std::vector<AlternatingCase> cases = {
      {"one link", 0, IterationGraph{2, {{0, 1}}, {}}},
      {"star of 4 leaves", 0, IterationGraph{5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}, {}}},
      {"cycle of 8 nodes", 0, cycle(8)},
      {"directed cycle of 5 nodes", 1, cycle(5)},
  };
  for (const AlternatingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome iterated = run_method(c.graph, c.type, {kEigenvector}, 2);
    EXPECT_EQ(iterated.status, -20);
    EXPECT_EQ(iterated.errors, std::vector<uint32_t>{0x82fff283u});
    EXPECT_LT(iterated.polls, 200) << "ended by the detections, not at the limit of 10000 steps";
    const Doubles& kept = iterated.arrays[0];
    EXPECT_EQ(*std::max_element(kept.begin(), kept.end()), 1.0) << "an iterate, scaled by its largest entry";
  }
}

struct SwappingCase {
  std::string name;
  IterationGraph graph;
};

TEST_F(PowerIteration, AnIterateThatSwapsOnAFewOfManyNodesHasNoAnswer) {
  // Bipartite graphs among many isolated nodes: the iterate swaps between two
  // vectors that differ on a few nodes, by less in L1 than the stop rule's
  // n·1e-5, as a weighted tree or grid of 100,000 nodes swaps about its
  // heaviest links. Such an iterate has no answer, unless it is the
  // eigenvector within the eigen-solver's tolerance.
  constexpr int32_t kMany = 100000;
  const std::vector<SwappingCase> cases = {
      {"path of the nodes 1, 5 and 99999", IterationGraph{kMany, {{1, 5}, {5, kMany - 1}}, {}}},
      {"path of the nodes 1, 5 and 999", IterationGraph{1000, {{1, 5}, {5, 999}}, {}}},
      {"tree of 300 nodes, seed 3", padded(log_normal_tree(300, 3), kMany)},
      {"tree of 300 nodes, seed 6", padded(log_normal_tree(300, 6), kMany)},
      {"grid of 6 × 6 nodes, seed 3", padded(log_normal_grid(6, 3), kMany)},
      {"grid of 15 × 15 nodes, seed 2", padded(log_normal_grid(15, 2), kMany)},
  };
  for (const SwappingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome iterated = run_method(c.graph, 0, {kEigenvector}, 2);
    if (iterated.status == -20) {
      EXPECT_EQ(iterated.errors, std::vector<uint32_t>{0x82fff283u});
      continue;
    }
    EXPECT_EQ(iterated.status, 0);
    const Outcome solved = run_method(c.graph, 0, {kEigenvector}, 1);
    ASSERT_EQ(solved.status, 0);
    expect_near(iterated.arrays[0], solved.arrays[0], 2e-3, "eigenvector");
  }
}

struct NearLimitCase {
  std::string name;
  int32_t type;
  std::vector<int32_t> measures;
  IterationGraph graph;
  bool convergesWell;  // its second eigenvalue well below the first: it must end with 0
  int32_t limit = kDefaultLimit;
};

TEST_F(PowerIteration, AnAnswerIsNearTheLimitOrThereIsNone) {
  // A step's change does not tell how far the scores still are from their
  // limit. On a small world or two blocks joined by a few links the second
  // eigenvalue lies within a fraction of a percent of the first, and the
  // iterate moves by less than n·1e-5 in L1 per step while still far off;
  // isolated nodes raise n without moving. Such a run ends with no
  // convergence, its iterate kept, or with scores within 2e-3 of the
  // eigen-solver's (in the largest entry, scaled to a largest score of 1);
  // runs whose second eigenvalue lies well below the first end with 0. The
  // largest graphs run to a limit past the step where the L1 rule held.
  constexpr int32_t kMany = 100000;
  const auto small_world = [](int32_t n, uint64_t seed, bool directed) {
    return from_edges(slow_power::watts_strogatz(n, 4, 0.1, seed, directed));
  };
  const auto sparse_random = [](int32_t n, size_t m, bool directed) {
    return from_edges(slow_power::random_graph(n, m, 5, directed));
  };
  const IterationGraph club = from_edges(karate_edges());
  IterationGraph les{kLesMiserablesNodes, {}, kLesMiserablesWeights};
  for (size_t e = 0; e < kLesMiserablesFrom.size(); ++e)
    les.links.emplace_back(kLesMiserablesFrom[e], kLesMiserablesTo[e]);
  const IterationGraph path{
      kMany, {{58190, 50653}, {50653, 99999}, {99999, 18069}, {18069, 31451}, {31451, 46665}}, {}};
  const std::vector<int32_t> eigenvector = {kEigenvector};
  const std::vector<int32_t> hubAndAuthority = {kHub, kAuthority};
  const std::vector<NearLimitCase> cases = {
      {"small world of 1,000 nodes, seed 3", 0, eigenvector, small_world(1000, 3, false), false},
      {"small world of 1,000 nodes, seed 8", 0, eigenvector, small_world(1000, 8, false), false},
      {"small world of 10,000 nodes, seed 1", 0, eigenvector, small_world(10000, 1, false), false},
      {"small world of 100,000 nodes, seed 5", 0, eigenvector, small_world(kMany, 5, false), false, 300},
      {"two blocks of 50,000 nodes and 100,000 links, 3 links between", 0, eigenvector,
       from_edges(slow_power::two_blocks(kMany, 2 * kMany, 3, 41)), false, 70},
      {"path of 6 nodes among 100,000", 0, eigenvector, path, false},
      {"karate among 100,000", 0, eigenvector, padded(club, kMany), true},
      {"karate", 0, eigenvector, club, true},
      {"Les Miserables, weighted", 0, eigenvector, les, true},
      {"random, 10,000 nodes, 50,000 links", 0, eigenvector, sparse_random(10000, 50000, false), true},
      {"Kronecker, 4,096 nodes", 0, eigenvector, from_edges(kronecker_graph(12, 8, 5)), true},
      {"directed small world of 1,000 nodes, seed 5", 1, hubAndAuthority, small_world(1000, 5, true), false},
      {"karate oriented", 1, hubAndAuthority, oriented(club), true},
      {"directed random, 2,000 nodes, 10,000 links", 1, hubAndAuthority, sparse_random(2000, 10000, true), true},
      {"directed small world of 400 nodes, seed 7", 1, eigenvector, small_world(400, 7, true), false},
      {"directed random, 300 nodes, 2,400 links", 1, eigenvector, sparse_random(300, 2400, true), true},
  };
  for (const NearLimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome iterated = run_method(c.graph, c.type, c.measures, 2, c.limit);
    if (c.convergesWell) {
      EXPECT_EQ(iterated.status, 0);
    }
    if (iterated.status == -20) {
      EXPECT_EQ(iterated.errors, std::vector<uint32_t>{0x82fff283u});
      if (c.limit != kDefaultLimit) {
        EXPECT_GE(iterated.polls, c.limit) << "a run to its limit polls every step";
      }
      continue;
    }
    ASSERT_EQ(iterated.status, 0);
    std::vector<Doubles> reference;
    if (c.type == 1 && c.measures[0] == kEigenvector) {
      reference.push_back(dense_directed_eigenvector(c.graph));
    } else {
      const Outcome solved = run_method(c.graph, c.type, c.measures, 1);
      ASSERT_EQ(solved.status, 0);
      reference = solved.arrays;
    }
    for (size_t m = 0; m < c.measures.size(); ++m) {
      ASSERT_EQ(reference[m].size(), iterated.arrays[m].size());
      EXPECT_LE(largest_distance(iterated.arrays[m], reference[m]), 2e-3) << "measure " << c.measures[m];
    }
  }
}

TEST_F(PowerIteration, AnIterateThatNeverSwapsStopsOnceNearItsLimit) {
  // Hub and authority products have no negative eigenvalue, so their iterate
  // never swaps and its changes shrink at the rate of its slowest part: the
  // run ends with 0 within 1e-5 of the eigen-solver's scores, and no later
  // than the first step from the twelfth on (ten ratios of changes from the
  // third) whose scores, as a limit of that step keeps them, are within 1e-7
  // of those.
  constexpr int32_t kFullWindow = 12;
  const std::vector<IterationGraph> graphs = {IterationGraph{10, log_normal(10, 22, true).links, {}},
                                              log_normal(30, 8, true)};
  for (const IterationGraph& g : graphs) {
    for (const int32_t measure : {kHub, kAuthority}) {
      SCOPED_TRACE(std::to_string(g.n) + " nodes, " + (g.weights.empty() ? "unweighted" : "weighted") +
                   ", measure " + std::to_string(measure));
      const Outcome stopped = run_method(g, 1, {measure}, 2);
      ASSERT_EQ(stopped.status, 0);
      const Outcome solved = run_method(g, 1, {measure}, 1);
      ASSERT_EQ(solved.status, 0);
      EXPECT_LE(largest_distance(stopped.arrays[0], solved.arrays[0]), 1e-5);
      bool reached = false;
      for (int32_t limit = 1; limit <= kDefaultLimit && !reached; ++limit) {
        const Doubles kept = run_method(g, 1, {measure}, 2, limit).arrays[0];
        reached = kept == stopped.arrays[0];
        ASSERT_TRUE(reached || limit < kFullWindow || largest_distance(kept, solved.arrays[0]) > 1e-7)
            << "still running at step " << limit;
      }
      EXPECT_TRUE(reached);
    }
  }
}

struct LimitCase {
  std::string name;
  int32_t type;
  std::vector<int32_t> measures;
  IterationGraph graph;
};

TEST_F(PowerIteration, ALimitOfNoneRunsAsTheDefaultOne) {
  // The start vector is no answer: a limit of 0 or below runs the default
  // 10000 steps, to the same scores and status.
  IterationGraph directed = cycle(5);
  directed.links.emplace_back(0, 2);  // cycles of 5 and 4 links: the iterate settles
  const std::vector<LimitCase> cases = {
      {"eigenvector, cycle of 7 nodes", 0, {kEigenvector}, cycle(7)},
      {"eigenvector, directed", 1, {kEigenvector}, directed},
      {"hub and authority", 1, {kHub, kAuthority}, IterationGraph{10, log_normal(10, 22, true).links, {}}},
      {"hub and authority, weighted", 1, {kHub, kAuthority}, log_normal(10, 134, true)},
      {"eigenvector, one link", 0, {kEigenvector}, IterationGraph{2, {{0, 1}}, {}}},
  };
  for (const LimitCase& c : cases) {
    const Outcome byDefault = run_method(c.graph, c.type, c.measures, 2);
    for (const int32_t limit : {0, -3}) {
      SCOPED_TRACE(c.name + ", limit " + std::to_string(limit));
      const Outcome limited = run_method(c.graph, c.type, c.measures, 2, limit);
      EXPECT_EQ(limited.status, byDefault.status);
      EXPECT_EQ(limited.errors, byDefault.errors);
      EXPECT_EQ(limited.arrays, byDefault.arrays);
    }
  }
}

}  // namespace
