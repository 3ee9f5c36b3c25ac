// commMain through the local driver (top level: links from the pages, the
// file-backed aggregation) and through nested solves (in memory): levels
// against an independent rendering of the algorithm with networkx's and
// igraph's modularity, the pass rules and their messages, community links,
// and what interrupts and failures leave behind.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "community/solve/comm_run_local.h"
#include "community/solve/comm_solve.h"
#include "testhost/interrupt_switch.h"
#include "tests/reference/multilevel_expected.h"
#include "tests/support/multilevel_fixture.h"

namespace {

// Codes that codes_among and reports_with pick out of the handler's recorded reports. kResolution
// carries the resolution as its first argument and kPass the number of the pass, which starts at 1
// again for each resolution.
constexpr uint32_t kPass = 0x82fff337u;
constexpr uint32_t kResolution = 0x82fff338u;
constexpr uint32_t kPassLimit = 0x82fff339u;
constexpr uint32_t kInterrupted = 0x82fff0dau;
// What the driver leaves in solution->status when a run fails. The cause itself comes back as the
// return code, so the failure test checks the two apart.
constexpr int32_t kStatusRunFailed = -2;
constexpr char kSaveFailed[] = "saveTmpSolution status != 0";
constexpr char kSecondPhaseFailed[] = "secondPhase status != 0";

// At the top level through the driver, or as a nested solve in memory.
enum class Mode { pages, memory };
const char* name_of(Mode mode) { return mode == Mode::pages ? "pages" : "memory"; }

// Runs one edge list through either way of solving and reads the results back from the solution.
// Preparing is kept apart from running so that a test can build its input once and then count or
// fail only the calls of the run itself.
class CommMainTest : public MultilevelTest {
 protected:
  // The table of the driver, or the kept edges of a nested solve.
  struct Prepared {
    // The mode decides which pointer is set: pages fills table, memory fills edges, and the other
    // one is null. run reads only the one that belongs to the mode.
    Mode mode;
    GraphLinkTable* table;
    const testhost::EdgeList* edges;
  };

  Prepared prepare(const testhost::EdgeList& edges, Mode mode) {
    if (mode == Mode::pages) return {mode, table_of(edges), nullptr};
    // The pointer goes to the fixture's own copy, not to the caller's list. The failure test
    // passes a temporary from two_cliques(4) that is gone before its first run, so a pointer to
    // the argument would dangle.
    return {mode, nullptr, &kept_edges.emplace_back(edges)};
  }

  // A fresh solution, then the solve.
  int32_t run(const Prepared& problem) {
    // Replacing the solution on each run keeps the status and levels of an earlier run from being
    // read as results of this one. It also means that the counts taken around run include the
    // solution's own allocations.
    new_solution();
    if (problem.mode == Mode::pages) return commRunLocal(problem.table, options, solution);
    const testhost::EdgeList& kept = *problem.edges;
    int32_t final_count = 0;
    // The parameters are not const, hence the casts. Missing weights go in as an explicit null,
    // because data() of an empty vector need not be null.
    return commSolve(&settings, darse, hobrint, const_cast<int32_t*>(kept.from.data()),
                     const_cast<int32_t*>(kept.to.data()),
                     kept.weights.empty() ? nullptr : const_cast<double*>(kept.weights.data()), nullptr,
                     kept.node_count, static_cast<int64_t>(kept.from.size()), solution, options, nullptr, 0, 1,
                     kept.node_count, &final_count, nullptr);
  }

  int32_t solve(const testhost::EdgeList& edges, Mode mode) { return run(prepare(edges, mode)); }

  // Level r as stored: one entry per node at level 0, per community of level r-1 after.
  std::vector<int32_t> numbers(int32_t level) const {
    // With two 5-cliques that end in 2 communities, level 0 has 10 entries and level 1 has 2,
    // since level 1 numbers the communities of level 0 and not the nodes.
    const int32_t entries = level == 0 ? solution->nodes : solution->communities[level - 1];
    return std::vector<int32_t>(solution->community_numbers[level], solution->community_numbers[level] + entries);
  }

