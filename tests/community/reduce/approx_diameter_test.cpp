// computeApproxDiameter: the summary's unweighted estimate of a community's
// links against nx.diameter, the unknown figure, and failures.
#include <map>
#include <vector>

#include "community/reduce/approx_diameter.h"
#include "tests/reference/label_propagation_expected.h"
#include "tests/support/community_run_fixture.h"

namespace {

class ApproxDiameterTest : public CommunityRunTest {
 protected:
  // The link count is the length of the from column, so the to column has to be as long. The
  // caller's variable is handed on as it is, which lets a test preset it and see whether the call
  // wrote to it.
  int32_t estimate(const testhost::EdgeList& edges, int32_t* diameter) {
    return computeApproxDiameter(&settings, edges.node_count, static_cast<int64_t>(edges.from.size()),
                                 edges.from.data(), edges.to.data(), diameter);
  }
};

TEST_F(ApproxDiameterTest, SmallGraphs) {
  struct DiameterCase {
    const char* name;
    testhost::EdgeList edges;
    int32_t diameter;
  };
  Links path;
  for (int32_t v = 0; v + 1 < 8; ++v) path.push_back({v, v + 1});
  const DiameterCase cases[] = {
      {"path of 8", edge_list(8, path), kPathOfEightDiameter},
      {"a repeated pair and a self-link are no error", edge_list(3, {{0, 1}, {1, 0}, {1, 1}, {1, 2}}), 2},
      {"two parts: no figure", edge_list(4, {{0, 1}, {2, 3}}), kDiameterUnknown},
  };
  for (const DiameterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No length is negative, so a call that answers kStatusOk without writing a length is caught
    // in the connected cases.
    int32_t diameter = -5;
    ASSERT_EQ(estimate(c.edges, &diameter), kStatusOk);
    EXPECT_EQ(diameter, c.diameter);
  }
}

// Each multi-level community of karate, as its own graph in local numbers:
// the estimate is a lower bound of networkx's exact diameter, and on graphs
// this small it is the diameter.
TEST_F(ApproxDiameterTest, KarateCommunitiesAgainstNetworkx) {
  const testhost::EdgeList all = karate();
  const std::vector<int32_t>& community = kKarateMultilevel.communities;
  for (size_t c = 0; c < kKarateMultilevelDiameters.size(); ++c) {
    SCOPED_TRACE(c);
    std::map<int32_t, int32_t> local;
    // Members get local numbers in ascending node order, because the map's size is read before the
    // insertion: members 4, 6 and 10 would become 0, 1 and 2.
    for (int32_t v = 0; v < all.node_count; ++v)
      if (community[static_cast<size_t>(v)] == static_cast<int32_t>(c)) local.emplace(v, static_cast<int32_t>(local.size()));
    Links links;
    // A link stays only when both its ends are members. Asking count first matters, since
    // operator[] would insert an absent node as 0 and enlarge the graph.
    for (size_t i = 0; i < all.from.size(); ++i)
      if (local.count(all.from[i]) != 0 && local.count(all.to[i]) != 0)
        links.push_back({local[all.from[i]], local[all.to[i]]});
    int32_t diameter = -1;
    ASSERT_EQ(estimate(edge_list(static_cast<int32_t>(local.size()), links), &diameter), kStatusOk);
    EXPECT_EQ(diameter, kKarateMultilevelDiameters[c]);
  }
}

TEST_F(ApproxDiameterTest, FailuresGiveTheirCodeAndLeaveNothing) {
  const testhost::EdgeList path = edge_list(4, {{0, 1}, {1, 2}, {2, 3}});
  int32_t code = kStatusOutOfMemory;
  // Pass k makes the k-th allocation fail; the first k beyond the call's last allocation lets it
  // succeed and ends the loop. The start value only gets the loop going, and the bound of 500
  // turns endless failure into a failed final check.
  for (int64_t k = 1; code != kStatusOk && k < 500; ++k) {
    const int64_t blocks = host.live_blocks();
    const int64_t pools = host.live_pools();
    host.fail_allocation_at(k);
    int32_t diameter = -1;
    code = estimate(path, &diameter);
    host.fail_allocation_at(0);
    EXPECT_EQ(host.live_blocks(), blocks) << k;
    EXPECT_EQ(host.live_pools(), pools) << k;
    if (code == kStatusOk) {
      EXPECT_EQ(diameter, 3);
      break;
    }
    EXPECT_EQ(code, kStatusOutOfMemory) << k;
    // A failed call must leave the output untouched, so the preset -1 is still there.
    EXPECT_EQ(diameter, -1) << k;
  }
  EXPECT_EQ(code, kStatusOk);
}

}  // namespace
