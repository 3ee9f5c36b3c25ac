/*
 * Checks page rank on small graphs with exact fractions, on the karate club against reference
 * values, and at its limits: step cap, interrupts, failed allocations and bad arguments. Most
 * tests set the fixture's shared options, call run and read array 1116 for the weighted ranks or
 * 1117 for the unweighted ones; the weighted run comes first. The number of steps is not returned,
 * so it is counted from the debug lines left in the handler.
 */
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "brontelk/src/centrality/centr_messages.h"
#include "brontelk/src/spectral/page_rank_iterate.h"
#include "core/util/missing_value.h"
#include "tests/support/spectral_fixture.h"

namespace {

using testhost::BuildCode;

// steps counts every text the handler holds. It tells the steps of one run only if debug_level is
// 3, the handler was cleared before the run and just one weighting was iterated.
class PageRank : public SpectralTest {
 protected:
  int32_t run(const Graph* g, int32_t selector) {
    return ask(g, {&GraphCentrOptions::page_rank}, selector, &PageRank::page_rank);
  }
  // The steps made, told by the debug lines of level 3.
  int64_t steps() const { return static_cast<int64_t>(handler.texts().size()); }
};

TEST_F(PageRank, SmallGraphsSettleOnTheirRanks) {
  const BuildCode keepSelfLinks{kBuildSkipSelfLinks, 0};
  struct Case {
    std::string name;
    int32_t n;
    int32_t type;
    Links links;
    Doubles expected;
    int64_t steps;  // 0: not checked
  };
  // The fractions follow from damping 0.85. In the star, node 0 dangles and spreads its rank over
  // all three nodes, so a leaf has x = 0.05 + 0.85·(1 - 2x)/3, which gives 10/47. With the
  // self-link, node 0 sends node 1 a third of its rank, so y = 0.075 + 0.85·(1 - y)/3, which gives
  // 43/154.
  const std::vector<Case> cases = {
      // Every node dangling: the ranks stay 1/n and one step changes nothing.
      {"isolated nodes", 3, 0, {}, {1.0 / 3, 1.0 / 3, 1.0 / 3}, 1},
      {"directed 3-cycle", 3, 1, {{0, 1}, {1, 2}, {2, 0}}, {1.0 / 3, 1.0 / 3, 1.0 / 3}, 1},
      {"star into node 0", 3, 1, {{1, 0}, {2, 0}}, {27.0 / 47, 10.0 / 47, 10.0 / 47}, 0},
      // A link listed at both ends still carries rank from its from node only.
      {"star into node 0, both lists", 3, 2, {{1, 0}, {2, 0}}, {27.0 / 47, 10.0 / 47, 10.0 / 47}, 0},
      // An undirected self-link counts twice in its node's total and sends it rank twice.
      {"undirected self-link", 2, 0, {{0, 0}, {0, 1}}, {111.0 / 154, 43.0 / 154}, 0},
  };
  options->debug_level = 3;
  // The distance to the limit can be 0.85 / 0.15, nearly 6 times, the last step's change, so the
  // tolerance sits well below the 1e-12 checked.
  options->page_rank_tolerance = 1e-15;
  for (const Case& c : cases) {
    handler.clear();
    auto g = graph(c.n, c.type, c.links, {}, {keepSelfLinks});
    ASSERT_EQ(run(g.get(), 2), kStatusOk) << c.name;
    const Doubles ranks = result(1117, c.n);
    expect_near(ranks, c.expected, 1e-12, c.name);
    // The rank of dangling nodes has to be handed back to the graph, or the sum would fall below
    // 1.
    double sum = 0.0;
    for (double r : ranks) sum += r;
    EXPECT_NEAR(sum, 1.0, 1e-12) << c.name;
    if (c.steps > 0) { EXPECT_EQ(steps(), c.steps) << c.name; }
  }
}

TEST_F(PageRank, KarateMatchesNetworkxWeightedAndUnweighted) {
  auto g = karate(0, true);
  ASSERT_EQ(run(g.get(), 3), kStatusOk);
  expect_near(result(1116, 34), kKaratePageRankWeighted, 1e-7, "weighted");
  expect_near(result(1117, 34), kKaratePageRank, 1e-7, "unweighted");
}

TEST_F(PageRank, WeightsAreReadOnlyWhereTheGraphHasThem) {
  // Without link attribute 60 every link weighs 1.0; a missing weight also counts 1.0.
  auto plain = karate(0, false);
  ASSERT_EQ(run(plain.get(), 3), kStatusOk);
  EXPECT_EQ(result(1116, 34), result(1117, 34));

  // Node 0 has links of weight 2.0 and missing. Counted as 1.0, the missing one carries a third of
  // what node 0 sends; counted as 0 it would carry nothing.
  auto withMissing = graph(4, 1, {{0, 1}, {0, 2}, {1, 2}, {2, 3}}, {2.0, MissingValue(), 1.0, 3.0});
  auto ones = graph(4, 1, {{0, 1}, {0, 2}, {1, 2}, {2, 3}}, {2.0, 1.0, 1.0, 3.0});
  ASSERT_EQ(run(withMissing.get(), 1), kStatusOk);
  const Doubles missing = result(1116, 4);
  ASSERT_EQ(run(ones.get(), 1), kStatusOk);
  EXPECT_EQ(missing, result(1116, 4));
}

TEST_F(PageRank, MethodDecidesWhetherItRuns) {
  auto g = graph(3, 1, {{0, 1}, {1, 2}});
  struct Case {
    int32_t method;
    int32_t code;
    bool computed;
  };
  // Methods 0 and 3 report success without computing, while 1 is refused with a message.
  for (const Case& c : {Case{-1, kStatusOk, true}, Case{2, kStatusOk, true}, Case{0, kStatusOk, false},
                        Case{3, kStatusOk, false}, Case{1, kMessagePageRankMethod, false}}) {
    handler.clear();
    options->method = c.method;
    ASSERT_EQ(run(g.get(), 3), c.code) << "method " << c.method;
    // A computed rank is at least 0.15 / 3 = 0.05 here, so an array of zeros means that no
    // iteration ran.
    EXPECT_EQ(result(1116, 3) != Doubles(3, 0.0), c.computed) << "method " << c.method;
    EXPECT_EQ(result(1117, 3) != Doubles(3, 0.0), c.computed) << "method " << c.method;
    const auto sent = report_codes();
    EXPECT_EQ(sent, c.method == 1 ? std::vector<uint32_t>{0x82fff1b6u} : std::vector<uint32_t>{});
  }
}

TEST_F(PageRank, DebugLinesFollowTheDebugLevel) {
  auto g = karate(0, false);
  // Tight enough for the run to pass twenty steps, which level 2 needs for its second line.
  options->page_rank_tolerance = 1e-12;
  struct Case {
    int32_t level;
    int64_t every;  // 0: none
  };
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 10}, Case{3, 1}}) {
    handler.clear();
    options->debug_level = c.level;
    ASSERT_EQ(run(g.get(), 2), kStatusOk);
    const auto texts = handler.texts();
    if (c.every == 0) {
      EXPECT_TRUE(texts.empty()) << "level " << c.level;
      continue;
    }
    ASSERT_GT(texts.size(), 1u) << "level " << c.level;
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].level, 0);
      // Steps are numbered from 1: level 2 names 10, 20, 30 and level 3 names 1, 2, 3.
      EXPECT_EQ(texts[i].text, "pagerank iteration #" + std::to_string((i + 1) * c.every)) << "level " << c.level;
    }
  }
}

