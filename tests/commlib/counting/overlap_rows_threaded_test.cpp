#include <map>
#include <vector>

#include "commlib/counting/overlap_rows.h"
#include "tests/support/engine_fixture.h"

namespace {

using OverlapRowsTest = EngineTest;

// Node 0's neighbours carry labels 7, 3, 7 with weights 1, 2, 3: its rows are
// (0, 7, 4/6) then (0, 3, 2/6). Rows run in node order over the workers; a
// node without neighbours has none; every node's intensities sum to 1.
TEST_F(OverlapRowsTest, RowsInNodeOrderWithTheirShares) {
  const testhost::EdgeList edges =
      edge_list(9, {{0, 1}, {0, 2}, {0, 3}, {4, 5}, {5, 6}, {6, 4}, {7, 7}}, {1, 2, 3, 1, 1, 1, 5});
  for (int32_t threads : {1, 2, 4}) {
    options->engine_threads = threads;
    EXPECT_EQ(run_inspecting(table_of(edges), [&](CommApp& app) {
      const std::vector<int32_t> labels = {0, 7, 3, 7, 4, 4, 5, 7, 8};
      std::copy(labels.begin(), labels.end(), app.labels);
      EXPECT_EQ(buildOverlapRows(&app, solution), 0);
      return 0;
    }), 0);
    // Nodes 1 to 3 see label 0; 4 and 5 see 4 and 5; 6 sees 4 twice; 7 its own label by its self-link.
    const std::vector<std::vector<double>> expected = {
        {0, 7, 4.0 / 6}, {0, 3, 2.0 / 6}, {1, 0, 1},   {2, 0, 1}, {3, 0, 1}, {4, 4, 0.5},
        {4, 5, 0.5},     {5, 4, 0.5},     {5, 5, 0.5}, {6, 4, 1}, {7, 7, 1}};
    ASSERT_EQ(solution->overlap_rows, static_cast<int32_t>(expected.size())) << threads << " threads";
    for (size_t r = 0; r < expected.size(); ++r) {
      EXPECT_EQ(solution->overlap_nodes[r], expected[r][0]) << "row " << r;
      EXPECT_EQ(solution->overlap_communities[r], expected[r][1]) << "row " << r;
      EXPECT_DOUBLE_EQ(solution->overlap_intensities[r], expected[r][2]) << "row " << r;
    }
  }
}

}  // namespace
