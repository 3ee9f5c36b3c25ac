#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "brontelk/src/centrality/centr_messages.h"
#include "core/util/missing_value.h"
#include "tests/support/csr_test_matrix.h"
#include "tests/support/spectral_fixture.h"

namespace {

using testhost::BuildCode;

// The power iteration's start vector: Random_Next from state 1, over 2^31 - 1.
const std::vector<double> kStart = {0.18496256982207418, 0.9700887156511139, 0.3998243060893492};

class Eigenvector : public SpectralTest {
 protected:
  int32_t run(const Graph* g, int32_t selector) {
    return ask(g, {&GraphCentrOptions::eigenvector}, selector, &Eigenvector::eigenvector);
  }
};

TEST_F(Eigenvector, SmallGraphsByEachMethod) {
  struct Case {
    std::string name;
    int32_t n;
    int32_t type;
    Links links;
    int32_t method;
    double perturbation;
    int32_t code;
    Doubles expected;  // the first n unweighted entries; not checked when empty
    std::vector<uint32_t> messages;
  };
  const Links triangle = {{0, 1}, {1, 2}, {2, 0}};
  const Links bothWays = {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 0}, {0, 2}};
  const double half = 0.7071067811865476;
  const std::vector<Case> cases = {
      {"no nodes", 0, 0, {}, 1, 1e-6, kStatusOk, {}, {}},
      {"one node, solver", 1, 0, {}, 1, 1e-6, kStatusOk, {1.0}, {}},
      {"one node, power iteration", 1, 0, {}, 2, 1e-6, kStatusOk, {kStart[0]}, {}},
      // Both top eigenvalues 0: the whole matrix of 1e20 · 1e-6 gives every node 1.
      {"no links, solver", 3, 0, {}, 1, 1e-6, kStatusOk, {1, 1, 1}, {0x82fff1cdu}},
      {"no links, solver, no perturbation", 3, 0, {}, 1, 0.0, kMessageEigenNotUnique, {}, {0x82fff1ccu}},
      {"no links, power iteration", 3, 0, {}, 2, 1e-6, kStatusOk, kStart, {}},
      {"path, automatic", 3, 0, {{0, 1}, {1, 2}}, -1, 1e-6, kStatusOk, {half, 1, half}, {}},
      {"triangle, power iteration", 3, 0, triangle, 2, 1e-6, kStatusOk, {1, 1, 1}, {}},
      {"directed, solver", 3, 1, bothWays, 1, 1e-6, kMessageEigenDirected, {0, 0, 0}, {0x82fff1ceu}},
      {"directed, automatic", 3, 1, bothWays, -1, 1e-6, kStatusOk, {1, 1, 1}, {}},
      {"directed both lists, automatic", 3, 2, triangle, -1, 1e-6, kStatusOk, {1, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    handler.clear();
    auto g = graph(c.n, c.type, c.links);
    options->method = c.method;
    options->perturbation = c.perturbation;
    ASSERT_EQ(run(g.get(), 2), c.code) << c.name;
    const bool power = c.method == 2 || (c.method == -1 && c.type == 1);
    if (!c.expected.empty() || c.n == 0) expect_near(result(1101, c.n), c.expected, power ? 1e-4 : 1e-12, c.name);
    EXPECT_EQ(report_codes(), c.messages) << c.name;
    if (c.code == kMessageEigenNotUnique) {
      ASSERT_EQ(handler.reports().size(), 1u);
      EXPECT_EQ(handler.reports()[0].level, 4);
      EXPECT_EQ(handler.reports()[0].arguments,
                (std::vector<testhost::MessageArgument>{std::u16string(u"unweighted eigenvector")}));
    }
  }
}

TEST_F(Eigenvector, KarateMatchesIgraphByBothMethods) {
  auto g = karate(0, true);
  ASSERT_EQ(run(g.get(), 3), kStatusOk);
  const Doubles weighted = result(1100, 34);
  const Doubles unweighted = result(1101, 34);
  expect_near(weighted, kKarateEigenvectorWeighted, 1e-8, "solver, weighted");
  expect_near(unweighted, kKarateEigenvector, 1e-8, "solver, unweighted");
  EXPECT_EQ(*std::max_element(weighted.begin(), weighted.end()), 1.0);
  EXPECT_EQ(*std::max_element(unweighted.begin(), unweighted.end()), 1.0);

  options->method = 2;
  ASSERT_EQ(run(g.get(), 3), kStatusOk);
  expect_near(result(1100, 34), kKarateEigenvectorWeighted, 1e-4, "power iteration, weighted");
  expect_near(result(1101, 34), kKarateEigenvector, 1e-4, "power iteration, unweighted");
}

TEST_F(Eigenvector, ParallelLinksAddUpOnTheDenseAndTheIterativePath) {
  // A parallel link weighs as much as one link of twice the weight, whether
  // the solve runs densely (up to 17 nodes) or iteratively (padded to 20).
  const Links multi = {{0, 1}, {0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}};
  const Links single = {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}};
  const Doubles twice = {2, 1, 1, 1, 1};
  auto reference = graph(5, 0, single, twice);
  ASSERT_EQ(run(reference.get(), 1), kStatusOk);
  const Doubles expected = result(1100, 5);
  for (int32_t n : {5, 17, 20}) {
    auto g = graph(n, 0, multi, {}, {{kBuildParallelLinks, 1}});
    ASSERT_EQ(Graph_LinkCount(g.get()), 6);
    ASSERT_EQ(run(g.get(), 2), kStatusOk) << n;
    Doubles padded = expected;
    padded.resize(n, 0.0);
    expect_near(result(1101, n), padded, 1e-10, "nodes " + std::to_string(n));
  }
}

TEST_F(Eigenvector, PowerIterationStopsAtItsLimits) {
  // Two linked nodes: the iterate swaps its entries every step and the norms
  // stay at 1 from the second step, so alternations are counted from the
  // eighth step on and the twentieth ends the iteration at step 27. The
  // iterate is no eigenvector: no convergence, as at the limit, with the
  // iterate kept. A limit of 0 is the default one, the start vector no answer.
  auto pair = graph(2, 0, {{0, 1}});
  options->method = 2;
  for (const int32_t limit : {0, 1, 27, 100}) {
    handler.clear();
    options->iteration_limit = limit;
    ASSERT_EQ(run(pair.get(), 2), kMessageNoConvergence) << limit;
    const Doubles scores = result(1101, 2);
    if (limit == 0 || limit >= 27) {
      EXPECT_EQ(scores, (Doubles{1.0, kStart[0] / kStart[1]})) << "the iterate after an odd number of steps";
    }
    EXPECT_EQ(report_codes(), std::vector<uint32_t>{0x82fff283u});
  }
}

TEST_F(Eigenvector, TiedTopEigenvaluesArePerturbedOrRefused) {
  // Two disjoint triangles: the top eigenvalue 2 twice.
  const Links triangles = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}};
  auto g = graph(6, 0, triangles);
  struct Case {
    double perturbation;
    int32_t print;
    int32_t code;
    std::vector<uint32_t> messages;
  };
  for (const Case& c : {Case{1e-6, 1, kStatusOk, {0x82fff1cdu}}, Case{1e-6, 0, kStatusOk, {}},
                        Case{0.0, 1, kMessageEigenNotUnique, {0x82fff1ccu}}}) {
    handler.clear();
    options->perturbation = c.perturbation;
    options->print_level = c.print;
    ASSERT_EQ(run(g.get(), 1), c.code);
    EXPECT_EQ(report_codes(), c.messages);
    if (c.code == kStatusOk) expect_near(result(1100, 6), Doubles(6, 1.0), 1e-6, "perturbed");
  }
  const auto warning = handler.reports();
  ASSERT_EQ(warning.size(), 1u);
  EXPECT_EQ(warning[0].arguments,
            (std::vector<testhost::MessageArgument>{std::u16string(u"weighted eigenvector")}));
}

