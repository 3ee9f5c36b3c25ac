/*
 * Runs connCompRecur on small graphs and on the karate graph to check that it splits communities
 * into their connected parts and counts them. The tests go through split, which hands the labels
 * to the fixture's relabel and gets back the new labels, the count and a code. Where the thread
 * count varies, results are compared up to numbering; on one thread the numbers themselves must
 * match. The last test makes runs fail and expects the labels unchanged.
 */
#include <string>
#include <vector>

#include "commlib/components/conn_comp_recur.h"
#include "tests/reference/conn_comp_recur_expected.h"
#include "tests/support/labelling_fixture.h"
#include "tests/support/partition.h"

namespace {

class ConnCompRecurTest : public LabellingTest {
 protected:
  // The labels after the split and the community count, or the code when it fails.
  int32_t split(const testhost::EdgeList& edges, const std::vector<int32_t>& labels, std::vector<int32_t>* out,
                int32_t* count, const std::function<void()>& arm = [] {}) {
    // arm does nothing unless a test passes one to set up an interrupt or a refused allocation.
    return relabel(
        edges, labels, [](CommApp& app) { return connCompRecur(&app, app.engine_state.work_pool); }, out, count, arm);
  }
};

TEST_F(ConnCompRecurTest, SplitsEveryCommunityIntoItsConnectedParts) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    std::vector<int32_t> labels;
    std::vector<int32_t> split;  // up to numbering
  };
  // Labels 4, 7, 4 on the path 0-1-2: nodes 0 and 2 share a label but meet only through node 1, so
  // three parts come out. With 5, 5, 3, 3 the link 1-2 crosses communities and does not count,
  // which leaves two parts.
  const Case cases[] = {
      {"a community across the two halves joins through a crossing link",
       edge_list(4, {{0, 1}, {1, 2}, {2, 3}}), {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"without a crossing link its halves split", edge_list(4, {{0, 1}, {2, 3}}), {0, 0, 0, 0}, {0, 0, 1, 1}},
      {"linked only through a node of another community", edge_list(3, {{0, 1}, {1, 2}}), {4, 7, 4}, {0, 1, 2}},
      {"links between communities join nothing", edge_list(4, {{0, 1}, {1, 2}, {2, 3}}), {5, 5, 3, 3}, {0, 0, 1, 1}},
      {"no links", edge_list(3, {}), {0, 0, 0}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    for (int32_t threads : {1, 2, 3}) {
      options->engine_threads = threads;
      std::vector<int32_t> labels;
      int32_t count = 0;
      EXPECT_EQ(split(c.edges, c.labels, &labels, &count), 0) << c.name;
      EXPECT_EQ(canonical_partition(labels), c.split) << c.name << ", " << threads << " threads";
      // The expected numbers run from 0 without gaps, so the largest plus one is the number of
      // parts: 0, 1, 2 means 3.
      EXPECT_EQ(count, *std::max_element(c.split.begin(), c.split.end()) + 1) << c.name;
    }
  }
}

// One thread numbers the components in the order of their roots inside the range.
TEST_F(ConnCompRecurTest, OneThreadKeepsItsOwnNumbering) {
  options->engine_threads = 1;
  std::vector<int32_t> labels;
  int32_t count = 0;
  // Nodes 0 and 3 end under the root at node 3's position, behind 1 and 2's root at node 2's.
  EXPECT_EQ(split(edge_list(4, {{0, 3}, {1, 2}}), {0, 0, 0, 0}, &labels, &count), 0);
  // Compared as they stand, because canonical_partition would hide the numbering that is tested
  // here.
  EXPECT_EQ(labels, (std::vector<int32_t>{1, 0, 0, 1}));
  EXPECT_EQ(count, 2);
}

// Karate labelled node mod 3: the components of each label's nodes, from networkx.
TEST_F(ConnCompRecurTest, KarateComponentsAsNetworkxFindsThem) {
  const testhost::EdgeList karate = karate_edges();
  std::vector<int32_t> labels(static_cast<size_t>(karate.node_count));
  for (size_t v = 0; v < labels.size(); ++v) labels[v] = static_cast<int32_t>(v % 3);
  for (int32_t threads : {1, 4}) {
    options->engine_threads = threads;
    std::vector<int32_t> out;
    int32_t count = 0;
    ASSERT_EQ(split(karate, labels, &out, &count), 0);
    EXPECT_EQ(canonical_partition(out), kKarateModThreeComponents) << threads << " threads";
    EXPECT_EQ(count, kKarateModThreeComponentCount);
  }
}

TEST_F(ConnCompRecurTest, InterruptOrNoMemoryLeavesTheLabels) {
  options->engine_threads = 2;
  const testhost::EdgeList edges = edge_list(4, {{0, 1}, {2, 3}, {1, 2}});
  const std::vector<int32_t> labels = {2, 2, 2, 2};
  std::vector<int32_t> out;
  int32_t count = 0;
  interrupt.install(&settings);
  // The switch's poll count carries on from run to run, so the stop is set relative to its current
  // value.
  for (int64_t polls = 0; polls < 2; ++polls) {
    EXPECT_EQ(split(edges, labels, &out, &count, [&] { interrupt.stop_after(interrupt.polls() + polls); }), 7);
    EXPECT_EQ(out, labels);
    EXPECT_EQ(count, -1);
  }
  // Refuses allocation k of a run, one further each time; the first run that succeeds made fewer
  // than k allocations and ends the loop.
  for (int64_t k = 1;; ++k) {
    ASSERT_LT(k, 50);
    const int32_t code = split(edges, labels, &out, &count, [&] { host.fail_allocation_at(k); });
    if (code == kStatusOk) break;
    EXPECT_EQ(code, kStatusOutOfMemory) << k;
    EXPECT_EQ(out, labels) << k;
  }
  expect_nothing_left("split");
}

}  // namespace