  // Each input node's community at the level, the levels composed.
  std::vector<int32_t> composed(int32_t level) const {
    std::vector<int32_t> out(static_cast<size_t>(solution->nodes));
    for (int32_t v = 0; v < solution->nodes; ++v) {
      int32_t k = v;
      // Each level's number is the index into the next level. If level 0 puts node 7 in community
      // 1 and level 1 puts community 1 in 0, k goes 7, 1, 0. For level 0 the result equals
      // numbers(0).
      for (int32_t r = 0; r <= level; ++r) k = solution->community_numbers[r][k];
      out[static_cast<size_t>(v)] = k;
    }
    return out;
  }

  // Keeps the order of the reports and their repeats, so a test can compare a whole sequence of
  // messages or count one code by the size of the result.
  std::vector<uint32_t> codes_among(std::initializer_list<uint32_t> wanted) const {
    std::vector<uint32_t> out;
    for (const testhost::RecordedReport& report : handler.reports())
      if (std::find(wanted.begin(), wanted.end(), report.code) != wanted.end()) out.push_back(report.code);
    return out;
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const testhost::RecordedText& text : handler.texts()) out.push_back(text.text);
    return out;
  }

  // Random links on n nodes, parallel links and self-links among them, with
  // weights that add up exactly (multiples of 1/4 up to 4).
  static testhost::EdgeList random_graph(int32_t n, int32_t links, uint32_t seed) {
    // The engine yields the same numbers everywhere for a seed, but the standard leaves the
    // distributions' algorithm open, so the graph may differ between libraries. Tests therefore
    // compare runs on the same list and never pin what one seed gives.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> node(0, n - 1);
    std::uniform_int_distribution<int32_t> quarter(1, 16);
    testhost::EdgeList edges;
    edges.node_count = n;
    for (int32_t i = 0; i < links; ++i) {
      edges.from.push_back(node(rng));
      edges.to.push_back(node(rng));
      // Gives 0.25 to 4.0 in steps of a quarter. These are exact in binary, so sums come out the
      // same in whatever order they are added, and community link weights can be compared with ==.
      edges.weights.push_back(quarter(rng) / 4.0);
    }
    return edges;
  }
};

TEST_F(CommMainTest, LevelsAgreeWithTheReferenceAndTheirModularityWithNetworkxAndIgraph) {
  struct ReferenceCase {
    const char* name;
    testhost::EdgeList edges;
    std::vector<double> resolutions;  // as the host sets them
    const MultilevelExpected* expected;
  };
  const ReferenceCase cases[] = {
      {"karate at 1.0", karate(), {1.0}, &kKarateAtOne},
      {"karate at 0.5, 2.0, 1.0", karate(), {0.5, 2.0, 1.0}, &kKarateAtThree},
      {"two 5-cliques joined by a link", two_cliques(5), {1.0}, &kTwoFiveCliques},
  };
  for (const ReferenceCase& c : cases) {
    for (Mode mode : {Mode::pages, Mode::memory}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << name_of(mode));
      use_resolutions(c.resolutions);
      // The return code and the stored status are checked separately because they can differ: an
      // interrupted run returns kStatusOk and shows the interrupt only in solution->status.
      ASSERT_EQ(solve(c.edges, mode), kStatusOk);
      EXPECT_EQ(solution->status, kStatusOk);
      // Must stop the test on a mismatch, since the loop below indexes the expected levels by the
      // solution's count.
      ASSERT_EQ(solution->levels, static_cast<int32_t>(c.expected->levels.size()));
      EXPECT_EQ(solution->nodes, c.edges.node_count);
      for (int32_t r = 0; r < solution->levels; ++r) {
        const MultilevelExpectedLevel& level = c.expected->levels[static_cast<size_t>(r)];
        // Compared with both places where the reference holds the resolution, so its list and its
        // levels must agree with each other too.
        EXPECT_EQ(solution->resolutions[r], c.expected->resolutions[static_cast<size_t>(r)]);
        EXPECT_EQ(solution->resolutions[r], level.resolution);
        EXPECT_EQ(solution->communities[r], level.communities);
        EXPECT_EQ(numbers(r), level.numbers) << "level " << r;
        EXPECT_NEAR(solution->modularity[r], level.networkx_modularity, 1e-12) << "level " << r;
        EXPECT_NEAR(solution->modularity[r], level.igraph_modularity, 1e-12) << "level " << r;
      }
      // 0.41979 is a ceiling for the karate club, whose best possible modularity is about 0.4198.
      // The cliques are left out because their value, about 0.4524, lies above it.
      if (c.expected != &kTwoFiveCliques) {
        EXPECT_LE(solution->modularity[solution->levels - 1], 0.41979);
      }
    }
  }
  // Checks the reference table by hand, without a solve. Two 5-cliques have 10 links each and one
  // joins them, so 20 of 21 links are inside. Each community holds 21 of the 42 link ends, and the
  // squared shares add up to 2 * (1/2)^2 = 0.5.
  EXPECT_NEAR(kTwoFiveCliques.levels[0].networkx_modularity, 20.0 / 21.0 - 0.5, 1e-15);
}

