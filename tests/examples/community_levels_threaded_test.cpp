// The example host reads each level of a community run as its algorithm
// stored it: counted node by node, every level gives the sizes the run
// stored for its communities.
#include <gtest/gtest.h>

#include <vector>

#include "community/comm_solution.h"
#include "core/link_table/link_table.h"
#include "examples/community_levels.h"
#include "testhost/link_table_builder.h"
#include "tests/support/bound_table_fixture.h"
#include "tests/support/community_host_fixture.h"

namespace {

// Community runs on the karate graph are checked against themselves: level_communities turns each
// stored level into one community number per node, and counting those must give the sizes the
// solution holds. The fixture offers the engine and builds the links once the base SetUp is done,
// and frees the links before the base TearDown. A second test needs no library run and feeds
// level_communities small solutions made by hand, to try its range checks.
class CommunityLevels : public BoundTableTest<CommunityHostTest> {
 protected:
  void SetUp() override {
    BoundTableTest<CommunityHostTest>::SetUp();
    extensions.offer_engine(host, testhost::EngineOffer::library);
    links = testhost::build_link_table(&settings, karate_edges(), 0);
    ASSERT_NE(links, nullptr);
  }
  void TearDown() override {
    GraphLinkTable_Destroy(links);
    BoundTableTest<CommunityHostTest>::TearDown();
  }

  // One table serves the runs of all cases in a test; the fixture owns it and frees it in
  // TearDown.
  GraphLinkTable* links = nullptr;
};

TEST_F(CommunityLevels, NodesCountedAtEachLevelGiveItsStoredSizes) {
  struct Case {
    int32_t algorithm;
    std::vector<double> resolutions;
    int32_t size_limit;
  };
  const Case cases[] = {
      {10, {2.0, 1.0, 0.5}, 0},  // a hierarchy: later levels by the communities before
      {11, {1.0}, 0},
      {12, {2.0, 1.0, 0.5}, 0},  // one array by node per level
      {12, {1.0, 0.5}, 6},
      {10, {1.0}, 6},            // the reduction's single level by node
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm << ", " << c.resolutions.size()
                                    << " resolutions, size limit " << c.size_limit);
    int32_t status = -1;
    // A new instance for each case, so that no option set for one case carries over to the next.
    GraphExtInstance* instance = table->create_instance(table, 4, &status);
    ASSERT_EQ(status, 0);
    // The count is given twice, as option 248 and as the length of the list under 400, so both
    // come from the same vector.
    const auto count = static_cast<int32_t>(c.resolutions.size());
    for (auto [code, value] : {std::pair<int32_t, int32_t>{100, 0}, {105, c.algorithm}, {108, 2}, {240, c.size_limit},
                               {248, count}})
      ASSERT_EQ(table->set_int_option(instance, code, value), 0) << code;
    ASSERT_EQ(table->set_double_list_option(instance, 400, count, c.resolutions.data()), 0);
    ASSERT_EQ(table->run_community_links(instance, links), 0);
    // The solution is obtained from the instance, so all reading of it is done before
    // destroy_instance below.
    const auto& solution = *static_cast<const CommSolution*>(table->get_results(instance));
    ASSERT_EQ(solution.status, 0);
    for (int32_t level = 0; level < solution.levels; ++level) {
      std::vector<int32_t> communities;
      ASSERT_TRUE(level_communities(solution, c.algorithm, level, &communities)) << "level " << level;
      std::vector<int32_t> sizes(static_cast<size_t>(solution.communities[level]), 0);
      // The number indexes sizes with no check here; this relies on level_communities returning
      // only numbers below the level's community count.
      for (int32_t k : communities) ++sizes[static_cast<size_t>(k)];
      const int32_t* stored = solution.community_sizes[level];
      EXPECT_EQ(sizes, std::vector<int32_t>(stored, stored + solution.communities[level])) << "level " << level;
    }
    EXPECT_EQ(table->destroy_instance(instance), 0);
  }
}

// Numbers a solution holds are checked before they index the next level.
TEST(CommunityLevelNumbers, NumbersOutsideTheirLevelAreRefused) {
  int32_t level0[] = {0, 1, 1};
  // One entry for each community of level 0, not for each node. Nodes 1 and 2 are in community 1,
  // which leads to 2, while level 1 has only 0 and 1.
  int32_t level1_by_community[] = {0, 2};  // level 1 has 2 communities
  int32_t level1_by_node[] = {1, 0, 1};
  int32_t communities[] = {2, 2};
  int32_t* hierarchy[] = {level0, level1_by_community};
  int32_t* by_node[] = {level0, level1_by_node};
  struct Case {
    int32_t algorithm;
    int32_t** numbers;
    int32_t level;
    bool ok;
    std::vector<int32_t> expected;
  };
  // Algorithm 10 reaches level 1 through level 0, whereas 12 reads level 1's array by node
  // directly. With two levels, 2 and -1 fall just outside the range on either side.
  const Case cases[] = {
      {10, hierarchy, 0, true, {0, 1, 1}},
      {10, hierarchy, 1, false, {}},  // community 1 of level 0 goes to 2
      {12, by_node, 1, true, {1, 0, 1}},
      {12, by_node, 2, false, {}},
      {12, by_node, -1, false, {}},
  };
  for (const Case& c : cases) {
    // Value-initialised, so the fields not set below are zero or null.
    CommSolution solution{};
    solution.levels = 2;
    solution.nodes = 3;
    solution.communities = communities;
    solution.community_numbers = c.numbers;
    std::vector<int32_t> out;
    EXPECT_EQ(level_communities(solution, c.algorithm, c.level, &out), c.ok) << c.algorithm << " " << c.level;
    if (c.ok) {
      EXPECT_EQ(out, c.expected) << c.algorithm << " " << c.level;
    }
  }
}

}  // namespace