TEST_F(PageRank, RunsThatCannotSettleEndAtTheStepCap) {
  auto g = karate(0, false);
  options->debug_level = 3;
  struct Case {
    double damping;
    double tolerance;
  };
  // None of these settles: damping above 1 no longer makes the changes shrink, a change cannot
  // fall below -1, and comparisons with NaN are false.
  for (const Case& c : {Case{1.5, 1e-9}, Case{0.85, -1.0}, Case{0.85, std::nan("")}, Case{std::nan(""), 1e-9}}) {
    handler.clear();
    options->damping = c.damping;
    options->page_rank_tolerance = c.tolerance;
    EXPECT_EQ(run(g.get(), 2), kMessageNoConvergence) << c.damping << " " << c.tolerance;
    EXPECT_EQ(steps(), 10000) << c.damping << " " << c.tolerance;
    EXPECT_EQ(report_codes(), std::vector<uint32_t>{0x82fff283u});
  }
  // A slow but sound run gets the steps its damping needs.
  EXPECT_GT(PageRank_StepCap(0.9999, 1e-9), 2 * 200000);
  // Changes shrink by about the damping per step. At 0.85 some 128 steps reach 1e-9, well under
  // 1000; at 0.9999 it takes about 207000, so a fixed cap of 10000 would cut a sound run short.
  EXPECT_EQ(PageRank_StepCap(0.85, 1e-9), 1000);
}