TEST_F(CommMainTest, PassesEndOnNoGainOrAtTheLimitWithTheirMessages) {
  struct PassCase {
    const char* name;
    int32_t pass_limit;
    int32_t light_link_percent;
    std::vector<double> resolutions;
    std::vector<uint32_t> codes;
    std::vector<int32_t> communities;  // per level
    bool aggregated;
  };
  // In the second case nothing moves, so all 10 nodes stay alone, and the pass is kept because
  // there is no earlier one to fall back on. In the last case the first resolution stops at its
  // limit, yet its 2 communities are aggregated as input for 0.5. The single pass there gains
  // nothing and ends for that reason, which is why kPassLimit comes only once.
  const PassCase cases[] = {
      {"a second pass without gain is dropped", 20, 10, {1.0}, {kResolution, kPass, kSecondPhaseLinks, kPass}, {2},
       true},
      {"a first pass without gain is kept", 20, 100, {1.0}, {kResolution, kPass}, {10}, false},
      {"pass limit 1 stops before any aggregation", 1, 10, {1.0}, {kResolution, kPass, kPassLimit}, {2}, false},
      {"pass limit 1 with a next resolution aggregates for it", 1, 10, {1.0, 0.5},
       {kResolution, kPass, kPassLimit, kSecondPhaseLinks, kResolution, kPass}, {2, 2}, true},
  };
  for (const PassCase& c : cases) {
    for (Mode mode : {Mode::pages, Mode::memory}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << name_of(mode));
      handler.clear();
      options->print_level = 2;
      options->pass_limit = c.pass_limit;
      options->light_link_percent = c.light_link_percent;
      use_resolutions(c.resolutions);
      // The load counter runs on over all cases, so aggregation shows as a rise above this value
      // and not as a count above zero.
      const int64_t loads = extensions.ferqon.loads();
      ASSERT_EQ(solve(two_cliques(5), mode), kStatusOk);
      ASSERT_EQ(solution->levels, static_cast<int32_t>(c.communities.size()));
      for (int32_t r = 0; r < solution->levels; ++r) EXPECT_EQ(solution->communities[r], c.communities[r]);
      EXPECT_EQ(extensions.ferqon.loads() > loads, c.aggregated);
      // A nested solve is checked by its levels and loads only; there are no reports to compare,
      // so the rest of the loop body is for the driver.
      if (mode == Mode::memory) {
        EXPECT_TRUE(handler.reports().empty()) << "a nested solve sends nothing";
        continue;
      }
      EXPECT_EQ(codes_among({kResolution, kPass, kSecondPhaseLinks, kPassLimit}), c.codes);
      // Follows the expected pass number. In the first case the reports carry 1 and 2; in the last
      // both carry 1, because a new kResolution starts the count again.
      int64_t pass = 0;
      for (const testhost::RecordedReport& report : handler.reports()) {
        if (report.code == kResolution) pass = 0;
        if (report.code == kPass) {
          EXPECT_EQ(std::get<int64_t>(report.arguments.at(0)), ++pass);
        }
        if (report.code == kPassLimit) {
          EXPECT_EQ(report.level, 3);
        }
      }
      EXPECT_EQ(std::get<double>(handler.reports_with(kResolution).at(0).arguments.at(0)), c.resolutions[0]);
    }
  }
}

