// secondPhase and buildNewLinks: the aggregated problem in memory and through
// the two temporary files, which agree; parallel links summed, internal ones
// kept twice in the self weight, from < to, M kept; one community with zero-
// byte requests answered null; a page too small for a record; files deleted.
#include <vector>

#include "community/multilevel/components.h"
#include "community/multilevel/next_level.h"
#include "community/multilevel/second_phase.h"
#include "community/state/link_bits.h"
#include "tests/support/multilevel_fixture.h"

namespace {

class SecondPhaseTest : public MultilevelTest {
 protected:
  // The problem of the edges in memory (aggregated in memory) or from the
  // pages (aggregated through files), its nodes put into the communities,
  // split, and aggregated into a fresh state.
  CommApp* aggregate(const testhost::EdgeList& edges, bool file_mode, const std::vector<int32_t>& before,
                     int32_t* code) {
    CommApp* current = problem(edges, file_mode);
    // Only the node records are written here. The community records are out of step until
    // findConnectComponents has run, so that call has to come before the next level is created.
    for (int32_t i = 0; i < current->nodes; ++i) current->node_records[i].community = before[static_cast<size_t>(i)];
    EXPECT_EQ(findConnectComponents(current), kStatusOk);
    // Made-up values that no computation here would give. The phase should hand them on to the
    // next state, where the test looks for them.
    current->modularity = 0.375;
    current->pass = 4;
    NextLevelRecord record{};
    EXPECT_EQ(NextLevel_Create(current, &record), kStatusOk);
    CommApp* next = problem(edge_list(1, {}));  // a used state, emptied by the phase
    *code = secondPhase(current, &record, next);
    NextLevel_Destroy(&record);
    return next;
  }

  struct Aggregate {
    int32_t nodes;
    std::vector<int32_t> from, to;
    std::vector<double> weights;
    std::vector<int> alive;
    std::vector<double> degrees, self_weights;
    std::vector<int32_t> members;
    double total_weight;
    // Doubles are compared exactly. That works because the test weights are sums of powers of two,
    // which add up without rounding in whatever order the two routes take them.
    bool operator==(const Aggregate& o) const {
      return nodes == o.nodes && from == o.from && to == o.to && weights == o.weights && alive == o.alive &&
             degrees == o.degrees && self_weights == o.self_weights && members == o.members &&
             total_weight == o.total_weight;
    }
  };

