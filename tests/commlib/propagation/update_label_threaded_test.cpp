// The label update of one node, the hub of a star whose four spokes carry
// the labels, weights and sizes of each case; its draws are predicted from
// Random_Next on a copy of its generator.
#include <cmath>
#include <string>
#include <vector>

#include "commlib/base/label_node_state.h"
#include "commlib/propagation/level_start.h"
#include "commlib/propagation/update_label.h"
#include "core/util/random.h"
#include "tests/support/engine_fixture.h"

namespace {

constexpr int64_t kSeed = 4321;

struct Case {
  std::string name;
  std::vector<double> weights;           // of the spokes 0-1 to 0-4; empty: the hub has no links
  std::vector<int32_t> spoke_labels;     // labels of nodes 1 to 4
  std::vector<int32_t> sizes;            // of labels 0 to 4
  int32_t own = 0;                       // the hub's label
  double keep = 0.15;                    // option 341
  int32_t loop = 1;
  std::vector<int32_t> tied;             // the tie list the draws pick from, in its order
  int32_t draws = 0;                     // generator draws expected
};

class UpdateLabelTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    options->engine_threads = 1;
  }

  // The hub's new label and its generator after the update.
  void run_case(const Case& c, int32_t* label, int64_t* generator) {
    testhost::EdgeList edges = edge_list(5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}, {1, 1, 1, 1});
    if (c.weights.empty()) edges = edge_list(5, {{1, 2}});
    else edges.weights = c.weights;
    ASSERT_EQ(run_inspecting(table_of(edges), [&](CommApp& app) {
      EXPECT_EQ(startLabelLevel(&app, app.engine_state.work_pool), 0);
      app.current_resolution = 1.0;
      app.options.keep_label_probability = c.keep;
      app.engine_state.lp_loop = c.loop;
      app.labels[0] = c.own;
      for (int32_t v = 1; v < 5; ++v) app.labels[v] = c.spoke_labels[v - 1];
      for (int32_t l = 0; l < 5; ++l) app.community_sizes[l] = c.sizes[l];
      app.label_states[0].generator = kSeed;
      EXPECT_EQ(updateLabel(&app.workers[0]), 0);
      *label = app.label_states[0].new_label;
      *generator = app.label_states[0].generator;
      endLabelLevel(&app, app.engine_state.work_pool);
      return 0;
    }), 0);
  }
};

TEST_F(UpdateLabelTest, ScoresTiesKeepRuleAndDraws) {
  const Case cases[] = {
      {"no neighbours keeps and draws nothing", {}, {1, 2, 3, 4}, {1, 1, 1, 1, 1}, 0, 0.0, 1, {}, 0},
      {"every score below 0 keeps", {1, 1, 1, 1}, {2, 2, 3, 3}, {1, 1, 3, 3, 1}, 0, 0.0, 1, {}, 0},
      {"a best of exactly 0 is tied and moves with 341 = 0", {1, 1, 1, 1}, {2, 2, 3, 4}, {1, 1, 2, 3, 3}, 0, 0.0, 1,
       {2}, 1},
      {"a best of exactly 0 stays with 341 = 1", {1, 1, 1, 1}, {2, 2, 3, 4}, {1, 1, 2, 3, 3}, 0, 1.0, 1, {}, 1},
      {"own label within 1e-6 of the best keeps", {2, 1e-7, 2.0000005, 0.5}, {1, 1, 2, 3}, {1, 1, 1, 1, 1}, 1, 0.0, 1,
       {}, 0},
      {"a label 2e-6 above the own one wins", {2, 1, 1.000002, 0.1}, {1, 2, 2, 3}, {1, 1, 1, 1, 1}, 1, 0.0, 1, {2},
       1},
      {"341 = 0 always moves", {3, 0.5, 0.5, 0.5}, {4, 2, 2, 2}, {1, 1, 1, 1, 1}, 0, 0.0, 1, {4}, 1},
      {"341 = 1 never moves", {3, 0.5, 0.5, 0.5}, {4, 2, 2, 2}, {1, 1, 1, 1, 1}, 0, 1.0, 1, {}, 1},
      {"two tied labels, ascending in loop 10", {2, 0.5, 2, 0.5}, {4, 2, 3, 2}, {1, 1, 1, 1, 1}, 0, 0.0, 10, {3, 4},
       2},
      {"two tied labels, first appearance from loop 11", {2, 0.5, 2, 0.5}, {4, 2, 3, 2}, {1, 1, 1, 1, 1}, 0, 0.0, 11,
       {4, 3}, 2},
      {"the own label tied after another keeps", {1, 1, 1, 1}, {2, 2, 4, 4}, {1, 1, 1, 1, 1}, 4, 0.0, 1, {}, 0},
      // Beyond about 2^34 the tie width is below one unit in the last place.
      {"a best of 1e12 is tied and taken", {1e12, 1, 1, 1}, {4, 2, 3, 2}, {1, 1, 1, 1, 1}, 0, 0.0, 1, {4}, 1},
      {"the own label best at 1e20 keeps", {1e20, 1, 1, 1}, {0, 2, 3, 2}, {1, 1, 1, 1, 1}, 0, 0.0, 1, {}, 0},
      {"two labels tied at 1e25, ascending", {1e25, 1e25, 1, 1}, {4, 3, 2, 2}, {1, 1, 1, 1, 1}, 0, 0.0, 1, {3, 4},
       2},
  };
  for (const Case& c : cases) {
    int32_t label = -1;
    int64_t generator = 0;
    run_case(c, &label, &generator);
    // The draws the rule makes: the keep draw, then the tie draw when two or more tie.
    int64_t predicted = kSeed;
    for (int32_t d = 0; d < c.draws; ++d) Random_Next(&predicted);
    EXPECT_EQ(generator, predicted) << c.name;
    int32_t expected = c.own;
    if (c.tied.size() == 1) expected = c.tied[0];
    if (c.tied.size() > 1) {
      int64_t state = kSeed;
      Random_Next(&state);
      const double r2 = Random_Next(&state) / 2147483647.0;
      expected = c.tied[static_cast<size_t>(std::floor(c.tied.size() * r2))];
    }
    EXPECT_EQ(label, expected) << c.name;
  }
}

}  // namespace