// A heavy pair beside the karate club makes every later merge of karate
// communities gain less than 1e-6: the second pass moves nodes, yet is dropped.
TEST_F(CommMainTest, APassThatMovesNodesWithoutGainIsDropped) {
  // The karate club's 78 links weigh 1 each against 1e8 for the pair, so all of them together can
  // add at most about 78 / 1e8 = 7.8e-7 to Q. The first pass still gains clearly: joining the pair
  // lifts Q from about -0.5 to about 0.
  testhost::EdgeList edges = karate();
  // The added link needs a weight, and weights run parallel to from and to, so every earlier link
  // must get one before it is appended.
  edges.weights.assign(edges.from.size(), 1.0);
  // The club uses nodes 0 to 33, which leaves 34 and 35 for the pair, tied to nothing else.
  edges.node_count = 36;
  edges.from.push_back(34);
  edges.to.push_back(35);
  edges.weights.push_back(1e8);
  for (Mode mode : {Mode::pages, Mode::memory}) {
    SCOPED_TRACE(name_of(mode));
    // A limit of 1 gives the result of the first pass alone. The run with limit 20 must then end
    // with the same numbers and the very same Q, which shows that the dropped second pass left no
    // trace in either.
    options->pass_limit = 1;
    ASSERT_EQ(solve(edges, mode), kStatusOk);
    const std::vector<int32_t> first_pass = numbers(0);
    const double first_modularity = solution->modularity[0];
    options->pass_limit = 20;
    options->print_level = 2;
    handler.clear();
    ASSERT_EQ(solve(edges, mode), kStatusOk);
    EXPECT_EQ(numbers(0), first_pass);
    EXPECT_EQ(solution->modularity[0], first_modularity);
    if (mode == Mode::pages) {
      // Two reports prove that the second pass really ran before it was dropped; otherwise the
      // equalities above would hold for a run that stopped after one pass.
      EXPECT_EQ(codes_among({kPass}).size(), 2u);
    }
  }
}

// Modularity divides by the total weight, which is -3 in one case and 2 - 1 - 1 = 0 in the other.
// Every node must stay alone at both resolutions, and comparing with exactly 0.0 would also catch
// a NaN from 0 / 0.
TEST_F(CommMainTest, NoTotalWeightAboveZeroMovesNothingAndGivesQZero) {
  struct WeightCase {
    const char* name;
    std::vector<double> weights;
  };
  const WeightCase cases[] = {{"negative weights", {-1.0, -1.0, -1.0}}, {"weights summing to 0", {2.0, -1.0, -1.0}}};
  use_resolutions({2.0, 1.0});
  for (const WeightCase& c : cases) {
    for (Mode mode : {Mode::pages, Mode::memory}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << name_of(mode));
      ASSERT_EQ(solve(edge_list(3, {{0, 1}, {1, 2}, {2, 0}}, c.weights), mode), kStatusOk);
      ASSERT_EQ(solution->levels, 2);
      for (int32_t r = 0; r < 2; ++r) {
        EXPECT_EQ(numbers(r), (std::vector<int32_t>{0, 1, 2}));
        EXPECT_EQ(solution->modularity[r], 0.0);
      }
    }
  }
}

TEST_F(CommMainTest, CommunityLinksJoinTheCommunitiesOfTheirLevel) {
  options->community_links = 1;
  struct LinksCase {
    const char* name;
    testhost::EdgeList edges;
    int32_t light_link_percent;
    int32_t pass_limit;
    std::vector<int32_t> from, to;
    std::vector<double> weights;
  };
  // In the last case the percentage of 100 keeps every node alone, so the links come from the
  // input itself. 1-0 is turned round to 0-1 and 2-1 to 1-2, the parallel links of weight 3 and 4
  // stay separate instead of adding up to 7, and the self-link 2-2 is left out.
  const LinksCase cases[] = {
      {"two cliques", two_cliques(5), 10, 20, {0}, {1}, {1.0}},
      {"two cliques, the pass limit reached: aggregated for the links", two_cliques(5), 10, 1, {0}, {1}, {1.0}},
      {"nothing moves: the input links between different nodes, from their lower end",
       edge_list(3, {{1, 0}, {1, 2}, {2, 1}, {2, 2}}, {2.0, 3.0, 4.0, 5.0}), 100, 20, {0, 1, 1}, {1, 2, 2},
       {2.0, 3.0, 4.0}},
  };
  for (const LinksCase& c : cases) {
    for (Mode mode : {Mode::pages, Mode::memory}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << name_of(mode));
      options->community_links = 1;
      options->light_link_percent = c.light_link_percent;
      options->pass_limit = c.pass_limit;
      ASSERT_EQ(solve(c.edges, mode), kStatusOk);
      const int32_t count = solution->community_link_counts[0];
      ASSERT_EQ(count, static_cast<int32_t>(c.from.size()));
      EXPECT_EQ(solution->community_link_total, count);
      const int32_t* from = solution->community_link_from[0];
      EXPECT_EQ(std::vector<int32_t>(from, from + count), c.from);
      EXPECT_EQ(std::vector<int32_t>(solution->community_link_to[0], solution->community_link_to[0] + count), c.to);
      const double* weights = solution->community_link_weights[0];
      EXPECT_EQ(std::vector<double>(weights, weights + count), c.weights);
    }
  }
  // With the option off, the per-level arrays must still exist, because the count and the pointer
  // of level 0 are read; only their entries are 0 and null.
  options->community_links = 0;
  options->pass_limit = 20;
  ASSERT_EQ(solve(two_cliques(5), Mode::pages), kStatusOk);
  EXPECT_EQ(solution->community_link_total, 0);
  EXPECT_EQ(solution->community_link_counts[0], 0);
  EXPECT_EQ(solution->community_link_from[0], nullptr);
}

