// Centrality in any unit of weight: each case's graph with every weight
// (its links' and its nodes') multiplied by one constant, from 1e-9 to 1e9
// and 1e15 where the spectral measures' limit of 1e20 allows, on 1 and 4
// threads, gives the status, the messages and the figures of its weights as
// given, each figure scaled as its definition scales it: weighted closeness
// divided by the constant, weighted influence multiplied by it and influence
// divided by it again when the node weights scale too, every other measure
// unchanged. The figures of the weights as given are networkx's where it
// has them.
#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/regular_links.h"
#include "core/graph/graph_build_options.h"
#include "core/util/missing_value.h"
#include "tests/reference/betweenness_expected.h"
#include "tests/reference/neighbourhood_expected.h"
#include "tests/reference/weight_scale_expected.h"
#include "tests/support/centrality_run_fixture.h"

namespace {

using ScaleCodes = std::vector<uint32_t>;
using ScaleOptions = std::vector<std::pair<int32_t, double>>;
using ScaleValues = std::vector<double>;

constexpr double kScaleTolerance = 1e-9;
constexpr double kSpectralWeightLimit = 1e20;
const double kScales[] = {1.0, 1e-9, 1e-6, 1e-3, 1e3, 1e9, 1e15};
const int32_t kScaleThreads[] = {1, 4};
constexpr int32_t kFirstArray = 1100;
constexpr int32_t kLastArray = 1122;
// The power iteration's start: Random_Next from state 1 over 2^31 - 1, nodes 0 and 1.
constexpr double kScaleStart0 = 0.18496256982207418;
constexpr double kScaleStart1 = 0.9700887156511139;

// A figure of the weights as given: the first entries of a result array, to a tolerance.
struct ScaleFigure {
  int32_t code;
  ScaleValues values;
  double tolerance;
};

struct ScaleCase {
  std::string name;
  int32_t type;
  testhost::EdgeList edges;  // with the weights as given
  ScaleValues node_weights;  // attribute 52, scaled with the links; empty: none
  ScaleOptions options;      // by code, after the defaults and print level 1
  int32_t status;            // at every scale
  ScaleCodes errors;         // the level-4 messages, at every scale
  std::vector<ScaleFigure> figures;
};

testhost::EdgeList scale_edges(int32_t n, const std::vector<int32_t>& from, const std::vector<int32_t>& to,
                               ScaleValues weights) {
  testhost::EdgeList edges;
  edges.node_count = n;
  edges.from = from;
  edges.to = to;
  edges.weights = std::move(weights);
  return edges;
}

// Weighted closeness sums distances, influence link weights over node weights.
double definition_factor(int32_t code, double scale, double node_scale) {
  switch (code) {
    case 1102: case 1104: case 1106: return 1.0 / scale;
    case 1118: case 1120: return scale / node_scale;
    case 1119: case 1121: return 1.0 / node_scale;
    default: return 1.0;
  }
}

// The missing value, the largest double and infinities stand for no figure: they stay as they are.
bool is_special(double value) { return IsMissingValue(value) || value == DBL_MAX || !std::isfinite(value); }

// To 1e-9 of each figure, and of 1e-3 of the array's largest for figures near 0.
void expect_scaled(const ScaleValues& got, const ScaleValues& unit, double factor, const std::string& where) {
  ASSERT_EQ(got.size(), unit.size()) << where;
  double largest = 0.0;
  for (double v : unit)
    if (!is_special(v)) largest = std::max(largest, std::fabs(v));
  for (size_t i = 0; i < unit.size(); ++i) {
    if (is_special(unit[i])) {
      EXPECT_EQ(bits_of(got[i]), bits_of(unit[i])) << where << ", node " << i;
      continue;
    }
    const double want = unit[i] * factor;
    EXPECT_NEAR(got[i], want, kScaleTolerance * (std::fabs(want) + 1e-3 * largest * std::fabs(factor)))
        << where << ", node " << i;
  }
}

class WeightScale : public CentralityRunTest {
 protected:
  struct Outcome {
    int32_t status;
    std::vector<std::pair<int64_t, uint32_t>> reports;
    std::map<int32_t, ScaleValues> arrays;  // every array the run has, by code
  };