  // With no links the first loop does not run, so the link arrays may be null.
  static Aggregate figures(const CommApp* next) {
    Aggregate a{next->nodes, {}, {}, {}, {}, {}, {}, {}, next->total_weight};
    for (int64_t l = 0; l < next->links; ++l) {
      a.from.push_back(next->from[l]);
      a.to.push_back(next->to[l]);
      a.weights.push_back(next->weights[l]);
      a.alive.push_back(LinkBits_Test(next->link_alive, l) ? 1 : 0);
    }
    for (int32_t j = 0; j < next->nodes; ++j) {
      a.degrees.push_back(next->node_records[j].weighted_degree);
      a.self_weights.push_back(next->aggregated_self_weights[j]);
      a.members.push_back(next->aggregated_member_counts[j]);
    }
    return a;
  }
};

TEST_F(SecondPhaseTest, CommunitiesBecomeNodesAndTheLinksBetweenThemAreSummed) {
  // {0, 1, 2}, {3, 4} and {5}; two links join the first two, one each way.
  const testhost::EdgeList edges = edge_list(6, {{0, 1}, {1, 2}, {3, 4}, {0, 3}, {4, 1}, {2, 5}, {5, 3}},
                                             {1.0, 2.0, 4.0, 0.5, 0.25, 8.0, 16.0});
  // Links 0-3 and 4-1 run in opposite directions between the first two communities and merge into
  // one of 0.5 + 0.25 = 0.75, stored from 0 to 1. Link 5-3 is turned round to run from 1 to 2. The
  // self weights are 2 * (1 + 2) = 6 and 2 * 4 = 8, so node 0 has degree 6 + 0.75 + 8 = 14.75. The
  // total 63.5 is twice the summed input weight of 31.75, and also the sum of the three degrees.
  const Aggregate expected{3,
                           {0, 0, 1},
                           {1, 2, 2},
                           {0.75, 8.0, 16.0},
                           {0, 1, 1},  // 0.75 is light at both ends beside 8.0 and 16.0
                           {14.75, 24.75, 24.0},
                           {6.0, 8.0, 0.0},
                           {3, 2, 1},
                           63.5};
  // The report of the link count, checked further down, needs this print level.
  options->print_level = 2;
  for (bool file_mode : {false, true}) {
    for (bool threaded : {true, false}) {
      SCOPED_TRACE(testing::Message() << (file_mode ? "through files" : "in memory")
                                      << (threaded ? ", threaded successors" : ", asking for the next node"));
      // The tree can either supply the successor with a record or be asked for it. Both ways of
      // walking must give the same links in the same order.
      extensions.ferqon.set_threaded_successor(threaded);
      handler.clear();
      int32_t code = -1;
      const int64_t pools = host.live_pools();
      CommApp* next = aggregate(edges, file_mode, {0, 0, 0, 3, 3, 5}, &code);
      ASSERT_EQ(code, kStatusOk);
      EXPECT_TRUE(figures(next) == expected);
      EXPECT_EQ(communities(next), (std::vector<int32_t>{0, 1, 2}));
      // Every new node starts as a community of its own, so the community records must repeat the
      // node figures.
      for (int32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(next->community_records[j].total_degree, expected.degrees[static_cast<size_t>(j)]);
        EXPECT_EQ(next->community_records[j].internal_weight, expected.self_weights[static_cast<size_t>(j)]);
        EXPECT_EQ(next->community_records[j].members, expected.members[static_cast<size_t>(j)]);
      }
      EXPECT_EQ(next->modularity, 0.375);
      EXPECT_EQ(next->pass, 4);
      // The aggregated problem lives in memory even when it was built through files.
      EXPECT_EQ(next->file_mode, 0);
      EXPECT_EQ(next->top_level, file_mode ? 1 : 0);
      EXPECT_EQ(next->community_pool != nullptr, file_mode) << "the next level's records in a pool of their own";
      // The light link counts here as well: each of the three nodes has a link to both others.
      EXPECT_EQ(next->max_degree, 2);
      EXPECT_EQ(host.live_pools(), pools + (file_mode ? 2 : 1))
          << "the current problem's pools gone; the next one's run pool and, through files, its community pool";
      ASSERT_EQ(handler.reports_with(kSecondPhaseLinks).size(), 1u);
      EXPECT_EQ(std::get<int64_t>(handler.reports_with(kSecondPhaseLinks)[0].arguments.at(0)), 3);
      EXPECT_EQ(extensions.darse.live_file_objects(), file_mode ? 1 : 0) << "only the link page file";
      EXPECT_EQ(extensions.hobrint.live_names(), file_mode ? 1 : 0);
      EXPECT_EQ(extensions.ferqon.live_trees(), 0);
    }
  }
  // Puts back the setting that the last round of the loop changed.
  extensions.ferqon.set_threaded_successor(true);
}

TEST_F(SecondPhaseTest, OneCommunityLeavesOneNodeWithoutLinks) {
  // With no links left, the link arrays are asked for with zero bytes. The null that comes back
  // must not be taken for a lack of memory.
  host.answer_zero_bytes_with_null(true);
  for (bool file_mode : {false, true}) {
    SCOPED_TRACE(file_mode ? "through files" : "in memory");
    // Counted before aggregate, so that writing the input's own link page file is included in file
    // mode.
    const int64_t pages = extensions.darse.pages_written();
    int32_t code = -1;
    CommApp* next = aggregate(edge_list(3, {{0, 1}, {1, 2}, {2, 0}}), file_mode, {0, 0, 0}, &code);
    ASSERT_EQ(code, kStatusOk);
    // All three links of weight 1 fall inside, so the self weight, the degree and the total weight
    // are each 2 * 3 = 6.
    EXPECT_TRUE(figures(next) == (Aggregate{1, {}, {}, {}, {}, {6.0}, {6.0}, {3}, 6.0}));
    EXPECT_EQ(next->link_alive, nullptr);
    EXPECT_EQ(next->from, nullptr);
    // The link page file, then one page per temporary file, the link file's empty.
    EXPECT_EQ(extensions.darse.pages_written() - pages, file_mode ? 3 : 0);
  }
}

TEST_F(SecondPhaseTest, APageTooSmallForARecordIsRefusedAndTheFilesGo) {
  const testhost::EdgeList edges = edge_list(4, {{0, 1}, {2, 3}, {1, 2}});
  CommApp* current = problem(edges, true);
  // Two communities joined by link 1-2, so there are both community records and a link to write.
  for (int32_t i = 0; i < 4; ++i) current->node_records[i].community = i < 2 ? 0 : 2;
  ASSERT_EQ(findConnectComponents(current), kStatusOk);
  NextLevelRecord record{};
  ASSERT_EQ(NextLevel_Create(current, &record), kStatusOk);
  CommApp* next = problem(edge_list(1, {}));
  // Made smaller only now: the link page file has already been written at the normal size, and
  // only the temporary files meet the small page.
  extensions.darse.set_page_size(20);  // below a 24-byte community record
  EXPECT_EQ(secondPhase(current, &record, next), kStatusBadArgument);
  // The normal size is back before the checks and before the fixture cleans up.
  extensions.darse.set_page_size(testhost::DarseStandIn::kDefaultPageSize);
  NextLevel_Destroy(&record);
  EXPECT_EQ(extensions.darse.live_files(), 1) << "only the link page file";
  EXPECT_EQ(extensions.darse.live_file_objects(), 1);
  EXPECT_EQ(extensions.hobrint.live_names(), 1);
}

}  // namespace