// Memory and pages take the same steps, so they agree level by level; every
// stored modularity is its composed partition's, aggregation after aggregation.
TEST_F(CommMainTest, MemoryAndPagesAgreeAndEveryLevelKeepsItsPartitionsModularity) {
  use_resolutions({0.5, 2.0, 1.0, 0.25});
  options->light_link_percent = 0;  // in file mode each end of a link is judged on its own
  options->community_links = 1;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // Sizes grow with the seed, from 27 nodes and 80 links to 104 nodes and 300 links. Both modes
    // get the same list.
    const testhost::EdgeList edges = random_graph(20 + 7 * static_cast<int32_t>(seed), 60 + 20 * static_cast<int32_t>(seed), seed);
    struct Levels {
      std::vector<std::vector<int32_t>> numbers, sizes;
      std::vector<double> modularity;
      std::vector<std::vector<double>> links;  // from, to, weight of each community link in turn
    };
    // Index 0 holds the pages run and index 1 the memory run, to be compared once both are done.
    Levels seen[2];
    for (Mode mode : {Mode::pages, Mode::memory}) {
      ASSERT_EQ(solve(edges, mode), kStatusOk);
      ASSERT_EQ(solution->levels, 4);
      Levels& levels = seen[mode == Mode::pages ? 0 : 1];
      for (int32_t r = 0; r < solution->levels; ++r) {
        levels.numbers.push_back(numbers(r));
        // The driver's output recounts every level's sizes in input nodes.
        std::vector<int32_t> input_sizes(static_cast<size_t>(solution->communities[r]));
        // Counts input nodes through the composed levels. Counting numbers(r) would give sizes in
        // communities of the level before for every level after the first.
        for (int32_t k : composed(r)) ++input_sizes[static_cast<size_t>(k)];
        levels.sizes.push_back(input_sizes);
        if (mode == Mode::pages) {
          EXPECT_EQ(std::vector<int32_t>(solution->community_sizes[r],
                                         solution->community_sizes[r] + solution->communities[r]),
                    input_sizes)
              << r;
        }
        levels.modularity.push_back(solution->modularity[r]);
        std::vector<double> links;
        for (int32_t k = 0; k < solution->community_link_counts[r]; ++k) {
          links.push_back(solution->community_link_from[r][k]);
          links.push_back(solution->community_link_to[r][k]);
          links.push_back(solution->community_link_weights[r][k]);
        }
        levels.links.push_back(links);
        // Computed on the input links, so it needs the composed partition: above level 0 the
        // stored numbers have no entry per input node. An error made in one aggregation would show
        // at that level or a later one.
        EXPECT_NEAR(solution->modularity[r], modularity_of(edges, composed(r)), 1e-12) << name_of(mode) << " " << r;
      }
    }
    EXPECT_EQ(seen[0].numbers, seen[1].numbers);
    EXPECT_EQ(seen[0].sizes, seen[1].sizes);
    // Exact, since the link weights are sums of quarters. Modularity comes from divisions and gets
    // a tolerance instead.
    EXPECT_EQ(seen[0].links, seen[1].links);
    for (size_t r = 0; r < seen[0].modularity.size(); ++r) EXPECT_NEAR(seen[0].modularity[r], seen[1].modularity[r], 1e-12);
  }
}

