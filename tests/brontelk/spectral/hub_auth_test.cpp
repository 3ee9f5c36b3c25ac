/*
 * Checks hub and authority scores, the top eigenvectors of A·Aᵀ and AᵀA for the link matrix A,
 * against hand-made values, reference tables and the eigenvector measure. A test builds a graph,
 * sets the fixture's shared options, asks through run or through make_state and hub_authority,
 * then reads an array by its code: 1112 and 1113 hold the weighted and unweighted hub, 1114 and
 * 1115 the authority. Selector 1 asks for the weighted scores, 2 for the unweighted, 3 for both.
 * Options and reports outlast a run, so loops that compare messages clear the handler first.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "brontelk/src/centrality/centr_messages.h"
#include "tests/support/spectral_fixture.h"

namespace {

using testhost::BuildCode;

// For links 0→2, 1→2 and 1→3, A·Aᵀ over nodes 0 and 1 is [[1, 1], [1, 2]]. Its top eigenvalue is
// 2.618 with entries as 1 to 1.618, which scale to 0.618 and 1.
constexpr double kGoldenRatioLess1 = 0.6180339887498949;

class HubAuthority : public SpectralTest {
 protected:
  // Hub and authority asked with one selector for both.
  int32_t run(const Graph* g, int32_t selector) {
    return ask(g, {&GraphCentrOptions::hub, &GraphCentrOptions::authority}, selector, &HubAuthority::hub_authority);
  }
};

TEST_F(HubAuthority, SmallDirectedGraphByBothMethods) {
  // 1 points at both authorities, so it is the better hub; 2 is pointed at twice.
  auto g = graph(4, 1, {{0, 2}, {1, 2}, {1, 3}});
  for (int32_t method : {-1, 1, 2}) {
    options->method = method;
    ASSERT_EQ(run(g.get(), 3), kStatusOk) << method;
    const double tolerance = method == 2 ? 1e-4 : 1e-12;
    for (int32_t code : {1112, 1113})
      expect_near(result(code, 4), {kGoldenRatioLess1, 1, 0, 0}, tolerance, "hub " + std::to_string(method));
    for (int32_t code : {1114, 1115})
      expect_near(result(code, 4), {0, 0, 1, kGoldenRatioLess1}, tolerance, "authority " + std::to_string(method));
    // Authorities alone are solved for themselves.
    options->hub = 0;
    // run would set both selectors again, so the state is made by hand: hub stays 0 while
    // authority keeps the 3 of the run above. The next pass through run turns the hub back on.
    make_state(g.get());
    ASSERT_EQ(hub_authority(g.get()), kStatusOk) << method;
    expect_near(result(1115, 4), {0, 0, 1, kGoldenRatioLess1}, tolerance, "authority alone " + std::to_string(method));
  }
}

TEST_F(HubAuthority, OnlyDirectedGraphsWithOutListsHaveThem) {
  for (int32_t type : {0, 2}) {
    handler.clear();
    auto g = graph(4, type, {{0, 2}, {1, 2}, {1, 3}});
    ASSERT_EQ(run(g.get(), 3), kMessageHubAuthGraphType) << type;
    ASSERT_EQ(handler.reports().size(), 1u);
    EXPECT_EQ(handler.reports()[0].code, 0x82fff0d6u);
    EXPECT_EQ(handler.reports()[0].level, 4);
    EXPECT_EQ(handler.reports()[0].arguments,
              (std::vector<testhost::MessageArgument>{std::u16string(u"hub/auth centrality")}));
    for (int32_t code : {1112, 1113, 1114, 1115}) EXPECT_EQ(result(code, 4), Doubles(4, 0.0)) << type;
  }
  // Type 0 is refused above but accepted here: having no nodes takes precedence over the graph
  // type.
  auto empty = graph(0, 0, {});
  EXPECT_EQ(run(empty.get(), 3), kStatusOk) << "no nodes, nothing to refuse";
}

TEST_F(HubAuthority, ReciprocalLinksGiveTheUndirectedEigenvector) {
  // With every link in both directions A is symmetric, so A·Aᵀ and AᵀA are both A², which shares
  // its top eigenvector with A. The triangle 0, 1, 2 keeps the negated top eigenvalue out of A;
  // squared, it would tie with the top one.
  const Links links = {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {1, 4}};
  Links both;
  for (const auto& [a, b] : links) {
    both.emplace_back(a, b);
    both.emplace_back(b, a);
  }
  auto undirected = graph(5, 0, links);
  options->eigenvector = 2;
  make_state(undirected.get());
  ASSERT_EQ(eigenvector(undirected.get()), kStatusOk);
  const Doubles expected = result(1101, 5);

  auto g = graph(5, 1, both);
  ASSERT_EQ(run(g.get(), 2), kStatusOk);
  // Compared exactly, not within a tolerance: the symmetric case must give the very doubles of the
  // eigenvector measure.
  EXPECT_EQ(result(1113, 5), expected);
  EXPECT_EQ(result(1115, 5), expected);
}

// The summed matrix is [[0, 2], [1, 0]], so A·Aᵀ is diag(4, 1) and AᵀA is diag(1, 4), hence hubs
// (1, 0) and authorities (0, 1). A test that only saw links in both directions would take it for
// symmetric and score both nodes 1.
TEST_F(HubAuthority, ParallelLinksAddUpBeforeTheSymmetryTest) {
  // 0→1 twice and 1→0 once is not symmetric: it scores as 0→1 of weight 2,
  // the better hub and the lesser authority.
  auto multi = graph(2, 1, {{0, 1}, {0, 1}, {1, 0}}, {}, {{kBuildParallelLinks, 1}});
  auto weighted = graph(2, 1, {{0, 1}, {1, 0}}, {2, 1});
  struct Case {
    const Graph* graph;
    int32_t selector;
    std::vector<int32_t> hubs;
    std::vector<int32_t> authorities;
  };
  // The weighted graph is asked for weighted scores only, since without its weights it is
  // symmetric. The parallel graph has no weights, so both of its weightings must agree.
  for (const Case& c : {Case{weighted.get(), 1, {1112}, {1114}}, Case{multi.get(), 3, {1112, 1113}, {1114, 1115}}}) {
    ASSERT_EQ(run(c.graph, c.selector), kStatusOk);
    for (int32_t code : c.hubs) expect_near(result(code, 2), {1, 0}, 1e-12, "hub " + std::to_string(code));
    for (int32_t code : c.authorities) expect_near(result(code, 2), {0, 1}, 1e-12, "authority " + std::to_string(code));
  }
}

TEST_F(HubAuthority, OrientedKarateMatchesIgraphByBothMethods) {
  auto g = karate(1, true);
  ASSERT_EQ(run(g.get(), 3), kStatusOk);
  expect_near(result(1112, 34), kKarateOrientedHubWeighted, 1e-8, "solver, weighted hub");
  expect_near(result(1113, 34), kKarateOrientedHub, 1e-8, "solver, unweighted hub");
  expect_near(result(1114, 34), kKarateOrientedAuthorityWeighted, 1e-8, "solver, weighted authority");
  expect_near(result(1115, 34), kKarateOrientedAuthority, 1e-8, "solver, unweighted authority");

  // The power iteration stops once its steps tell that the scores are within
  // 1e-5 of their limit.
  options->method = 2;
  ASSERT_EQ(run(g.get(), 3), kStatusOk);
  expect_near(result(1112, 34), kKarateOrientedHubWeighted, 1e-4, "power iteration, weighted hub");
  expect_near(result(1113, 34), kKarateOrientedHub, 1e-4, "power iteration, unweighted hub");
  expect_near(result(1114, 34), kKarateOrientedAuthorityWeighted, 1e-4, "power iteration, weighted authority");
  expect_near(result(1115, 34), kKarateOrientedAuthority, 1e-4, "power iteration, unweighted authority");
}

TEST_F(HubAuthority, TiedProductEigenvaluesArePerturbedOrRefused) {
  // Two copies of the small graph: AᵀA and A·Aᵀ have their top eigenvalue twice.
  auto g = graph(8, 1, {{0, 2}, {1, 2}, {1, 3}, {4, 6}, {5, 6}, {5, 7}});
  struct Case {
    double perturbation;
    int32_t print;
    int32_t code;
    std::vector<uint32_t> messages;
  };
  // With a perturbation, hub and authority warn once each, hence two messages; print level 0
  // silences them and leaves the scores alone. Without one, the hub's refusal ends the call after
  // a single message.
  for (const Case& c : {Case{1e-6, 1, kStatusOk, {0x82fff1cdu, 0x82fff1cdu}}, Case{1e-6, 0, kStatusOk, {}},
                        Case{0.0, 1, kMessageEigenNotUnique, {0x82fff1ccu}}}) {
    handler.clear();
    options->perturbation = c.perturbation;
    options->print_level = c.print;
    ASSERT_EQ(run(g.get(), 2), c.code);
    EXPECT_EQ(report_codes(), c.messages);
    if (c.code != kStatusOk) continue;
    // The perturbation joins the copies: each scores as the small graph does.
    const Doubles hub = {kGoldenRatioLess1, 1, 0, 0};
    const Doubles authority = {0, 0, 1, kGoldenRatioLess1};
    for (int32_t copy : {0, 4}) {
      const Doubles hubs = result(1113, 8);
      const Doubles authorities = result(1115, 8);
      expect_near(Doubles(hubs.begin() + copy, hubs.begin() + copy + 4), hub, 1e-5, "hub");
      expect_near(Doubles(authorities.begin() + copy, authorities.begin() + copy + 4), authority, 1e-5, "authority");
    }
  }
  // The handler was last cleared at the start of the refused case, so it holds that case's report
  // alone.
  const auto sent = handler.reports();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].arguments, (std::vector<testhost::MessageArgument>{std::u16string(u"unweighted hub")}));
}

TEST_F(HubAuthority, IdenticalComponentsShareTheTopProductEigenvalue) {
  // Copies of the oriented karate club, large enough for the iterative
  // solve: AᵀA and A·Aᵀ repeat their top eigenvalue once per copy.
  options->perturbation = 0.0;
  for (const KarateCopies& copies : {KarateCopies{2, false}, KarateCopies{3, false}, KarateCopies{2, true}}) {
    const std::string name = std::to_string(copies.count) + (copies.interleaved ? " interleaved copies" : " copies");
    auto g = graph(copies.nodes(), 1, karate_copy_links(copies, 1));
    handler.clear();
    EXPECT_EQ(run(g.get(), 2), kMessageEigenNotUnique) << name;
    // One message, not two: the authority is not tried once the hub has been refused.
    EXPECT_EQ(report_codes(), std::vector<uint32_t>{0x82fff1ccu}) << name;
  }
}

TEST_F(HubAuthority, PowerIterationStartsAlikeEveryCall) {
  // A·Aᵀ keeps the first two entries of a vector and Aᵀ·A the last two: the
  // scores are the start vector's, scaled. A limit of 0 is the default one.
  auto g = graph(3, 1, {{0, 1}, {1, 2}});
  options->method = 2;
  options->iteration_limit = 0;
  ASSERT_EQ(run(g.get(), 3), kStatusOk);
  // Eigenvalue 1 is double in both products, yet the power iteration does not refuse it. What
  // survives of the start vector is the answer: 0.185 / 0.970 = 0.191 for hub 0 and 0.400 / 0.970
  // = 0.412 for authority 2.
  const Doubles start = {0.18496256982207418, 0.9700887156511139, 0.3998243060893492};
  for (int32_t code : {1112, 1113}) EXPECT_EQ(result(code, 3), (Doubles{start[0] / start[1], 1, 0})) << code;
  for (int32_t code : {1114, 1115}) EXPECT_EQ(result(code, 3), (Doubles{0, 1, start[2] / start[1]})) << code;
  // One step is too few to show that the scores have settled. The weighted hub is made first and
  // fails, so the weighted authority and the unweighted pair stay zero.
  options->iteration_limit = 1;
  ASSERT_EQ(run(g.get(), 3), kMessageNoConvergence);
  EXPECT_EQ(report_codes(), std::vector<uint32_t>{0x82fff283u});
  EXPECT_EQ(result(1114, 3), Doubles(3, 0.0)) << "a failed hub leaves the authority unwritten";
  EXPECT_EQ(result(1113, 3), Doubles(3, 0.0)) << "a failed weighting leaves the other unwritten";
}

TEST_F(HubAuthority, InterruptEndsEitherMethodWithSeven) {
  auto g = karate(1, false);
  for (int32_t method : {1, 2}) {
    options->method = method;
    // Polls count from 0, so the last entry interrupts at the twenty-sixth; a run has to last that
    // long to be stopped there.
    expect_stops_at_the_asking_poll({0, 1, 4, 25}, [&] { return run(g.get(), 3); });
  }
}

TEST_F(HubAuthority, OutOfMemoryAnywhereFreesEverything) {
  struct Case {
    std::string name;
    int32_t method;
    Links links;
  };
  const Links tied = {{0, 2}, {1, 2}, {1, 3}, {4, 6}, {5, 6}, {5, 7}};
  // Each case takes its own route through the allocations: the product solve, the perturbed solve
  // after a tie, the solve of symmetric links and the iteration.
  for (const Case& c : {Case{"solver", 1, {{0, 2}, {1, 2}, {1, 3}, {3, 0}}}, Case{"perturbed solver", 1, tied},
                        Case{"symmetric solver", 1, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}},
                        Case{"power iteration", 2, {{0, 2}, {1, 2}, {1, 3}, {3, 0}}}}) {
    auto g = graph(8, 1, c.links);
    options->method = c.method;
    options->hub = 3;
    options->authority = 3;
    // Made outside the sweep, so the failures fall on hub_authority itself and not on building the
    // state.
    make_state(g.get());
    const int64_t failing = sweep_allocation_failures([&] { return hub_authority(g.get()); });
    EXPECT_GT(failing, 4) << c.name;
  }
}

}  // namespace