TEST_F(PageRank, InterruptStopsAfterTheStepItWasAskedIn) {
  auto g = karate(0, false);
  options->debug_level = 3;
  options->page_rank_tolerance = 1e-12;
  expect_stops_at_the_asking_poll({0, 1, 5}, [&] {
    // Cleared inside the call, so that steps() below counts the last run alone and not all three.
    handler.clear();
    return run(g.get(), 3);
  });
  // One poll after each step: the last run made six; the unweighted run was not made.
  EXPECT_EQ(steps(), 6);
  EXPECT_EQ(result(1117, 34), Doubles(34, 0.0));
  double sum = 0.0;
  for (double r : result(1116, 34)) sum += r;
  EXPECT_NEAR(sum, 1.0, 1e-12) << "the array holds the last step";
}

TEST_F(PageRank, OutOfMemoryAnywhereFreesEverything) {
  auto g = karate(0, true);
  options->page_rank = 3;
  make_state(g.get());
  // One state serves every failing call and the check after the sweep, so a failure must leave
  // nothing in it that spoils a later run.
  const int64_t failing = sweep_allocation_failures([&] { return page_rank(g.get()); });
  EXPECT_GT(failing, 4);
  expect_near(result(1117, 34), kKaratePageRank, 1e-7, "after the sweep");

  // Pool creation fails by a switch of its own, set back so that it does not outlast this call.
  host.fail_pool_creation(true);
  EXPECT_EQ(page_rank(g.get()), kStatusOutOfMemory);
  host.fail_pool_creation(false);
}

TEST_F(PageRank, IterationRefusesLinksOutsideTheNodes) {
  // With three nodes the valid ids are 0 to 2, so only the last link is bad. The -1.0 filled into
  // rank must survive, which shows that the links are checked before anything is written.
  const std::vector<int32_t> from = {0, 1, 2};
  const std::vector<int32_t> to = {1, 2, 3};
  Doubles rank(3, -1.0);
  EXPECT_EQ(GraphCentr_PageRankIterate(&settings, 0, from.data(), to.data(), nullptr, 3, 3, 1, 0.85, 1e-9, rank.data()),
            kStatusBadArgument);
  EXPECT_EQ(GraphCentr_PageRankIterate(&settings, 0, from.data(), to.data(), nullptr, 3, -1, 1, 0.85, 1e-9, rank.data()),
            kStatusBadArgument);
  EXPECT_EQ(rank, Doubles(3, -1.0));
  EXPECT_EQ(GraphCentr_PageRank(nullptr, 2, 0, 0.85, 1e-9, rank.data(), nullptr), kStatusBadArgument);
}

}  // namespace
