// Community algorithm 12 on link weights of every magnitude that the weight
// check accepts, through the engine library's run entry: single links, a
// triangle with one heavy link and whole graphs scaled.
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "commlib/base/engine_messages.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_levels.h"
#include "tests/support/partition_figures.h"
#include "tests/support/weight_scales.h"

namespace {

// The largest weight the community runs accept.
constexpr double kLargestWeight = 1.3407807929943e154;

struct Graph {
  std::string name;
  testhost::EdgeList edges;
  bool scale_first_only;  // the other links keep their weight
  bool tiny;              // run on 2 threads as well, and its first link's ends end up together
};

testhost::EdgeList scaled(const Graph& g, double scale) {
  testhost::EdgeList edges = g.edges;
  for (size_t j = 0; j < edges.weights.size(); ++j)
    if (j == 0 || !g.scale_first_only) edges.weights[j] *= scale;
  return edges;
}

using WeightMagnitudeTest = EngineRunTest;

// Weights from 1 to 1e150 (on a single link up to the largest accepted), on
// 1 and 4 threads and refined on 4 (the tiny graphs on 2 as well): status 0,
// labels within the community count, every community connected and the
// modularity that the labels give on the weights as run. On the tiny graphs
// the first link outweighs or equals every other, so its ends share a
// community: apart, both would score below what they score together.
TEST_F(WeightMagnitudeTest, EveryAcceptedMagnitudeRunsToConnectedCommunities) {
  const Graph graphs[] = {
      {"single link", edge_list(2, {{0, 1}}, {1.0}), false, true},
      {"triangle, one heavy link", edge_list(3, {{0, 1}, {1, 2}, {0, 2}}, {1.0, 1.0, 1.0}), true, true},
      {"karate", karate_weighted(), false, false},
      {"les miserables", les_miserables(), false, false},
  };
  const double scales[] = {1.0, 1e10, 0x1p34, 1e12, 1e25, 1e50, 1e100, 1e150};
  for (const Graph& g : graphs) {
    std::vector<double> magnitudes(std::begin(scales), std::end(scales));
    if (g.edges.from.size() == 1) magnitudes.push_back(kLargestWeight);
    for (const double scale : magnitudes) {
      const testhost::EdgeList edges = scaled(g, scale);
      GraphLinkTable* table = table_of(edges);
      std::vector<std::pair<int32_t, int32_t>> runs = {{1, 0}, {4, 0}, {4, 10}};
      if (g.tiny) runs.emplace_back(2, 0);
      for (const auto& [threads, limit] : runs) {
        char where[160];
        std::snprintf(where, sizeof where, "%s x %g, %d threads, size limit %d", g.name.c_str(), scale, threads,
                      limit);
        options->engine_threads = threads;
        options->size_limit = limit;
        ASSERT_EQ(run_engine(table), 0) << where;
        ASSERT_EQ(solution->status, 0) << where;
        ASSERT_EQ(solution->levels, 1) << where;
        const std::vector<int32_t> labels = level_labels(*solution, 0);
        for (const int32_t label : labels) ASSERT_TRUE(label >= 0 && label < solution->communities[0]) << where;
        EXPECT_TRUE(every_community_connected(edges, labels)) << where;
        if (g.tiny) {
          EXPECT_EQ(labels[edges.from[0]], labels[edges.to[0]]) << where;
        }
        EXPECT_NEAR(solution->modularity[0], plain_modularity(edges, labels), 1e-9) << where;
      }
    }
  }
  expect_nothing_left("weight magnitudes");
}

// The label update and the small-community merge score summed weights less
// resolution x size: every weight and the resolution multiplied by one
// constant, however small or large, give the partition of unit weights, on
// 1 and 4 threads.
TEST_F(WeightMagnitudeTest, EveryWeightAndTheResolutionScaledAlikeKeepThePartition) {
  const struct {
    const char* name;
    testhost::EdgeList edges;
    double resolution;
  } graphs[] = {
      {"karate", karate_edges(), 0.1},
      {"weighted karate", karate_weighted(), 0.1},
      {"planted partition", small_planted_partition(), 0.02},
  };
  options->resolution_count = 1;
  for (const auto& g : graphs) {
    for (const int32_t threads : {1, 4}) {
      options->engine_threads = threads;
      options->resolutions[0] = g.resolution;
      ASSERT_EQ(run_engine(table_of(g.edges)), 0) << g.name;
      const std::vector<int32_t> unscaled = level_labels(*solution, 0);
      ASSERT_GT(solution->communities[0], 1) << g.name;
      for (const double scale : kWeightScales) {
        SCOPED_TRACE(testing::Message() << g.name << " x " << scale << ", " << threads << " threads");
        options->resolutions[0] = g.resolution * scale;
        ASSERT_EQ(run_engine(table_of(scaled_weights(g.edges, scale))), 0);
        ASSERT_EQ(solution->status, 0);
        EXPECT_EQ(level_labels(*solution, 0), unscaled);
      }
    }
  }
  expect_nothing_left("scaled weights and resolution");
}

// A case of the table below: links and a resolution, the factors every
// weight and the resolution are multiplied by, and what the run must give.
struct CommonWeightRun {
  const char* name;
  testhost::EdgeList edges;
  double resolution;
  std::vector<double> factors;
  void (*arm)(CommOptions*);                   // options of the case; null: the defaults
  std::vector<std::vector<int32_t>> together;  // the communities, when given
};

// One loop in which every node with a better label moves, and no merge.
void one_loop_of_moves(CommOptions* options) {
  options->pass_limit = 1;
  options->keep_label_probability = 0.0;
  options->small_community_size = 0;
}

// Far more interrupt polls than any of these runs makes: a run that never
// settles meets the interrupt and ends with status 7.
constexpr int64_t kPollsOfASettledRun = 100000;

using EngineNote = std::tuple<int64_t, uint32_t, std::vector<testhost::MessageArgument>>;

// What a run leaves the host that must not depend on a common weight.
struct CommonWeightOutcome {
  std::vector<int32_t> labels;
  double modularity;
  std::vector<EngineNote> notes;  // the loop and refinement rows without their seconds
  std::vector<std::pair<int32_t, int32_t>> community_pairs;
  std::vector<double> community_link_weights;
};

CommonWeightOutcome outcome_of(const CommSolution& solution, const testhost::RecordingHandler& handler) {
  CommonWeightOutcome outcome{level_labels(solution, 0), solution.modularity[0], {}, {}, {}};
  for (const testhost::RecordedReport& report : handler.reports()) {
    std::vector<testhost::MessageArgument> arguments = report.arguments;
    if (report.code == kMessageEngineLpRow || report.code == kMessageEngineRecurRow) arguments.pop_back();
    outcome.notes.emplace_back(report.level, report.code, arguments);
  }
  for (int32_t k = 0; k < solution.community_link_total; ++k) {
    outcome.community_pairs.emplace_back(solution.community_link_from[0][k], solution.community_link_to[0][k]);
    outcome.community_link_weights.push_back(solution.community_link_weights[0][k]);
  }
  return outcome;
}

// A run of unit weights as the same links weighing factor each must repeat
// it: the level's start names the resolution the host gave, and the
// community links weigh factor times as much.
CommonWeightOutcome times_common_weight(CommonWeightOutcome outcome, double resolution, double factor) {
  for (EngineNote& note : outcome.notes)
    if (std::get<1>(note) == kMessageEngineLpStart) std::get<2>(note) = {resolution * factor};
  for (double& weight : outcome.community_link_weights) weight *= factor;
  return outcome;
}

// Every link weighing one value anywhere in the accepted range, and the
// resolution multiplied alike, gives the partition, the very modularity and
// the notes of unit weights, and community links in the host's unit, on 1
// and 4 threads, refined on 4 as well, and every run ends (one machine read
// the weights as given and missed unit weights' modularity in the last
// bits). A node's tie is measured in its own links: node 0 weighs 3.5 for
// node 2 against 3 for node 1 (both at size 1 and resolution 1), and a
// heavy link between nodes 3 and 4 elsewhere once widened its tie until the
// draw gave it node 1.
TEST_F(WeightMagnitudeTest, EveryCommonWeightRunsAsUnitWeightsAndEachNodeTiesOnItsOwnLinks) {
  const std::vector<double> common(kCommonWeights.begin(), kCommonWeights.end());
  auto elsewhere = [this](double heavy) {
    return edge_list(5, {{0, 1}, {0, 2}, {1, 1}, {2, 2}, {3, 4}}, {3.0, 3.5, 10.0, 10.0, heavy});
  };
  const CommonWeightRun cases[] = {
      {"two triangles and a bridge", two_triangles_and_a_bridge(), 0.5, common, nullptr, {}},
      {"a star", star_of_seven(), 0.5, common, nullptr, {}},
      {"karate", karate_edges(), 0.1, common, nullptr, {}},
      {"a planted partition", small_planted_partition(), 0.02, common, nullptr, {}},
      {"a heavy link elsewhere of 10", elsewhere(10.0), 1.0, {1e-6, 1e100}, one_loop_of_moves, {{0, 2}, {1}, {3}, {4}}},
      {"a heavy link elsewhere of 1e8", elsewhere(1e8), 1.0, {1e-6, 1e100}, one_loop_of_moves, {{0, 2}, {1}, {3}, {4}}},
  };
  testhost::InterruptSwitch stop;
  stop.install(&settings);
  options->resolution_count = 1;
  options->print_level = 2;
  options->community_links = 1;
  const CommOptions defaults = *options;
  for (const CommonWeightRun& c : cases) {
    const bool common = c.edges.weights.empty();
    for (const auto& [threads, limit] : {std::pair<int32_t, int32_t>{1, 0}, {4, 0}, {4, 10}}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads, size limit " << limit);
      *options = defaults;
      if (c.arm != nullptr) c.arm(options);
      options->engine_threads = threads;
      options->size_limit = limit;
      options->resolutions[0] = c.resolution;
      stop.stop_after(kPollsOfASettledRun);
      handler.clear();
      ASSERT_EQ(run_engine(table_of(c.edges)), 0);
      ASSERT_EQ(solution->status, 0);
      const CommonWeightOutcome given = outcome_of(*solution, handler);
      for (const auto& group : c.together) {
        for (int32_t v : group) EXPECT_EQ(given.labels[v], given.labels[group[0]]) << "node " << v;
        for (const auto& other : c.together) {
          if (&other != &group) {
            EXPECT_NE(given.labels[group[0]], given.labels[other[0]]);
          }
        }
      }
      for (const double factor : c.factors) {
        SCOPED_TRACE(testing::Message() << "every weight and the resolution x " << factor);
        options->resolutions[0] = c.resolution * factor;
        stop.stop_after(kPollsOfASettledRun);
        handler.clear();
        ASSERT_EQ(run_engine(table_of(scaled_weights(c.edges, factor))), 0);
        ASSERT_EQ(solution->status, 0);
        const CommonWeightOutcome scaled = outcome_of(*solution, handler);
        EXPECT_EQ(scaled.labels, given.labels);
        if (!common) {
          EXPECT_NEAR(scaled.modularity, given.modularity, 1e-12);
          continue;
        }
        const CommonWeightOutcome expected = times_common_weight(given, c.resolution, factor);
        EXPECT_EQ(scaled.modularity, expected.modularity);
        EXPECT_EQ(scaled.notes, expected.notes);
        EXPECT_EQ(scaled.community_pairs, expected.community_pairs);
        EXPECT_EQ(scaled.community_link_weights, expected.community_link_weights);
      }
    }
  }
  expect_nothing_left("common weights");
}

}  // namespace
