/*
 * Runs buildLevelOutputs on a fixed labelling in each role of the grid and gathers what that role
 * got into locals outside the callback. The checks come after the grid run has returned 0: the
 * general must hold nothing, and a captain is compared with its own share of the reference.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "commlib/base/comm_link_partition.h"
#include "commlib/driver/level_outputs.h"
#include "tests/reference/comm_links_expected.h"
#include "tests/reference/engine_node_weight_expected.h"
#include "tests/support/grid_engine_fixture.h"

namespace {

using Link = std::tuple<int32_t, int32_t, double>;

class LevelOutputsTest : public GridEngineTest {};

// Karate under the reference's blocks with overlap rows and community links
// asked for: each captain lists the rows of its own nodes, every node's
// intensities summing to 1, and the pairs its hash partition holds, which
// over all captains are networkx's block sums in both directions.
TEST_F(LevelOutputsTest, CaptainsRowsAndLinksOfTheLevel) {
  testhost::EdgeList edges = edge_list(kKarateWeightedNodes, {}, kKarateWeightedWeights);
  edges.from = kKarateWeightedFrom;
  edges.to = kKarateWeightedTo;
  options->overlap_rows = 1;
  options->community_links = 1;
  const int32_t communities = *std::max_element(kKarateBlocks.begin(), kKarateBlocks.end()) + 1;
  std::map<int32_t, double> intensity_sums;
  std::vector<Link> links;
  // Starts at -1 so that a callback that never stored a count cannot pass for the expected 0.
  int32_t general_links = -1;
  const int32_t code = in_grid_role(edges, kKarateBlocks, communities, [&](CommApp& app) {
    CommSolution general_solution{};
    // The general's solution ends with this callback, so its link count is copied out before the
    // return.
    CommSolution* own = general() ? &general_solution : solution;
    const int32_t status = buildLevelOutputs(&app, own);
    for (int32_t r = 0; r < own->overlap_rows; ++r) {
      // Node v belongs to captain v % captains: with 3 captains, rank 1 lists nodes 1, 4, 7 and so
      // on.
      EXPECT_EQ(own->overlap_nodes[r] % captains, rank);
      intensity_sums[own->overlap_nodes[r]] += own->overlap_intensities[r];
    }
    for (int32_t i = 0; i < own->community_link_total; ++i)
      links.emplace_back(own->community_link_from[0][i], own->community_link_to[0][i],
                         own->community_link_weights[0][i]);
    if (general()) general_links = own->community_link_total;
    return status;
  });
  ASSERT_EQ(code, 0);
  if (general()) {
    EXPECT_EQ(general_links, 0);
    EXPECT_TRUE(intensity_sums.empty());
    return;
  }
  for (int32_t v = rank; v < kKarateWeightedNodes; v += captains) {
    // Checked before the sum is read, because operator[] would insert a missing node with 0.
    ASSERT_EQ(intensity_sums.count(v), 1u) << v;
    EXPECT_NEAR(intensity_sums[v], 1.0, 1e-12) << v;
  }
  std::vector<Link> expected;
  // A reference pair is given once and expected in both directions. The first community alone
  // picks the captain, so (a, b) and (b, a) may be on different ranks.
  for (const ExpectedCommLink& l : kKarateBlockLinks)
    for (auto [a, b] : {std::pair{l.first, l.second}, std::pair{l.second, l.first}})
      if (captains == 1 || commLinkPartition(a, captains) == rank) expected.emplace_back(a, b, l.weight);
  // Sorting both sides leaves the order of the links free, while the weights must match exactly.
  std::sort(expected.begin(), expected.end());
  std::sort(links.begin(), links.end());
  EXPECT_EQ(links, expected);
}

}  // namespace
