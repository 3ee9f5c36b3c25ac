// firstPhase and gatherNeighComms: the ratio rule and its ties, the size
// guard, the visiting rule after convergence, Q kept equal to the partition's
// modularity, the messages of the sweep table, interrupts and the stopwatch.
#include <limits>
#include <random>
#include <vector>

#include "community/multilevel/first_phase.h"
#include "community/state/pool_array.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/fixed_timer.h"
#include "tests/support/multilevel_fixture.h"

namespace {

// The sweep-table test expects these codes in a fixed order: the start message, the column header,
// then one row for each sweep.
constexpr uint32_t kFirstPhaseStart = 0x82fff32fu;
constexpr uint32_t kSweepHeader = 0x82fff330u;
constexpr uint32_t kSweepRow = 0x82fff331u;

class FirstPhaseTest : public MultilevelTest {
 protected:
  // Q as the partition's own modularity, its records rebuilt from scratch.
  static double recomputed_modularity(CommApp* app) {
    // Assigning the nodes to the communities they are already in leaves the partition alone but
    // makes the records and Q afresh. That overwrites app->modularity, so a caller that wants the
    // value firstPhase kept must copy it first.
    assign(app, communities(app));
    return app->modularity;
  }
};

TEST_F(FirstPhaseTest, EachNodeTakesTheBestGainPerUnitOfTotalDegree) {
  struct MoveCase {
    const char* name;
    testhost::EdgeList edges;
    double tolerance;
    std::vector<int32_t> before;
    std::vector<int32_t> after;
  };
  // A gain here is the link weight into the community minus node degree times community total over
  // the summed degrees. In the first case node 0 has degree 4 and the degrees sum to 18: 1 -
  // 4*3/18 = 1/3 and 3 - 4*11/18 = 5/9. Divided by the totals 3 and 11 these give 1/9 and 5/99, so
  // {1, 2} wins. In the two tie cases both gains are 1/4 over a total of 3, and the order of node
  // 0's links decides.
  const MoveCase cases[] = {
      // Node 0 gains 1/3 in {1, 2} (total 3) and 5/9 in {3, 4} (total 11): the ratio picks the smaller gain.
      // (One converged sweep: later sweeps would move it on, as any positive gain is taken.)
      {"a larger gain with a lower ratio loses", edge_list(5, {{0, 1}, {0, 3}, {1, 2}, {3, 4}}, {1.0, 3.0, 1.0, 4.0}),
       1e9, {0, 1, 1, 3, 3}, {1, 1, 1, 3, 3}},
      {"equal ratios: the first met wins", edge_list(5, {{0, 1}, {0, 3}, {1, 2}, {3, 4}}), 0.001, {0, 1, 1, 3, 3},
       {1, 1, 1, 3, 3}},
      {"equal ratios, met the other way round", edge_list(5, {{0, 3}, {0, 1}, {1, 2}, {3, 4}}), 0.001,
       {0, 1, 1, 3, 3}, {3, 1, 1, 3, 3}},
      // The first sweep counts as converged; node 1 would then move to {2, 3}, but its community has two members.
      {"after a converged sweep only single-member communities are visited",
       edge_list(4, {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}), 1e9, {0, 1, 2, 3}, {1, 1, 3, 3}},
      {"no alive link outside its community: no candidate", edge_list(3, {{0, 1}, {1, 2}}), 0.001, {0, 0, 0},
       {0, 0, 0}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // With 1e9 no change of Q can exceed the tolerance, so the first sweep already counts as
    // converged. In the fourth case node 1 would then score 0.5 in {2, 3} against 0.4 at home, yet
    // it stays because node 0 shares its community.
    options->tolerance = c.tolerance;
    CommApp* app = problem(c.edges);
    assign(app, c.before);
    // Read after assign, which sets Q for the given partition. firstPhase has to record this same
    // value as its starting point before it moves a node.
    const double start = app->modularity;
    ASSERT_EQ(firstPhase(app), kStatusOk);
    EXPECT_EQ(communities(app), c.after);
    EXPECT_EQ(app->start_modularity, start);
    const double kept = app->modularity;
    EXPECT_NEAR(kept, recomputed_modularity(app), 1e-15);
    // The flag asks for a rise of more than 1e-6, whatever the tolerance is. Where no node has a
    // candidate, Q stays put and the flag must be 0.
    EXPECT_EQ(app->improved, kept > start + 1e-6 ? 1 : 0);
  }
}

TEST_F(FirstPhaseTest, WithASizeLimitFromTheThirdPassNoCommunityGrowsBeyondAHundredTimesIt) {
  struct GuardCase {
    int32_t size_limit;
    int32_t pass;
    int32_t other_members;
    std::vector<int32_t> after;
  };
  // Node 0 (3 members) gains 1/2 in node 1's community; 3 + 498 > 500.
  const GuardCase cases[] = {
      {5, 2, 498, {0, 1}}, {5, 2, 497, {1, 1}}, {5, 1, 498, {1, 1}}, {0, 2, 100000, {1, 1}}, {-1, 2, 1, {0, 1}},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.size_limit << ", pass " << c.pass << ", other " << c.other_members);
    options->size_limit = c.size_limit;
    CommApp* app = problem(edge_list(2, {{0, 1}}));
    // The counts stand for input nodes gathered by earlier passes. They are in place before assign
    // rebuilds the community records.
    ASSERT_TRUE(pool_array(app->run_pool, 2, false, &app->aggregated_member_counts));
    app->aggregated_member_counts[0] = 3;
    app->aggregated_member_counts[1] = c.other_members;
    app->pass = c.pass;
    assign(app, {0, 1});
    ASSERT_EQ(firstPhase(app), kStatusOk);
    EXPECT_EQ(communities(app), c.after);
  }
}

TEST_F(FirstPhaseTest, QStaysThePartitionsModularityAtEveryResolution) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(5);
  for (double resolution : {0.5, 1.0, 2.0}) {
    for (int32_t round = 0; round < 4; ++round) {
      SCOPED_TRACE(testing::Message() << "resolution " << resolution << ", round " << round);
      testhost::EdgeList edges;
      edges.node_count = 40;
      std::uniform_int_distribution<int32_t> node(0, 39);
      std::uniform_real_distribution<double> weight(0.1, 3.0);
      for (int32_t i = 0; i < 120; ++i) {
        // Both ends are drawn independently, so a graph may hold self-links and parallel links,
        // and Q has to stay right for those too.
        edges.from.push_back(node(rng));
        edges.to.push_back(node(rng));
        edges.weights.push_back(weight(rng));
      }
      options->resolutions[0] = resolution;
      CommApp* app = problem(edges);
      // Rebuilds the starting Q under the resolution just set, so that the gains are added to a
      // matching value.
      assign(app, communities(app));
      ASSERT_EQ(firstPhase(app), kStatusOk);
      const double kept = app->modularity;
      // Q is carried along move by move and gathers rounding from many additions, hence a wider
      // margin than in the small hand-made cases.
      EXPECT_NEAR(kept, recomputed_modularity(app), 1e-12);
      EXPECT_EQ(app->improved, 1);
    }
  }
}

