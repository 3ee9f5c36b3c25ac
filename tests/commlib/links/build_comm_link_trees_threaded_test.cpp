/*
 * Checks how buildCommLinkTrees sums the links between different communities into one list of
 * from, to and weight. links_of copies labels into a fixture run, arms an optional failure, calls
 * the step and copies the solution's list out. The tests compare that list with small hand-made
 * cases and with the karate block sums, whose order is checked through commLinkPartition. The last
 * test refuses one resource after another and ends by asking the fixture whether anything is left.
 */
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "commlib/base/comm_link_partition.h"
#include "commlib/links/build_comm_link_trees.h"
#include "testhost/interrupt_switch.h"
#include "tests/reference/comm_links_expected.h"
#include "tests/reference/engine_node_weight_expected.h"
#include "tests/support/engine_fixture.h"

namespace {

using Link = std::tuple<int32_t, int32_t, double>;

class CommLinksTest : public EngineTest {
 protected:
  // The solution's list after the step on these labels, in list order.
  int32_t links_of(const testhost::EdgeList& edges, int32_t graph_type, const std::vector<int32_t>& labels,
                   std::vector<Link>* list, const std::function<void()>& arm = [] {}) {
    int32_t code = -1;
    // The callback returns 0 whatever the step gave, so the run itself must succeed; the step's
    // own result travels in code, which stays -1 if the callback is not reached.
    EXPECT_EQ(run_inspecting(table_of(edges, graph_type), [&](CommApp& app) {
      std::copy(labels.begin(), labels.end(), app.labels);
      // Arming comes after the setup and directly before the step, so the k-th allocation counted
      // is one of the step's own.
      arm();
      code = buildCommLinkTrees(&app, solution);
      host.fail_allocation_at(0);
      host.fail_pool_creation_at(0);
      return 0;
    }), 0);
    list->clear();
    if (code == 0) {
      EXPECT_EQ(solution->community_link_counts[0], solution->community_link_total);
      for (int32_t i = 0; i < solution->community_link_total; ++i)
        list->emplace_back(solution->community_link_from[0][i], solution->community_link_to[0][i],
                           solution->community_link_weights[0][i]);
    }
    return code;
  }
};

TEST_F(CommLinksTest, CommunityZeroBelongsToWorkerOneOfFour) { EXPECT_EQ(commLinkPartition(0, 4), 1); }

TEST_F(CommLinksTest, PairsOfDifferentCommunities) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    int32_t graph_type;
    std::vector<int32_t> labels;
    std::vector<Link> sorted_links;
  };
  // In the summed case the links 0-2, 1-3 and 3-0 join communities 0 and 1 in either direction, so
  // one pair remains with 1 + 2 + 4 = 7.
  const Case cases[] = {
      {"undirected: once, the smaller first", edge_list(2, {{0, 1}}, {1.5}), 0, {5, 2}, {{2, 5, 1.5}}},
      {"directed: each way its own pair", edge_list(2, {{0, 1}, {1, 0}}, {1, 2}), 1, {5, 2}, {{2, 5, 2}, {5, 2, 1}}},
      {"links inside a community are not listed", edge_list(4, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 3}}), 0,
       {7, 7, 7, 1}, {{1, 7, 1}}},
      {"links of one pair are summed", edge_list(4, {{0, 2}, {1, 3}, {3, 0}}, {1, 2, 4}), 0, {0, 0, 1, 1},
       {{0, 1, 7}}},
      {"no links", edge_list(3, {}), 0, {0, 1, 2}, {}},
  };
  for (const Case& c : cases) {
    for (int32_t threads : {1, 3}) {
      options->engine_threads = threads;
      std::vector<Link> list;
      ASSERT_EQ(links_of(c.edges, c.graph_type, c.labels, &list), 0) << c.name;
      // The list order depends on which worker a pair hashes to, so it is sorted before the
      // comparison.
      std::sort(list.begin(), list.end());
      EXPECT_EQ(list, c.sorted_links) << c.name << ", " << threads << " threads";
    }
  }
}