TEST_F(Eigenvector, IdenticalComponentsShareTheTopEigenvalue) {
  // The scores of copies of the karate club are not unique. Refused without
  // a perturbation; with one, the perturbed matrix treats every copy alike
  // and so scores each node as its copies.
  for (const KarateCopies& copies : {KarateCopies{2, false}, KarateCopies{3, false}, KarateCopies{2, true}}) {
    const std::string name = std::to_string(copies.count) + (copies.interleaved ? " interleaved copies" : " copies");
    auto g = graph(copies.nodes(), 0, karate_copy_links(copies, 0));
    handler.clear();
    options->perturbation = 0.0;
    EXPECT_EQ(run(g.get(), 2), kMessageEigenNotUnique) << name;
    EXPECT_EQ(report_codes(), std::vector<uint32_t>{0x82fff1ccu}) << name;
    options->perturbation = 1e-6;
    ASSERT_EQ(run(g.get(), 2), kStatusOk) << name;
    const Doubles scores = result(1101, copies.nodes());
    for (int32_t v = 0; v < copies.per_copy; ++v) {
      for (int32_t copy = 1; copy < copies.count; ++copy)
        EXPECT_NEAR(scores[copies.node(v, copy)], scores[copies.node(v, 0)], 1e-8) << name << ", node " << v;
    }
  }
}

