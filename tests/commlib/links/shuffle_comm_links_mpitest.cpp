/*
 * Checks shuffleCommLinks, which moves each captain's list of community links so that a pair ends,
 * summed, at the captain its first community hashes to. The helper shuffled has each captain build
 * its list with buildCommLinkTrees, runs the shuffle on every rank and copies out what this rank
 * then holds. The tests filter the full expected list by commLinkPartition and compare; the
 * general expects an empty list.
 */
#include <algorithm>
#include <tuple>
#include <vector>

#include "commlib/base/comm_link_partition.h"
#include "commlib/links/build_comm_link_trees.h"
#include "commlib/links/shuffle_comm_links.h"
#include "tests/reference/comm_links_expected.h"
#include "tests/reference/engine_node_weight_expected.h"
#include "tests/support/grid_engine_fixture.h"

namespace {

using Link = std::tuple<int32_t, int32_t, double>;

class ShuffleCommLinksTest : public GridEngineTest {
 protected:
  // This rank's list after every captain built its own and the shuffle ran.
  int32_t shuffled(const testhost::EdgeList& edges, const std::vector<int32_t>& labels, std::vector<Link>* list,
                   const std::function<void()>& arm = [] {}) {
    // Takes the labels as numbered from 0, so the highest one plus 1 is the community count; the
    // label list must not be empty.
    const int32_t communities = *std::max_element(labels.begin(), labels.end()) + 1;
    list->clear();
    return in_grid_role(edges, labels, communities, [&](CommApp& app) {
      // The general builds no links and enters the shuffle with a zeroed solution of its own,
      // while captains use the fixture's.
      CommSolution general_solution{};
      CommSolution* own = general() ? &general_solution : solution;
      int32_t code = general() ? 0 : buildCommLinkTrees(&app, own);
      if (code != 0) return code;
      // Arming after the build makes the counted allocations those of the shuffle, so the build
      // cannot use up the failure.
      arm();
      code = shuffleCommLinks(&app, own);
      host.fail_allocation_at(0);
      if (code != 0) return code;
      for (int32_t i = 0; i < own->community_link_total; ++i)
        list->emplace_back(own->community_link_from[0][i], own->community_link_to[0][i],
                           own->community_link_weights[0][i]);
      // The general is let off this check, and the short circuit keeps its counts from being read.
      EXPECT_TRUE(general() || own->community_link_counts[0] == own->community_link_total);
      return 0;
    });
  }
};

// Karate under the reference's blocks: networkx's quotient-graph block sums,
// each direction its own pair, every pair at the captain its first community hashes to.
TEST_F(ShuffleCommLinksTest, KarateBlockSumsEachPairAtOneCaptain) {
  testhost::EdgeList edges = edge_list(kKarateWeightedNodes, {}, kKarateWeightedWeights);
  edges.from = kKarateWeightedFrom;
  edges.to = kKarateWeightedTo;
  for (int32_t threads : {1, 3}) {
    options->engine_threads = threads;
    std::vector<Link> list;
    ASSERT_EQ(shuffled(edges, kKarateBlocks, &list), 0);
    std::vector<Link> expected;
    // A reference pair such as (a, b) is expected as (a, b) and (b, a). Each direction is placed
    // by its own first community, so the two may lie at different captains.
    if (!general())
      for (const ExpectedCommLink& l : kKarateBlockLinks)
        for (auto [a, b] : {std::pair{l.first, l.second}, std::pair{l.second, l.first}})
          if (commLinkPartition(a, captains) == rank) expected.emplace_back(a, b, l.weight);
    std::sort(expected.begin(), expected.end());
    std::vector<Link> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected) << threads << " threads";
  }
}

TEST_F(ShuffleCommLinksTest, SmallCases) {
  struct Case {
    const char* name;
    testhost::EdgeList edges;
    std::vector<int32_t> labels;
    std::vector<Link> all;  // both directions of every pair, over all captains
  };
  // In the second case the links 0-3, 1-4 and 2-5 all join communities 0 and 1, so the captains'
  // shares must add up to 1 + 2 + 4 = 7, listed once for each direction.
  const Case cases[] = {
      {"links inside communities only", edge_list(4, {{0, 1}, {2, 3}}, {1, 2}), {0, 0, 1, 1}, {}},
      {"one pair from several captains is summed once",
       edge_list(6, {{0, 3}, {1, 4}, {2, 5}}, {1, 2, 4}),
       {0, 0, 0, 1, 1, 1},
       {{0, 1, 7}, {1, 0, 7}}},
      {"no links at all", edge_list(3, {}), {0, 1, 2}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Link> list;
    ASSERT_EQ(shuffled(c.edges, c.labels, &list), 0) << c.name;
    std::vector<Link> expected;
    if (!general())
      for (const Link& l : c.all)
        if (commLinkPartition(std::get<0>(l), captains) == rank) expected.push_back(l);
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, expected) << c.name;
  }
}

// A failure before the first collective, alike on every rank.
TEST_F(ShuffleCommLinksTest, AllocationFailureBeforeTheCollectives) {
  testhost::EdgeList edges = edge_list(kKarateWeightedNodes, {}, kKarateWeightedWeights);
  edges.from = kKarateWeightedFrom;
  edges.to = kKarateWeightedTo;
  // Every rank, the general included, fails at the same k and so returns before a collective in
  // which another rank could wait for it.
  for (int64_t k = 1; k <= 2; ++k) {
    std::vector<Link> list;
    EXPECT_EQ(shuffled(edges, kKarateBlocks, &list, [&] { host.fail_allocation_at(k); }), kStatusOutOfMemory) << k;
  }
  host.fail_pool_creation_at(0);
}

}  // namespace
