/*
 * Runs computeQ as a soloist on small labelled graphs and compares the modularity and largest
 * community with values worked by hand. Each case runs with one and with three engine threads
 * against the same expected values. Labels and community count are set inside the run, just before
 * the call, and the results are read there too.
 */
#include <string>
#include <vector>

#include "commlib/components/compute_q.h"
#include "tests/support/engine_fixture.h"

namespace {

using ComputeQTest = EngineTest;

// Hand-worked modularities; on directed input over out-lists only.
TEST_F(ComputeQTest, ModularityOfALabelling) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    int32_t graph_type;
    std::vector<int32_t> labels;
    // Inside weight over total, less the squared strength shares. Two triangles: 12/12 - 2 *
    // (6/12)^2 = 0.5. The self-link of weight 2 adds 4 to both inside weight and strength: 4/6 -
    // (5/6)^2 - (1/6)^2 = -1/18. Directed: 6/7 - (4/7)^2 - (3/7)^2 = 17/49.
    double q;
    int32_t largest;
  };
  const Case cases[] = {
      {"two triangles", edge_list(6, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}}), 0, {0, 0, 0, 1, 1, 1}, 0.5, 3},
      {"one community", edge_list(3, {{0, 1}, {1, 2}, {2, 0}}), 0, {0, 0, 0}, 0.0, 3},
      {"no weight: 0 and largest 1", edge_list(3, {}), 0, {0, 1, 2}, 0.0, 1},
      {"a self-link counts once per entry", edge_list(2, {{0, 0}, {0, 1}}, {2, 1}), 0, {0, 1}, -1.0 / 18, 1},
      // (2x - y) / (4x + 2y) with x = 1: 5e-7 is stored as 0, 1.25e-6 kept.
      {"5e-7 is stored as 0", edge_list(4, {{0, 1}, {2, 3}, {1, 2}}, {1, 1, 2 - 4e-6}), 0, {0, 0, 1, 1}, 0.0, 2},
      {"1.25e-6 is kept", edge_list(4, {{0, 1}, {2, 3}, {1, 2}}, {1, 1, 2 - 1e-5}), 0, {0, 0, 1, 1},
       1e-5 / (8 - 2e-5), 2},
      {"directed cycles with a crossing link", edge_list(6, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {2, 3}}), 1,
       {0, 0, 0, 1, 1, 1}, 17.0 / 49, 3},
  };
  for (const Case& c : cases) {
    for (int32_t threads : {1, 3}) {
      options->engine_threads = threads;
      options->debug_level = 1;
      handler.clear();
      EXPECT_EQ(run_inspecting(table_of(c.edges, c.graph_type), [&](CommApp& app) {
        std::copy(c.labels.begin(), c.labels.end(), app.labels);
        app.community_count = *std::max_element(c.labels.begin(), c.labels.end()) + 1;
        // A value no case expects, so the cases expecting 0 pass only if computeQ really stores
        // it.
        app.modularity = 99.0;
        // Drops whatever the run reported before this step, leaving only computeQ's own messages
        // to count.
        handler.clear();
        EXPECT_EQ(computeQ(&app, kRoleSoloist, app.engine_state.work_pool), 0);
        EXPECT_NEAR(app.modularity, c.q, 1e-15) << c.name;
        EXPECT_EQ(app.largest_community, c.largest) << c.name;
        EXPECT_GT(app.task_times[kTaskModularity], 0.0);
        // The per-label counters must be back at zero when computeQ returns.
        for (int32_t l = 0; l < app.nodes; ++l) EXPECT_EQ(app.label_counters[l].count, 0);
        const auto texts = handler.texts();
        EXPECT_EQ(texts.size(), 2u);
        // A failed EXPECT_EQ does not stop the test, so the size is checked again before indexing.
        if (texts.size() == 2) { EXPECT_EQ(texts[1].text, "nComms " + std::to_string(app.community_count)); }
        return 0;
      }), 0) << c.name;
    }
  }
}

}  // namespace