TEST_F(CommMainTest, ATriangleMergesWhenZeroByteRequestsAreAnsweredNull) {
  // A null answer to a request for no bytes is not a lack of memory, so the solve must still
  // return kStatusOk.
  host.answer_zero_bytes_with_null(true);
  for (Mode mode : {Mode::pages, Mode::memory}) {
    SCOPED_TRACE(name_of(mode));
    ASSERT_EQ(solve(edge_list(3, {{0, 1}, {1, 2}, {2, 0}}), mode), kStatusOk);
    EXPECT_EQ(numbers(0), (std::vector<int32_t>{0, 0, 0}));
    // With all three links inside one community, Q is 3/3 - (6/6)^2 = 0.
    EXPECT_NEAR(solution->modularity[0], 0.0, 1e-15);
    expect_nothing_left(name_of(mode));
  }
}

TEST_F(CommMainTest, OnlyTheTopLevelTalksAndNestedSolvesStaySilent) {
  options->print_level = 3;
  options->debug_level = 1;
  for (Mode mode : {Mode::pages, Mode::memory}) {
    SCOPED_TRACE(name_of(mode));
    handler.clear();
    ASSERT_EQ(solve(two_cliques(5), mode), kStatusOk);
    const std::vector<std::string> said = texts();
    if (mode == Mode::memory) {
      EXPECT_TRUE(handler.reports().empty());
      EXPECT_TRUE(said.empty());
      continue;
    }
    EXPECT_FALSE(handler.reports_with(kResolution).empty());
    // The texts are matched by their start, as rfind with position 0 can only match there, which
    // leaves varying endings such as times open. With every node alone, eight have degree 4 and
    // two have degree 5, so Q is -(8 * 16 + 2 * 25) / 42^2, about -0.1009; the final value is
    // 20/21 - 0.5.
    for (const char* start : {"initial modularity: -0.", "official modularity: 0.452381", "time in secondPhase",
                              "time in buildNewLinks", "time in findConnectComponents", "numCommunities: 2, numComponents: 2"})
      EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; }))
          << start;
  }
}

TEST_F(CommMainTest, InterruptAtEveryPollEndsWithStatusSevenAndNothingLeft) {
  extensions.darse.set_page_size(120);  // a few entries per page: polls at pages 100 and 200 too
  use_resolutions({2.0, 1.0});
  const testhost::EdgeList edges = random_graph(400, 900, 7);
  for (Mode mode : {Mode::pages, Mode::memory}) {
    int64_t interrupted = 0;
    // Lets one more poll pass on each round, so every poll of the run is the stopping one once.
    // The loop ends with the first run that finishes, when k is no longer below the number of
    // polls.
    for (int64_t k = 0;; ++k) {
      SCOPED_TRACE(testing::Message() << name_of(mode) << ", stop after " << k << " polls");
      handler.clear();
      testhost::InterruptSwitch stop;
      stop.install(&settings);
      stop.stop_after(k);
      const int64_t pools = host.live_pools();
      // An interrupt is not an error to the caller, so the return code stays kStatusOk and only
      // the solution's status tells the two endings apart.
      ASSERT_EQ(solve(edges, mode), kStatusOk);
      expect_nothing_left("interrupt");
      EXPECT_EQ(host.live_pools(), pools);
      if (solution->status == kStatusOk) break;
      ++interrupted;
      EXPECT_EQ(solution->status, kStatusInterrupted);
      EXPECT_EQ(codes_among({kInterrupted}).size(), mode == Mode::pages ? 1u : 0u);
    }
    // Guards against an empty test: if the solve hardly polled, the loop would end after a few
    // rounds with all its checks passed.
    EXPECT_GT(interrupted, 10) << name_of(mode);
  }
  // The switch installed last was destroyed with its loop round, so its check must not stay in the
  // settings.
  settings.interrupt_check = nullptr;
}