  Outcome run_scaled(const ScaleCase& c, double scale, int32_t threads) {
    GraphCentr_ResetOptions(options);
    set(100, 1);
    set(108, threads);
    for (const auto& [code, value] : c.options) {
      if (code >= 320) {
        EXPECT_EQ(GraphCentr_SetDoubleOption(options, code, value), kStatusOk);
      } else {
        set(code, static_cast<int32_t>(value));
      }
    }
    testhost::EdgeList edges = c.edges;
    for (double& w : edges.weights) w *= scale;
    std::vector<testhost::BuildCode> codes = {{kBuildGraphType, c.type}, {kBuildCentrPath, 3}, {kBuildCentrLinkA, 3}};
    if (!c.node_weights.empty()) codes.push_back({kNodeAttrWeight, 1});
    int32_t status = -1;
    testhost::GraphHandle g(testhost::build_graph(&settings, edges, codes, &status));
    EXPECT_EQ(status, kStatusOk);
    for (size_t v = 0; v < c.node_weights.size(); ++v)
      GraphNode_SetDouble(Graph_GetNode(g.get(), static_cast<int32_t>(v)), g.get(), kNodeAttrWeight,
                          c.node_weights[v] * scale);
    handler.clear();
    EXPECT_EQ(run(g.get()), kStatusOk);
    Outcome out{state->status, levelled_codes(), {}};
    const int32_t n = Graph_NodeCount(g.get());
    const int32_t m = static_cast<int32_t>(Graph_LinkCount(g.get()));
    for (int32_t code = kFirstArray; code <= kLastArray; ++code) {
      int32_t found = -1;
      const double* array = GraphCentr_GetArray(state, code, &found);
      if (array == nullptr) continue;
      out.arrays[code] = ScaleValues(array, array + (code == 1110 || code == 1111 ? m : n));
    }
    return out;
  }

  // The spectral measures refuse weights above 1e20 in magnitude.
  static bool within_limits(const ScaleCase& c, double scale) {
    bool spectral = false;
    for (const auto& [code, value] : c.options) spectral |= (code == 200 || (code >= 205 && code <= 207)) && value != 0;
    double largest = 0.0;
    for (double w : c.edges.weights) largest = std::max(largest, std::fabs(w));
    return !spectral || largest * scale <= kSpectralWeightLimit;
  }

  static ScaleCodes errors(const Outcome& o) {
    ScaleCodes codes;
    for (const auto& [level, code] : o.reports)
      if (level == kLevelError) codes.push_back(code);
    return codes;
  }

