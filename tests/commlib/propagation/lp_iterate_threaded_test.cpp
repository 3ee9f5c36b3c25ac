#include <map>
#include <string>
#include <vector>

#include "commlib/propagation/level_start.h"
#include "commlib/propagation/lp_iterate.h"
#include "tests/support/engine_fixture.h"

namespace {

class LpIterateTest : public EngineTest {
 protected:
  struct Outcome {
    int32_t code = -1;
    int32_t loops = 0;  // the loop number past the last loop, less 1
    int32_t second_phase = -1;
    std::vector<int32_t> labels;
  };

  // One level from singletons, as the driver starts it.
  Outcome run_level(const testhost::EdgeList& edges) {
    Outcome out;
    EXPECT_EQ(run_inspecting(table_of(edges), [&](CommApp& app) {
      HostPool* pool = app.engine_state.work_pool;
      EXPECT_EQ(startLabelLevel(&app, pool), 0);
      app.current_resolution = 1.0;
      handler.clear();  // only the loop's own reports
      out.code = lpIterate(pool, &app);
      endLabelLevel(&app, pool);
      out.loops = app.engine_state.lp_loop - 1;
      out.second_phase = app.second_phase;
      out.labels.assign(app.labels, app.labels + app.nodes);
      // The sizes count the last labels; the counters are back at 0.
      std::map<int32_t, int32_t> counted;
      for (int32_t label : out.labels) ++counted[label];
      for (int32_t l = 0; l < app.nodes; ++l) {
        EXPECT_EQ(app.community_sizes[l], counted.count(l) ? counted[l] : 0) << "label " << l;
        EXPECT_EQ(app.label_counters[l].count, 0) << "label " << l;
      }
      return 0;
    }), 0);
    return out;
  }
};

// The loop's reports: the start and header, a row per loop (loop, changes,
// seconds), 0x85ffe016 when the limit meets changing labels, 0x85ffe017 for
// an early stop with many changing; a debug line per loop.
TEST_F(LpIterateTest, LoopsAndTheirReports) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    int32_t limit;
    double stop_ratio;
    int32_t loops;
    int64_t changes_per_loop;
    size_t limit_notes, early_notes;
  };
  // With 341 = 0 the two ends of a link swap labels in every loop.
  const Case cases[] = {
      {"no links: one loop", edge_list(4, {}), 20, 0.001, 1, 0, 0, 0},
      {"a swapping pair at limit 3", edge_list(2, {{0, 1}}), 3, 0.001, 3, 2, 1, 0},
      {"a swapping pair stopped by the ratio", edge_list(2, {{0, 1}}), 20, 2.0, 1, 2, 0, 1},
  };
  for (const Case& c : cases) {
    options->print_level = 2;
    options->debug_level = 1;
    options->keep_label_probability = 0.0;
    options->pass_limit = c.limit;
    options->tolerance = c.stop_ratio;
    const Outcome out = run_level(c.edges);
    EXPECT_EQ(out.code, 0) << c.name;
    EXPECT_EQ(out.loops, c.loops) << c.name;
    EXPECT_EQ(out.second_phase, 1) << c.name;
    ASSERT_EQ(handler.reports_with(0x85ffe002u).size(), 1u) << c.name;
    EXPECT_EQ(std::get<double>(handler.reports_with(0x85ffe002u)[0].arguments[0]), 1.0);
    EXPECT_EQ(handler.reports_with(0x85ffe003u).size(), 1u) << c.name;
    EXPECT_EQ(handler.reports_with(0x85ffe003u)[0].level, 100);
    const auto rows = handler.reports_with(0x85ffe004u);
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.loops)) << c.name;
    for (int32_t k = 0; k < c.loops; ++k) {
      EXPECT_EQ(rows[k].level, 101);
      EXPECT_EQ(std::get<double>(rows[k].arguments[0]), k + 1) << c.name;
      EXPECT_EQ(std::get<double>(rows[k].arguments[1]), c.changes_per_loop) << c.name;
      EXPECT_GE(std::get<double>(rows[k].arguments[2]), 0.0);
    }
    EXPECT_EQ(handler.reports_with(0x85ffe016u).size(), c.limit_notes) << c.name;
    EXPECT_EQ(handler.reports_with(0x85ffe017u).size(), c.early_notes) << c.name;
    const auto texts = handler.texts();
    ASSERT_EQ(texts.size(), static_cast<size_t>(c.loops) + 1) << c.name;
    EXPECT_EQ(texts[0].text, "nLoops updateLabel gatherCommId computeCommNNodes resetCommNNodes");
    EXPECT_EQ(texts[1].text.substr(0, 2), "1 ");
  }
}

TEST_F(LpIterateTest, PrintLevelOneSendsNothing) {
  const Outcome out = run_level(edge_list(2, {{0, 1}}));
  EXPECT_EQ(out.code, 0);
  EXPECT_TRUE(handler.reports().empty());
  EXPECT_TRUE(handler.texts().empty());
}

// The labels do not depend on how many workers share the nodes.
TEST_F(LpIterateTest, KarateGivesOneLabellingForEveryThreadCount) {
  std::vector<int32_t> first;
  for (int32_t threads : {1, 2, 3, 8}) {
    options->engine_threads = threads;
    const Outcome out = run_level(karate_edges());
    EXPECT_EQ(out.code, 0);
    EXPECT_GT(out.loops, 1);
    if (first.empty()) first = out.labels;
    EXPECT_EQ(out.labels, first) << threads << " threads";
  }
}

}  // namespace