TEST_F(FirstPhaseTest, SweepRowsNeedAPrintLevelAboveOneAndATimer) {
  FixedTimer timer;
  settings.timer_service = timer.extension();
  // Two cliques of four nodes have 6 links each, and one more joins them: 13 links of weight 1 and
  // a degree sum of 26. In file mode every link is stored at both ends, yet the message must still
  // say 13.
  const testhost::EdgeList edges = two_cliques(4);
  struct RowCase {
    const char* name;
    bool file_mode;
    int32_t print_level;
    bool with_timer;
    int64_t links;  // as the start message gives them
  };
  const RowCase cases[] = {
      {"memory", false, 2, true, 13},
      {"pages: links counted once", true, 2, true, 13},
      {"print level 1", false, 1, true, 0},
      {"no timer: no rows", false, 2, false, 13},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings.timer_service = c.with_timer ? timer.extension() : nullptr;
    options->print_level = c.print_level;
    CommApp* app = problem(edges, c.file_mode);
    // Drops whatever setting up the problem reported, so that index 0 is the start message.
    handler.clear();
    ASSERT_EQ(firstPhase(app), kStatusOk);
    const std::vector<testhost::RecordedReport> reports = handler.reports();
    if (c.print_level < 2) {
      EXPECT_TRUE(reports.empty());
      continue;
    }
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[0].code, kFirstPhaseStart);
    EXPECT_EQ(reports[0].level, 2);
    EXPECT_EQ(std::get<int64_t>(reports[0].arguments.at(0)), 8);
    EXPECT_EQ(std::get<int64_t>(reports[0].arguments.at(1)), c.links);
    EXPECT_EQ(std::get<double>(reports[0].arguments.at(2)), 26.0);
    EXPECT_EQ(reports[1].code, kSweepHeader);
    EXPECT_EQ(reports[1].level, 100);
    if (!c.with_timer) {
      EXPECT_EQ(reports.size(), 2u);
      continue;
    }
    ASSERT_GE(reports.size(), 4u) << "at least two sweeps";
    // Rows begin at index 2, so the row at index r belongs to sweep r - 1. The time column grows
    // by 1.5 a sweep, which shows that the stopwatch is not restarted between sweeps.
    for (size_t r = 2; r < reports.size(); ++r) {
      EXPECT_EQ(reports[r].code, kSweepRow);
      EXPECT_EQ(reports[r].level, 101);
      EXPECT_EQ(std::get<int64_t>(reports[r].arguments.at(0)), static_cast<int64_t>(r - 1));
      EXPECT_EQ(std::get<double>(reports[r].arguments.at(2)), 1.5 * static_cast<double>(r - 1)) << "cumulative";
    }
    EXPECT_EQ(std::get<double>(reports.back().arguments.at(1)), app->modularity);
  }
  settings.timer_service = timer.extension();
  CommApp* app = problem(edges);
  // The failure comes before any move, so each node must still be in the community of its own
  // number.
  host.fail_allocation_at(1);
  EXPECT_EQ(firstPhase(app), kStatusOutOfMemory) << "no stopwatch";
  host.fail_allocation_at(0);
  EXPECT_EQ(communities(app), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  // The timer is local to this test while the settings belong to the fixture, so the pointer must
  // not outlive it.
  settings.timer_service = nullptr;
}

