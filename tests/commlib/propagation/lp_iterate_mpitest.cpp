// Label propagation on a grid against one machine: every captain holds a
// range of nodes with their pages, the general none; with the generators
// handed out by the general, every loop must choose the labels one machine
// chooses, whichever form the labels travel in.
#include <string>
#include <vector>

#include "commlib/base/label_node_state.h"
#include "commlib/propagation/generator_bases.h"
#include "commlib/propagation/level_start.h"
#include "commlib/propagation/lp_iterate.h"
#include "tests/support/grid_engine_fixture.h"

namespace {

struct Level {
  int32_t code = -1;
  int32_t loops = 0;
  int32_t second_phase = -1;
  std::vector<int32_t> labels;
  std::vector<int32_t> sizes;
  std::vector<int64_t> generators;  // of the nodes this process holds, after the level's start
};

class GridLabelPropagationTest : public GridEngineTest {
 protected:
  // One level from singletons on one machine or, with a split, on this process's grid part.
  Level run_level(GraphLinkTable* table, double resolution, const GridSplit* split) {
    Level out;
    EXPECT_EQ(run_inspecting(table, [&](CommApp& app) {
      HostPool* pool = app.engine_state.work_pool;
      if (split != nullptr) {
        EXPECT_EQ(become_grid_process(app, *split), 0);
        EXPECT_EQ(startGenerators(&app, pool), 0);
      }
      EXPECT_EQ(startLabelLevel(&app, pool), 0);
      for (int32_t i = 0; i < app.engine_state.local_nodes; ++i) out.generators.push_back(app.label_states[i].generator);
      app.current_resolution = resolution;
      out.code = lpIterate(pool, &app);
      endLabelLevel(&app, pool);
      out.loops = app.engine_state.lp_loop - 1;
      out.second_phase = app.second_phase;
      out.labels.assign(app.labels, app.labels + app.nodes);
      out.sizes.assign(app.community_sizes, app.community_sizes + app.nodes);
      forget_split(app);
      return 0;
    }), 0);
    return out;
  }
};

testhost::EdgeList two_cliques() {
  testhost::EdgeList edges;
  edges.node_count = 10;
  for (int32_t base : {0, 5})
    for (int32_t u = base; u < base + 5; ++u)
      for (int32_t v = u + 1; v < base + 5; ++v) {
        edges.from.push_back(u);
        edges.to.push_back(v);
      }
  edges.from.push_back(4);
  edges.to.push_back(5);
  return edges;
}

TEST_F(GridLabelPropagationTest, EveryLevelChoosesTheLabelsOfOneMachine) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    double resolution;
    double keep;
    int32_t limit;
    double stop_ratio;
    bool first_empty;
  };
  const testhost::EdgeList karate = karate_edges();
  testhost::EdgeList lonely;  // nodes 3 to 5 have no link
  lonely.node_count = 6;
  lonely.from = {0, 1};
  lonely.to = {1, 2};
  const Case cases[] = {
      {"karate", karate, 1.0, 0.15, 20, 0.001, false},
      {"karate at resolution 0.5, captain 0 empty", karate, 0.5, 0.15, 20, 0.001, true},
      {"karate to the loop limit: later loops share few labels", karate, 0.05, 0.0, 30, 0.0, false},
      {"karate, labels never kept", karate, 1.0, 0.0, 20, 0.001, true},
      {"two cliques", two_cliques(), 1.0, 0.15, 20, 0.001, true},
      {"nodes without links", lonely, 1.0, 0.15, 20, 0.001, false},
  };
  for (const Case& c : cases) {
    options->keep_label_probability = c.keep;
    options->pass_limit = c.limit;
    options->tolerance = c.stop_ratio;
    GraphLinkTable* table = both_ways_table(c.edges);
    const Level one = run_level(table, c.resolution, nullptr);
    const GridSplit split = split_nodes(c.edges.node_count, captains, c.first_empty);
    const Level grid_level = run_level(table, c.resolution, &split);
    EXPECT_EQ(one.code, 0) << c.name;
    EXPECT_EQ(grid_level.code, 0) << c.name;
    EXPECT_EQ(grid_level.labels, one.labels) << c.name;
    EXPECT_EQ(grid_level.sizes, one.sizes) << c.name;
    EXPECT_EQ(grid_level.loops, one.loops) << c.name;
    EXPECT_EQ(grid_level.second_phase, one.second_phase) << c.name;
    const auto first = one.generators.begin() + split.offsets[static_cast<size_t>(rank)];
    EXPECT_EQ(grid_level.generators,
              std::vector<int64_t>(first, first + split.counts[static_cast<size_t>(rank)]))
        << c.name;
  }
}

}  // namespace
