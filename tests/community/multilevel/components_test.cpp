// findConnectComponents: which parts a community splits into and the numbers
// they take, in memory and from the pages, and the rebuilt records and Q.
#include <string>
#include <vector>

#include "community/multilevel/components.h"
#include "tests/support/multilevel_fixture.h"

namespace {

using CommunitySplitTest = MultilevelTest;

// Each case writes a partition straight into the node records and leaves the community records as
// they were set up, so right members and degrees afterwards show that the split rebuilt them.
TEST_F(CommunitySplitTest, CommunitiesSplitIntoConnectedPartsNumberedByTheirRoots) {
  struct SplitCase {
    const char* name;
    testhost::EdgeList edges;
    int32_t light_link_percent;
    std::vector<int32_t> before;
    std::vector<int32_t> after;
    const char* counts;
  };
  // In the first case 0-2 joins under 0, then 1-2 puts that root under 1, so the part is called 1
  // and not by its lowest node. In the second, 0 and 1 share a community but meet only through
  // node 2 outside it, so they part. In the last, node 3 links only to 2, which is in another
  // community, and ends alone as 3.
  const SplitCase cases[] = {
      {"links 0-2 and 1-2: root 0 goes under root 1", edge_list(3, {{0, 2}, {1, 2}}), 10, {0, 0, 0}, {1, 1, 1},
       "numCommunities: 1, numComponents: 1"},
      {"joined only through another community", edge_list(3, {{0, 2}, {2, 1}}), 10, {0, 0, 2}, {0, 1, 2},
       "numCommunities: 2, numComponents: 3"},
      {"light links still join", edge_list(3, {{0, 2}, {1, 2}}), 100, {0, 0, 0}, {1, 1, 1},
       "numCommunities: 1, numComponents: 1"},
      {"no link inside its community: alone", edge_list(4, {{0, 1}, {1, 2}, {2, 3}}, {1.0, 2.0, 0.5}), 10,
       {0, 0, 2, 0}, {0, 0, 2, 3}, "numCommunities: 2, numComponents: 3"},
  };
  for (const SplitCase& c : cases) {
    for (bool file_mode : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (file_mode ? ", pages" : ", memory"));
      options->light_link_percent = c.light_link_percent;
      options->debug_level = 1;
      CommApp* app = problem(c.edges, file_mode);
      for (int32_t i = 0; i < app->nodes; ++i) app->node_records[i].community = c.before[static_cast<size_t>(i)];
      // Drops what setting up the problem may have said, so that texts[0] is the first text of the
      // split.
      handler.clear();
      ASSERT_EQ(findConnectComponents(app), kStatusOk);
      EXPECT_EQ(communities(app), c.after);
      EXPECT_NEAR(app->modularity, modularity_of(c.edges, c.after), 1e-15);
      // Goes over every possible number, so one that no part took must have 0 members and degree
      // 0.
      for (int32_t community = 0; community < app->nodes; ++community) {
        int32_t members = 0;
        double total = 0.0;
        for (int32_t i = 0; i < app->nodes; ++i) {
          if (c.after[static_cast<size_t>(i)] != community) continue;
          ++members;
          total += app->node_records[i].weighted_degree;
        }
        EXPECT_EQ(app->community_records[community].members, members) << community;
        EXPECT_EQ(app->community_records[community].total_degree, total) << community;
      }
      const std::vector<testhost::RecordedText> texts = handler.texts();
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts[0].text, c.counts);
    }
  }
}

TEST_F(CommunitySplitTest, WithASizeLimitInternalWeightsStayZeroAndQAsItWas) {
  options->size_limit = 5;
  for (bool file_mode : {false, true}) {
    SCOPED_TRACE(file_mode ? "pages" : "memory");
    CommApp* app = problem(edge_list(3, {{0, 1}, {1, 2}, {2, 0}}), file_mode);
    for (int32_t i = 0; i < 3; ++i) app->node_records[i].community = 2;
    // A value that a recomputed Q could not give, since the whole triangle in one community has Q
    // 0. Finding 0.125 afterwards proves it was left alone.
    app->modularity = 0.125;
    ASSERT_EQ(findConnectComponents(app), kStatusOk);
    EXPECT_EQ(communities(app), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(app->community_records[0].members, 3);
    // Degrees are still rebuilt with a size limit: three links of weight 1 count at both ends,
    // which makes 6.
    EXPECT_EQ(app->community_records[0].total_degree, 6.0);
    EXPECT_EQ(app->community_records[0].internal_weight, 0.0);
    EXPECT_EQ(app->modularity, 0.125);
  }
}

}  // namespace