TEST_F(Eigenvector, SelfLinksParallelLinksAndMissingWeightsCountAsTheGraphListsThem) {
  // Twenty nodes, so the solve is iterative: a self-link is one entry of its
  // node's row, parallel links add up, a missing weight counts 1. The scores
  // are the top eigenvector of that matrix, made here densely, scaled as the
  // measure scales them.
  const Links links = {{0, 1}, {0, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 4}, {4, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 5}};
  const Doubles weights = {2.0, 0.5, 1.0, 3.0, MissingValue(), 1.5, 1.0, 0.25, 1.0, 2.0, 1.0};
  const int32_t n = 20;
  auto g = graph(n, 0, links, weights, {{kBuildParallelLinks, 1}});
  ASSERT_EQ(Graph_LinkCount(g.get()), 11);
  ASSERT_EQ(run(g.get(), 3), kStatusOk);
  for (const bool weighted : {true, false}) {
    std::vector<double> dense(static_cast<size_t>(n) * n, 0.0);
    for (size_t e = 0; e < links.size(); ++e) {
      const auto [a, b] = links[e];
      const double w = !weighted || IsMissingValue(weights[e]) ? 1.0 : weights[e];
      dense[static_cast<size_t>(a) * n + b] += w;
      if (a != b) dense[static_cast<size_t>(b) * n + a] += w;
    }
    const eigtest::DenseEigen reference = eigtest::dense_eigen(n, dense);
    ASSERT_EQ(reference.info, 0);
    Doubles expected(reference.vectors.end() - n, reference.vectors.end());
    const double largest = *std::max_element(expected.begin(), expected.end(),
                                              [](double x, double y) { return std::fabs(x) < std::fabs(y); });
    for (double& v : expected) v = std::fabs(v / largest) <= 1e-14 ? 0.0 : v / largest;
    expect_near(result(weighted ? 1100 : 1101, n), expected, 1e-10, weighted ? "weighted" : "unweighted");
  }
}

TEST_F(Eigenvector, PerturbationThatCannotBeHeldIsRefusedBeforeItIsAsked) {
  // n² = 2147488281 entries do not fit the solver's 32-bit row starts.
  auto g = graph(46341, 0, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}});
  const int64_t blocks = host.live_blocks();
  options->eigenvector = 2;
  make_state(g.get());
  const int64_t allocations = host.allocations();
  EXPECT_EQ(eigenvector(g.get()), kStatusOutOfMemory);
  EXPECT_LT(host.allocations() - allocations, 100);
  GraphCentr_FreeState(state);
  state = nullptr;
  EXPECT_EQ(host.live_blocks(), blocks);
}

TEST_F(Eigenvector, InterruptEndsEitherMethodWithSeven) {
  auto g = karate(0, false);
  for (int32_t method : {1, 2}) {
    options->method = method;
    expect_stops_at_the_asking_poll({0, 1, 3, 12}, [&] { return run(g.get(), 3); });
    EXPECT_EQ(result(1101, 34), Doubles(34, 0.0)) << "the unweighted array waits for the weighted one";
  }
}

TEST_F(Eigenvector, OutOfMemoryAnywhereFreesEverything) {
  struct Case {
    std::string name;
    int32_t method;
    Links links;
  };
  for (const Case& c : {Case{"solver", 1, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}}},
                        Case{"perturbed solver", 1, {}}, Case{"power iteration", 2, {{0, 1}, {1, 2}, {2, 0}}}}) {
    auto g = graph(4, 0, c.links);
    options->method = c.method;
    options->eigenvector = 3;
    make_state(g.get());
    const int64_t failing = sweep_allocation_failures([&] { return eigenvector(g.get()); });
    EXPECT_GT(failing, 3) << c.name;
  }
}

}  // namespace