// Every failing allocation, pool, tree or file call gives its code and
// leaves nothing; the top level then sets status -2.
TEST_F(CommMainTest, EveryFailureGivesItsCodeAndLeavesNothing) {
  // Picked by the test so that a failing file call can be recognised: the solve must return this
  // code unchanged, while failures of allocations, pools and trees all come back as
  // kStatusOutOfMemory.
  constexpr int32_t kChosenCode = 0x7ee2;
  use_resolutions({2.0, 1.0});
  options->community_links = 1;
  // The values index counts below, so the order here must match the order of its entries.
  enum class Fault { allocation, pool, tree, file_call };
  for (Mode mode : {Mode::pages, Mode::memory}) {
    // Done before the counters are read, so building the input is neither counted nor hit by a
    // fault.
    const Prepared problem = prepare(two_cliques(4), mode);
    const int64_t allocations = host.allocations();
    const int64_t pools = host.pool_creations();
    const int64_t trees = extensions.ferqon.faults().calls();
    const int64_t calls = extensions.temp_file_faults.calls();
    const int64_t objects = extensions.darse.file_objects_made();
    // A run without faults shows how many calls of each kind there are. The loops then fail them
    // one at a time, which relies on every run making the same calls in the same order.
    ASSERT_EQ(run(problem), kStatusOk);
    const int64_t counts[] = {host.allocations() - allocations, host.pool_creations() - pools,
                              extensions.ferqon.faults().calls() - trees, extensions.temp_file_faults.calls() - calls};
    const int64_t files_made = extensions.darse.file_objects_made() - objects;
    int64_t missing_files = 0;
    std::vector<std::string> failure_texts;
    for (Fault fault : {Fault::allocation, Fault::pool, Fault::tree, Fault::file_call}) {
      // A fresh solution takes a block and two pools before the run.
      const int64_t first = fault == Fault::allocation ? 2 : fault == Fault::pool ? 3 : 1;
      for (int64_t k = first; k <= counts[static_cast<int>(fault)]; ++k) {
        SCOPED_TRACE(testing::Message() << name_of(mode) << ", fault " << static_cast<int>(fault) << " at " << k);
        handler.clear();
        const int64_t pools_before = host.live_pools();
        const int64_t settings_blocks = testhost::FakePool::of(settings.pool)->live_blocks();
        if (fault == Fault::allocation) host.fail_allocation_at(k);
        if (fault == Fault::pool) host.fail_pool_creation_at(k);
        if (fault == Fault::tree) extensions.ferqon.faults().fail_call_at(k, 1);
        if (fault == Fault::file_call) extensions.temp_file_faults.fail_call_at(k, kChosenCode);
        const int32_t code = run(problem);
        // Disarms every fault before the checks, so neither they nor the next round can run into
        // one that is still set.
        host.fail_allocation_at(0);
        host.fail_pool_creation_at(0);
        extensions.ferqon.faults().fail_call_at(0, 0);
        extensions.temp_file_faults.fail_call_at(0, 0);
        if (fault != Fault::file_call) {
          EXPECT_EQ(code, kStatusOutOfMemory);
        } else if (code == kStatusBadArgument) {
          ++missing_files;  // a file object that was not made
        } else {
          EXPECT_EQ(code, kChosenCode);
        }
        // Setting the status is the driver's part. A nested solve reports failure through its
        // return code alone and leaves the status as it was.
        EXPECT_EQ(solution->status, mode == Mode::pages ? kStatusRunFailed : kStatusOk);
        EXPECT_EQ(host.live_pools(), pools_before);
        // This pool belongs to the settings and outlives the run, so whatever a failed run took
        // from it must have been given back block by block.
        EXPECT_EQ(testhost::FakePool::of(settings.pool)->live_blocks(), settings_blocks) << "the run states went";
        expect_nothing_left("failure");
        for (const std::string& text : texts()) failure_texts.push_back(text);
      }
    }
    // A file object that cannot be made gives kStatusBadArgument in place of the chosen code. That
    // must happen exactly once for each object the faultless run made, and not at all in memory.
    EXPECT_EQ(missing_files, mode == Mode::pages ? files_made : 0);
    // No other text may appear in any failing run, and over all faults of a mode each of the two
    // must appear at least once.
    for (const std::string& text : failure_texts) EXPECT_TRUE(text == kSaveFailed || text == kSecondPhaseFailed) << text;
    for (const char* text : {kSaveFailed, kSecondPhaseFailed})
      EXPECT_NE(std::find(failure_texts.begin(), failure_texts.end(), text), failure_texts.end())
          << text << ", also in a nested solve";
  }
}

}  // namespace