TEST_F(FirstPhaseTest, AnInterruptStopsTheSweepWithTheMovesSoFar) {
  extensions.darse.set_page_size(48);  // one inner node of a path per page
  const testhost::EdgeList path = edge_list(250, path_links(250));
  for (bool file_mode : {false, true}) {
    SCOPED_TRACE(file_mode ? "pages: the first poll is before page 100" : "memory: the first poll is before node 0");
    CommApp* app = problem(path, file_mode);
    testhost::InterruptSwitch stop;
    stop.install(&settings);
    // The very first poll answers stop. Where that poll falls decides how much has been done:
    // nothing in memory, the nodes on the earlier pages in file mode.
    stop.stop_after(0);
    EXPECT_EQ(firstPhase(app), kStatusInterrupted);
    // The switch goes out of scope at the end of this round, before the next problem is set up.
    settings.interrupt_check = nullptr;
    int32_t moved = 0;
    // Each node starts in the community of its own number, so a differing number means that it
    // moved.
    for (int32_t i = 0; i < app->nodes; ++i) moved += app->node_records[i].community != i ? 1 : 0;
    if (file_mode) {
      EXPECT_GT(moved, 0);
    } else {
      EXPECT_EQ(moved, 0);
    }
    EXPECT_EQ(stop.polls(), 1);
    // A page held at the moment of the interrupt has to be given back too.
    EXPECT_EQ(extensions.darse.live_pages(), 0);
  }
}

TEST_F(FirstPhaseTest, GatheringSumsEachNeighbouringCommunityInOrderOfFirstAppearance) {
  // Node 0 reaches community 3 twice, its own community once and community 1 once; one link is light.
  const testhost::EdgeList edges =
      edge_list(5, {{0, 3}, {0, 2}, {4, 0}, {0, 1}, {0, 3}}, {1.0, 2.0, 4.0, 8.0, 16.0});
  CommApp* app = problem(edges);
  assign(app, {0, 1, 0, 3, 3});
  // Bits run from the high end of the byte: link 4 is 0x80 >> 4 = 0x08. Its weight of 16.0 must
  // not appear in any sum.
  app->link_alive[0] &= static_cast<uint8_t>(~0x08u);  // link 4, the second 0-3
  // A node cannot touch more communities than it has links, so the maximum degree bounds the list.
  std::vector<NeighbourCommunity> list(static_cast<size_t>(app->max_degree));
  // One slot per community, with -1 for not met yet. The function must restore them, because a
  // caller reuses the array for the next node without clearing it.
  std::vector<int32_t> slots(5, -1);
  int32_t count = -1;
  double inside = -1.0;
  // Community 3 is met first through node 3 and again through node 4, 1.0 + 4.0 = 5.0. Node 2
  // shares node 0's community, so its 2.0 goes to the inside weight and takes no place in the
  // list.
  gatherNeighComms(app, 0, 0, nullptr, nullptr, 1, &count, list.data(), &inside, slots.data());
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0].community, 3);
  EXPECT_EQ(list[0].weight, 5.0);
  EXPECT_EQ(list[1].community, 1);
  EXPECT_EQ(list[1].weight, 8.0);
  EXPECT_EQ(inside, 2.0);
  EXPECT_EQ(slots, std::vector<int32_t>(5, -1)) << "the slots are given back";
}

// The stop test after a sweep with moves: a Q that is no finite number ends
// the sweeps (no gain can be measured against it), a finite one by the
// tolerance as ever.
TEST(LocalMovingStopTest, AQThatIsNoFiniteNumberEndsTheSweeps) {
  const struct {
    const char* name;
    double q;
    double last;
    bool converged;
  } cases[] = {
      {"not a number", std::numeric_limits<double>::quiet_NaN(), 0.3, true},
      {"not a number after not a number", std::numeric_limits<double>::quiet_NaN(),
       std::numeric_limits<double>::quiet_NaN(), true},
      {"infinite", std::numeric_limits<double>::infinity(), 0.3, true},
      {"minus infinite", -std::numeric_limits<double>::infinity(), 0.3, true},
      {"a gain above the tolerance", 0.5, 0.3, false},
      {"a gain below the tolerance", 0.5, 0.49999, true},
  };
  // Any ordered comparison with not-a-number is false, so a bare test for a gain below the
  // tolerance would never end the sweeps. The finite cases gain 0.2 and 0.00001 against a
  // tolerance of 0.0001.
  for (const auto& c : cases) EXPECT_EQ(LocalMoving_Converged(c.q, c.last, 1e-4, 3), c.converged) << c.name;
}

}  // namespace
