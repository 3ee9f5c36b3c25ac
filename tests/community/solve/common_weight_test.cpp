// The local driver reads every weight divided by the weights' unit: links
// that all weigh one value c, anywhere in the accepted range, run exactly as
// unit weights (the partition, the modularity and every note), and a vote
// is decided by the voter's own links alone. Rows that once went wrong at
// the top of the range: a star at 4e153 swept for ever, two triangles at
// 5e152 reported 0.857 instead of 5/14, one link at 5e153 (7e153 under label
// propagation) reported a modularity that is not a number.
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "community/solve/comm_run_local.h"
#include "tests/support/community_run_fixture.h"
#include "tests/support/weight_scales.h"

namespace {

constexpr int32_t kMultiLevelRun = 10;
constexpr int32_t kLabelPropagationRun = 11;
constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

struct CommonWeightCase {
  const char* name;
  testhost::EdgeList edges;                    // unit weights, or the weights given
  std::vector<double> factors;                 // every weight multiplied by each in turn
  std::vector<std::vector<int32_t>> together;  // the final communities, when given
  double modularity;                           // of the final partition, when given
};

// What a run leaves that must not depend on the factor.
struct CommonWeightOutcome {
  std::vector<int32_t> final_of;  // every node's community at the last level
  double modularity;
  std::vector<std::tuple<int64_t, uint32_t, std::vector<testhost::MessageArgument>>> notes;
};

class CommonWeightTest : public CommunityRunTest {
 protected:
  CommonWeightOutcome run(const testhost::EdgeList& edges) {
    handler.clear();
    new_solution();
    CommonWeightOutcome outcome{};
    EXPECT_EQ(commRunLocal(table_of(edges), options, solution), kStatusOk);
    EXPECT_EQ(solution->status, kStatusOk);
    if (solution->status != kStatusOk || solution->levels < 1) return outcome;
    for (int32_t v = 0; v < solution->nodes; ++v) {
      int32_t k = v;
      for (int32_t level = 0; level < solution->levels; ++level) k = solution->community_numbers[level][k];
      outcome.final_of.push_back(k);
    }
    outcome.modularity = solution->modularity[solution->levels - 1];
    for (const testhost::RecordedReport& report : handler.reports())
      outcome.notes.emplace_back(report.level, report.code, report.arguments);
    return outcome;
  }

  // The case as given, then with every weight multiplied by each factor:
  // the same partition and modularity; links that all weigh one value also
  // give the same notes and the very same modularity.
  void walk(const CommonWeightCase& c) {
    SCOPED_TRACE(c.name);
    const CommonWeightOutcome given = run(c.edges);
    for (const auto& group : c.together) {
      for (int32_t v : group) EXPECT_EQ(given.final_of.at(v), given.final_of.at(group[0])) << "node " << v;
      for (const auto& other : c.together) {
        if (&other != &group) {
          EXPECT_NE(given.final_of.at(group[0]), given.final_of.at(other[0]));
        }
      }
    }
    if (!std::isnan(c.modularity)) {
      EXPECT_NEAR(given.modularity, c.modularity, 1e-12);
    }
    const bool common = c.edges.weights.empty();
    for (const double factor : c.factors) {
      SCOPED_TRACE(testing::Message() << "every weight x " << factor);
      const CommonWeightOutcome scaled = run(scaled_weights(c.edges, factor));
      EXPECT_EQ(scaled.final_of, given.final_of);
      if (common) {
        EXPECT_EQ(scaled.modularity, given.modularity);
        EXPECT_EQ(scaled.notes, given.notes);
      } else {
        EXPECT_NEAR(scaled.modularity, given.modularity, 1e-12);
      }
    }
    expect_nothing_left(c.name);
  }

  // The common weights and the case's own.
  static std::vector<double> common_weights_and(std::vector<double> own) {
    own.insert(own.begin(), kCommonWeights.begin(), kCommonWeights.end());
    return own;
  }
};

TEST_F(CommonWeightTest, MultiLevelRunsEveryCommonWeightAsUnitWeights) {
  options->algorithm = kMultiLevelRun;
  options->print_level = 2;
  const CommonWeightCase cases[] = {
      {"two triangles and a bridge", two_triangles_and_a_bridge(), common_weights_and({5e152}),
       {{0, 1, 2}, {3, 4, 5}}, 5.0 / 14.0},
      {"a star", star_of_seven(), common_weights_and({4e153}), {{0, 1, 2, 3, 4, 5, 6, 7}}, 0.0},
      {"one link", edge_list(2, {{0, 1}}), common_weights_and({5e153}), {{0, 1}}, 0.0},
      {"karate", karate(), common_weights_and({}), {}, kNotGiven},
      {"a planted partition", small_planted_partition(), common_weights_and({}), {}, kNotGiven},
  };
  for (const CommonWeightCase& c : cases) walk(c);
}

// Node 0's vote weighs 1.5 for node 4's label against 1 for node 3's: the
// heavy links of nodes 1 and 2 lie elsewhere and must not widen its tie.
TEST_F(CommonWeightTest, LabelPropagationRunsEveryCommonWeightAsUnitWeightsAndVotesOnItsOwnLinks) {
  options->algorithm = kLabelPropagationRun;
  options->print_level = 2;
  const CommonWeightCase cases[] = {
      {"one link", edge_list(2, {{0, 1}}), common_weights_and({7e153}), {{0, 1}}, 0.0},
      {"a vote among the voter's own links", edge_list(5, {{0, 3}, {0, 4}, {1, 3}, {2, 4}}, {1.0, 1.5, 1e7, 1e7}),
       {1e-11, 1e-6, 1e100, 1e140}, {{0, 2, 4}, {1, 3}}, kNotGiven},
      {"two triangles and a bridge", two_triangles_and_a_bridge(), common_weights_and({}), {}, kNotGiven},
      {"a star", star_of_seven(), common_weights_and({}), {}, kNotGiven},
      {"karate", karate(), common_weights_and({}), {}, kNotGiven},
      {"a planted partition", small_planted_partition(), common_weights_and({}), {}, kNotGiven},
  };
  for (const CommonWeightCase& c : cases) walk(c);
}

}  // namespace
