// Modularity on a grid against one machine: the captains' inside sums and
// community strengths meet at the general, which alone holds the modularity;
// every process recounts the same community sizes.
#include <functional>
#include <string>
#include <vector>

#include "commlib/components/compute_q.h"
#include "tests/support/engine_levels.h"
#include "tests/support/grid_engine_fixture.h"

namespace {

struct Measure {
  // Stays -1 if the inspected step never reaches computeQ, so the later check for 0 fails instead
  // of passing on a default.
  int32_t code = -1;
  double modularity = 0.0;
  int32_t largest = 0;
  std::vector<int32_t> sizes;
};

class GridModularityTest : public GridEngineTest {
 protected:
  using Labelling = std::function<int32_t(int32_t node)>;

  // Runs computeQ inside one engine run and copies its results out of the app before the run ends.
  // With a null split the process keeps the role the run gave it; otherwise it takes its grid role
  // first, because computeQ is handed app.role.
  Measure measure(GraphLinkTable* table, const Labelling& label_of, int32_t communities, const GridSplit* split) {
    Measure out;
    EXPECT_EQ(run_inspecting(table, [&](CommApp& app) {
      if (split != nullptr) {
        EXPECT_EQ(become_grid_process(app, *split), 0);
      }
      for (int32_t v = 0; v < app.nodes; ++v) app.labels[v] = label_of(v);
      app.community_count = communities;
      out.code = computeQ(&app, app.role, app.engine_state.work_pool);
      out.modularity = app.modularity;
      out.largest = app.largest_community;
      out.sizes.assign(app.community_sizes, app.community_sizes + communities);
      forget_split(app);
      return 0;
    }), 0);
    return out;
  }
};

TEST_F(GridModularityTest, TheGeneralHoldsTheModularityOfOneMachine) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    Labelling label_of;
    // One more than the largest label, because measure copies that many community sizes: v % 3
    // gives labels 0 to 2, hence 3.
    int32_t communities;
    bool first_empty;
  };
  const testhost::EdgeList karate = karate_edges();
  const Case cases[] = {
      {"karate in halves", karate, [](int32_t v) { return v < 17 ? 0 : 1; }, 2, false},
      {"karate by remainder of 3", karate, [](int32_t v) { return v % 3; }, 3, true},
      {"karate as singletons", karate, [](int32_t v) { return v; }, 34, false},
      {"karate in one", karate, [](int32_t) { return 0; }, 1, true},
      {"weighted karate by remainder of 4", karate_weighted(), [](int32_t v) { return v % 4; }, 4, false},
  };
  for (const Case& c : cases) {
    GraphLinkTable* table = both_ways_table(c.edges);
    // Each process works out the unsplit result for itself, so it has its own reference for the
    // sizes without any exchange.
    const Measure one = measure(table, c.label_of, c.communities, nullptr);
    const GridSplit split = split_nodes(c.edges.node_count, captains, c.first_empty);
    const Measure on_grid = measure(table, c.label_of, c.communities, &split);
    EXPECT_EQ(one.code, 0) << c.name;
    EXPECT_EQ(on_grid.code, 0) << c.name;
    EXPECT_EQ(on_grid.sizes, one.sizes) << c.name;
    if (general()) {
      // Partial sums may be added in another order on the grid, which can change the last digits
      // of a double; the integer sizes and the largest community must match exactly.
      EXPECT_NEAR(on_grid.modularity, one.modularity, 1e-12) << c.name;
      EXPECT_EQ(on_grid.largest, one.largest) << c.name;
    }
  }
}

}  // namespace