// Karate under the blocks of the reference: networkx's quotient-graph block
// sums; the list runs worker by worker, each worker's pairs of its own hash
// partition in key order.
TEST_F(CommLinksTest, KarateBlockSumsAsNetworkxGivesThem) {
  testhost::EdgeList edges = edge_list(kKarateWeightedNodes, {}, kKarateWeightedWeights);
  edges.from = kKarateWeightedFrom;
  edges.to = kKarateWeightedTo;
  for (int32_t threads : {1, 4}) {
    options->engine_threads = threads;
    std::vector<Link> list;
    ASSERT_EQ(links_of(edges, 0, kKarateBlocks, &list), 0);
    // Walks the list with the last worker seen: the partition may only stay or rise, and within
    // one partition the keys must strictly rise, which also rules out a pair listed twice.
    int32_t worker = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const int32_t part = commLinkPartition(std::get<0>(list[i]), threads);
      EXPECT_GE(part, worker) << "link " << i;
      // The first link has no predecessor, and its partition can equal the starting worker 0,
      // hence the test on i.
      if (part == worker && i > 0) {
        EXPECT_LT(std::make_pair(std::get<0>(list[i - 1]), std::get<1>(list[i - 1])),
                  std::make_pair(std::get<0>(list[i]), std::get<1>(list[i])));
      }
      worker = part;
    }
    std::sort(list.begin(), list.end());
    ASSERT_EQ(list.size(), kKarateBlockLinks.size());
    for (size_t i = 0; i < list.size(); ++i)
      EXPECT_EQ(list[i], Link(kKarateBlockLinks[i].first, kKarateBlockLinks[i].second, kKarateBlockLinks[i].weight));
  }
}

// Every block, pool, tree or lock refused, and an interrupt: the code, the
// solution's link word as it was, and no tree or pool left.
TEST_F(CommLinksTest, FailuresLeaveNothing) {
  options->engine_threads = 3;
  const testhost::EdgeList edges = karate_edges();
  std::vector<int32_t> labels(34);
  // Six communities allow at most 6 * 5 / 2 = 15 undirected pairs, and the full list is expected
  // to hold 15.
  for (int32_t v = 0; v < 34; ++v) labels[v] = v % 6;
  std::vector<Link> list;
  int64_t failures = 0;
  // Fails the first allocation, then the second and so on, until k passes the last one the step
  // makes and it succeeds; failures then holds the number of refused runs.
  for (int64_t k = 1;; ++k, ++failures) {
    solution->community_link_total = 0;
    const int32_t code = links_of(edges, 0, labels, &list, [&] { host.fail_allocation_at(k); });
    if (code == 0) break;
    EXPECT_EQ(code, kStatusOutOfMemory) << "allocation " << k;
    EXPECT_EQ(solution->community_link_total, 0) << "allocation " << k;
  }
  // Guards against a loop that ends early because the failures were not reaching the step.
  EXPECT_GT(failures, 10);
  EXPECT_EQ(list.size(), 15u);
  for (int64_t k : {1, 2, 4}) {
    EXPECT_EQ(links_of(edges, 0, labels, &list, [&] { host.fail_pool_creation_at(k); }), kStatusOutOfMemory);
  }
  EXPECT_EQ(links_of(edges, 0, labels, &list, [&] { extensions.ferqon.faults().fail_call_at(1, 0); }),
            kStatusOutOfMemory);
  EXPECT_EQ(links_of(edges, 0, labels, &list, [&] { host.fail_creation_at(testhost::ObjectKind::lock, 1); }),
            kStatusOutOfMemory);
  // links_of disarms allocation and pool failures only, so the lock failure has to be lifted here
  // before the interrupt case.
  host.fail_creation_at(testhost::ObjectKind::lock, 0);
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  // The poll count is read when the callback runs, just before the step, so polls made during
  // setup are already included.
  EXPECT_EQ(links_of(edges, 0, labels, &list, [&] { interrupt.stop_after(interrupt.polls()); }), 7);
  interrupt.never();
  expect_nothing_left("community links");
}

}  // namespace