  static std::vector<ScaleCase> cases();
};

std::vector<ScaleCase> WeightScale::cases() {
  const testhost::EdgeList club = karate_edges();
  // networkx halves the betweenness of an undirected graph; ours counts both directions over (n - 1)(n - 2).
  ScaleValues club_betweenness = kKarateNodeBetweennessWeighted;
  for (double& b : club_betweenness) b *= 2.0 / (33.0 * 32.0);
  ScaleValues mod_three;
  for (const int32_t from : club.from) mod_three.push_back(from % 3 + 1);

  testhost::EdgeList paths;
  ScaleValues half_wave;  // each 9-node path's top eigenvector, largest entry 1
  paths.node_count = 18;
  for (int32_t copy = 0; copy < 2; ++copy) {
    for (int32_t i = 0; i < 8; ++i) {
      paths.from.push_back(9 * copy + i);
      paths.to.push_back(9 * copy + i + 1);
      paths.weights.push_back(1.0);
    }
    for (int32_t i = 0; i < 9; ++i) half_wave.push_back(std::sin(M_PI * (i + 1) / 10.0));
  }
  const RandomLinks regular = make_regular_links(200, 3, 20261218);
  const testhost::EdgeList cubic = scale_edges(200, regular.from, regular.to, ScaleValues(300, 1.0));

  // Variant 1 counts each unreached node at the largest distance, 4, plus
  // the mean link length, 2.375: node 0 sums 2 and 0.5 in its triangle and
  // three times 6.375.
  const ScaleValues parts_variant_one = {5 / 21.625, 5 / 23.625, 5 / 22.125, 5 / 29.5, 5 / 29.5, 0.0};
  ScaleValues millionths = kPartsWeights;
  for (double& w : millionths) w *= 1e-6;
  ScaleValues parts_millionths_closeness = kPartsCloseness;
  for (double& c : parts_millionths_closeness) c *= 1e6;
  const double most = DBL_MAX;

  const testhost::EdgeList star = scale_edges(5, {0, 0, 0, 3}, {1, 2, 3, 4}, {1, 1, 1, 1});
  const ScaleOptions every_undirected = {{200, 3}, {207, 3}, {201, 2}, {209, 1},
                                         {208, 3}, {203, 3}, {204, 3}, {202, 3}};
  const ScaleOptions searches = {{203, 3}, {204, 3}, {202, 3}, {208, 3}, {209, 1}, {201, 2}};
  ScaleOptions searches_variant_zero = searches;
  searches_variant_zero.emplace_back(210, 0);

  return {
      {"weighted karate, every measure", 0, scale_edges(34, club.from, club.to, kKarateLinkWeights), {},
       every_undirected, 0, {},
       {{1108, club_betweenness, 1e-12}, {1102, kKarateClosenessWeighted, 1e-12},
        {1100, kKarateEigenvectorWeighted, 1e-8}, {1116, kKaratePageRankWeighted, 1e-8},
        {1122, kKarateClustering, 1e-15}}},
      {"paths 0-1-3 and 0-2-3 1e-6 apart beside a link of 1e9", 0,
       scale_edges(kTiedPathsNodes, kTiedPathsFrom, kTiedPathsTo, kTiedPathsWeights), {}, searches_variant_zero, 0,
       {}, {{1108, kTiedPathsBetweenness, 1e-12}, {1102, kTiedPathsCloseness, 1e-12}}},
      {"path 0-1-2, a link of 1e-15 after one of 1", 0, scale_edges(3, {0, 1}, {1, 2}, {1.0, 1e-15}), {}, searches,
       0, {}, {{1108, {0, 1, 0}, 0.0}, {1110, {2, 2}, 0.0}}},
      {"path 0-1-2, a link of 0 after one of 1", 0, scale_edges(3, {0, 1}, {1, 2}, {1.0, 0.0}), {}, searches, 0, {},
       {{1108, {0, 1, 0}, 0.0}, {1110, {2, 2}, 0.0}}},
      {"two 9-node paths", 0, paths, {}, {{200, 3}, {207, 3}}, 0, {}, {{1100, half_wave, 1e-4}}},
      {"random 3-regular graph of 200 nodes", 0, cubic, {}, {{200, 3}}, 0, {}, {{1100, ScaleValues(200, 1.0), 1e-9}}},
      {"karate, weights 1, 2, 3 by the from node mod 3, power iteration", 0,
       scale_edges(34, club.from, club.to, mod_three), {}, {{200, 1}, {213, 2}}, 0, {},
       {{1100, kKarateModThreeEigenvector, 1e-4}}},
      {"two linked nodes, power iteration", 0, scale_edges(2, {0}, {1}, {1.0}), {}, {{200, 1}, {213, 2}}, -20,
       {0x82fff283u}, {{1100, {1.0, kScaleStart0 / kScaleStart1}, 0.0}}},
      {"star under a damping of -0.5", 0, star, {}, {{207, 3}, {320, -0.5}}, -2, {0x803fc003u}, {}},
      {"a negative link weight under weighted page rank", 0, scale_edges(5, {0, 0, 0, 3}, {1, 2, 3, 4}, {-1, 2, 1, 1}),
       {}, {{207, 1}}, -2, {0x82fff0f8u}, {}},
      {"a negative link weight under unweighted page rank", 0,
       scale_edges(5, {0, 0, 0, 3}, {1, 2, 3, 4}, {-1, 2, 1, 1}), {}, {{207, 2}}, 0, {}, {}},
      {"three parts with node weights, closeness variant 1", 0,
       scale_edges(kPartsNodes, kPartsFrom, kPartsTo, kPartsWeights), kPartsNodeWeights, searches, 0, {},
       {{1102, parts_variant_one, 1e-12}, {1108, kPartsBetweenness, 1e-12}}},
      {"three parts, links in millionths, node weights 0, closeness variant 0", 0,
       scale_edges(kPartsNodes, kPartsFrom, kPartsTo, millionths), ScaleValues(kPartsNodes, 0.0),
       searches_variant_zero, 0, {},
       {{1102, parts_millionths_closeness, 1e-6}, {1118, {most, most, most, most, most, MissingValue()}, 0.0}}},
      {"directed graph, eigenvector by power iteration, hub and authority by the solver", 1,
       scale_edges(kDirectedNodes, kDirectedFrom, kDirectedTo, kDirectedWeights), {},
       {{200, 3}, {205, 3}, {206, 3}, {207, 3}, {203, 3}, {202, 3}}, 0, {},
       {{1100, kDirectedEigenvector, 1e-4}, {1112, kDirectedHub, 1e-8}, {1114, kDirectedAuthority, 1e-8},
        {1116, kDirectedPageRank, 1e-8}, {1108, kDirectedBetweenness, 1e-12}}},
      {"directed graph, hub and authority by power iteration", 1,
       scale_edges(kDirectedNodes, kDirectedFrom, kDirectedTo, kDirectedWeights), {},
       {{205, 1}, {206, 1}, {213, 2}}, 0, {}, {{1112, kDirectedHub, 1e-4}, {1114, kDirectedAuthority, 1e-4}}},
  };
}

TEST_F(WeightScale, EveryMeasureScalesAsItsDefinitionOnAnyThreadCount) {
  for (const ScaleCase& c : cases()) {
    SCOPED_TRACE(c.name);
    const Outcome unit = run_scaled(c, 1.0, 1);
    EXPECT_EQ(unit.status, c.status);
    EXPECT_EQ(errors(unit), c.errors);
    for (const ScaleFigure& f : c.figures) {
      ASSERT_EQ(unit.arrays.count(f.code), 1u) << f.code;
      const ScaleValues& got = unit.arrays.at(f.code);
      ASSERT_GE(got.size(), f.values.size()) << f.code;
      for (size_t i = 0; i < f.values.size(); ++i) {
        if (is_special(f.values[i])) {
          EXPECT_EQ(bits_of(got[i]), bits_of(f.values[i])) << "array " << f.code << ", node " << i;
        } else {
          EXPECT_NEAR(got[i], f.values[i], f.tolerance) << "array " << f.code << ", node " << i;
        }
      }
    }
    for (const int32_t threads : kScaleThreads) {
      for (const double scale : kScales) {
        if ((threads == 1 && scale == 1.0) || !within_limits(c, scale)) continue;
        const std::string where = "x " + std::to_string(scale) + ", " + std::to_string(threads) + " threads";
        const Outcome scaled = run_scaled(c, scale, threads);
        EXPECT_EQ(scaled.status, unit.status) << where;
        EXPECT_EQ(scaled.reports, unit.reports) << where;
        const double node_scale = c.node_weights.empty() ? 1.0 : scale;
        for (const auto& [code, values] : unit.arrays) {
          ASSERT_EQ(scaled.arrays.count(code), 1u) << where << ", array " << code;
          expect_scaled(scaled.arrays.at(code), values, definition_factor(code, scale, node_scale),
                        where + ", array " + std::to_string(code));
        }
      }
    }
  }
}

}  // namespace
