#include <string>
#include <vector>

#include "commlib/components/conn_comp_local.h"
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
