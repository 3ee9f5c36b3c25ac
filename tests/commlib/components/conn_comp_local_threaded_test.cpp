#include <string>
#include <vector>

#include "commlib/base/union_find.h"
#include "commlib/components/conn_comp_local.h"
#include "core/util/random.h"
#include "tests/support/labelling_fixture.h"

namespace {

class ConnCompLocalTest : public LabellingTest {
 protected:
  // The labels after the split and the community count, or the code when it fails.
  int32_t split(const testhost::EdgeList& edges, const std::vector<int32_t>& labels, std::vector<int32_t>* out,
                int32_t* count, const std::function<void()>& arm = [] {}) {
    return relabel(
        edges, labels, [](CommApp& app) { return connCompLocal(&app, app.engine_state.work_pool); }, out, count, arm);
  }
};

TEST_F(ConnCompLocalTest, SplitsEveryCommunityIntoItsConnectedParts) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    std::vector<int32_t> labels;
    std::vector<int32_t> split;
  };
  const Case cases[] = {
      {"a community in two parts", edge_list(6, {{0, 1}, {1, 2}, {3, 4}, {4, 5}}), {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 1, 1, 1}},
      {"a node without a neighbour of its label", edge_list(6, {{0, 1}, {1, 2}, {3, 4}, {4, 5}}), {0, 0, 0, 1, 1, 0},
       {0, 0, 0, 1, 1, 2}},
      {"links between communities join nothing", edge_list(4, {{0, 1}, {1, 2}, {2, 3}}), {5, 5, 3, 3}, {0, 0, 1, 1}},
      // Nodes 0 and 3 end under the root at node 3's position, behind 1 and 2's root at node 2's.
      {"numbers follow the roots' positions", edge_list(4, {{0, 3}, {1, 2}}), {0, 0, 0, 0}, {1, 0, 0, 1}},
      {"no links", edge_list(3, {}), {0, 0, 0}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    for (int32_t threads : {1, 2, 4}) {
      options->engine_threads = threads;
      std::vector<int32_t> labels;
      int32_t count = 0;
      EXPECT_EQ(split(c.edges, c.labels, &labels, &count), 0) << c.name;
      EXPECT_EQ(labels, c.split) << c.name << ", " << threads << " threads";
      EXPECT_EQ(count, *std::max_element(c.split.begin(), c.split.end()) + 1) << c.name;
    }
  }
}

// The split of a walk of every page in worker order, uniting every pair of
// neighbours of one label, numbered by the roots' positions.
std::vector<int32_t> split_of_one_walk(const std::vector<WalkedRecord>& records, const std::vector<int32_t>& labels) {
  const int32_t n = static_cast<int32_t>(labels.size());
  std::vector<int32_t> parent(static_cast<size_t>(n) + 1, 0);
  const UnionFind sets(parent.data());
  for (const WalkedRecord& r : records)
    for (int32_t u : r.neighbours)
      if (labels[u] == labels[r.node]) sets.unite(r.node + 1, u + 1);
  std::vector<int32_t> numbers(static_cast<size_t>(n) + 1);
  sets.number(numbers.data(), n, [](int32_t) { return false; });
  std::vector<int32_t> split;
  for (int32_t v = 0; v < n; ++v) split.push_back(sets.number_of(numbers.data(), v + 1));
  return split;
}

// The workers leave out only unions that change nothing: on random links and
// labels every thread count numbers the parts as the unions of one walk of
// all pages do, roots and all (the walk is that of the run's own pages).
TEST_F(ConnCompLocalTest, EveryThreadCountNumbersAsOneWalkDoes) {
  int64_t state = 97;
  auto below = [&](int32_t n) { return static_cast<int32_t>(Random_Next(&state) % static_cast<uint32_t>(n)); };
  const int32_t n = 300;
  testhost::EdgeList edges = edge_list(n, {});
  for (int32_t j = 0; j < 900; ++j) {
    // Mostly near neighbours, so that many unions fall inside one worker's range.
    const int32_t a = below(n);
    const int32_t b = below(4) == 0 ? below(n) : (a + 1 + below(6)) % n;
    edges.from.push_back(a);
    edges.to.push_back(b);
  }
  std::vector<int32_t> labels;
  for (int32_t v = 0; v < n; ++v) labels.push_back(below(3) == 0 ? below(n) : v / 20);
  for (int32_t threads : {1, 2, 3, 8}) {
    options->engine_threads = threads;
    std::vector<int32_t> expected;
    std::vector<int32_t> out;
    int32_t count = 0;
    EXPECT_EQ(relabel(edges, labels, [&](CommApp& app) {
      expected = split_of_one_walk(walk_all(app), labels);
      return connCompLocal(&app, app.engine_state.work_pool);
    }, &out, &count), 0);
    EXPECT_EQ(out, expected) << threads << " threads";
    EXPECT_EQ(count, *std::max_element(expected.begin(), expected.end()) + 1) << threads << " threads";
  }
  expect_nothing_left("split");
}

TEST_F(ConnCompLocalTest, InterruptOrNoScratchLeavesTheLabels) {
  const testhost::EdgeList edges = edge_list(4, {{0, 1}, {2, 3}});
  const std::vector<int32_t> labels = {2, 2, 2, 2};
  std::vector<int32_t> out;
  int32_t count = 0;
  interrupt.install(&settings);
  EXPECT_EQ(split(edges, labels, &out, &count, [&] { interrupt.stop_after(interrupt.polls()); }), 7);
  EXPECT_EQ(out, labels);
  EXPECT_EQ(count, -1);
  interrupt.never();
  for (int64_t k : {1, 2}) {
    EXPECT_EQ(split(edges, labels, &out, &count, [&] { host.fail_allocation_at(k); }), kStatusOutOfMemory);
    host.fail_allocation_at(0);
    EXPECT_EQ(out, labels);
  }
  expect_nothing_left("split");
}

}  // namespace
