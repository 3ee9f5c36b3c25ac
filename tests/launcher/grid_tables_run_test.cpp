// Grid runs on one, two and three captains that write the output tables,
// each process keeping them as files, with this process as the client: the
// tables against figures computed here from the input (modularity,
// connected communities, the size limit, the summed links between
// communities, the overlap intensities), and failures injected into the
// table calls and into the recursion on every rank.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commlib/base/engine_messages.h"
#include "commlib/base/job_wire.h"
#include "testhost/grid/socket_channel.h"
#include "testhost/grid/socket_io.h"
#include "tests/reference/community_karate_expected.h"
#include "tests/reference/grid_tables_expected.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/grid_client.h"
#include "tests/support/grid_node_rows.h"
#include "tests/support/grid_rows.h"
#include "tests/support/grid_run.h"
#include "tests/support/kept_tables.h"
#include "tests/support/kronecker_graph.h"
#include "tests/support/partition_figures.h"

// Test names and ctest's listing show the reference partitions by name.
void PrintTo(const KaratePartitionModularity& p, std::ostream* out) { *out << p.name; }
void PrintTo(const KarateQuotient& q, std::ostream* out) { *out << q.name; }

namespace {

constexpr int32_t kNoCommunity = -1;

PlainGraph karate_graph() {
  PlainGraph g;
  g.node_count = kKarateNodes;
  for (int32_t v = 0; v < kKarateNodes; ++v)
    for (int32_t w : kKarateNeighbours[v])
      if (v < w) {
        g.from.push_back(v);
        g.to.push_back(w);
      }
  return g;
}

// Karate with weights of mean 3, which the grid divides by and the tables
// give back.
PlainGraph weighted_karate_graph() {
  PlainGraph g = karate_graph();
  for (size_t j = 0; j < g.from.size(); ++j) g.weights.push_back(1.0 + (g.from[j] + g.to[j]) % 5);
  return g;
}

// 2^12 nodes before those without links are dropped.
const PlainGraph& shared_kronecker() {
  static const PlainGraph g = kronecker_graph(12, 16, 20261216);
  return g;
}

// The test-side figures first: they must agree with networkx on fixed partitions.
class PartitionFiguresTest : public ::testing::TestWithParam<KaratePartitionModularity> {};

TEST_P(PartitionFiguresTest, ModularityAgreesWithNetworkx) {
  EXPECT_NEAR(plain_modularity(karate_graph(), GetParam().labels), GetParam().modularity, 1e-14);
}

INSTANTIATE_TEST_SUITE_P(Karate, PartitionFiguresTest, ::testing::ValuesIn(kKaratePartitionModularity),
                         [](const auto& info) { return std::string(info.param.name); });

class QuotientFiguresTest : public ::testing::TestWithParam<KarateQuotient> {};

TEST_P(QuotientFiguresTest, BlockSumsAgreeWithNetworkx) {
  std::map<std::pair<int32_t, int32_t>, double> expected;
  for (const KarateBlockSum& s : GetParam().sums) expected[{s.from, s.to}] = s.weight;
  EXPECT_EQ(block_sums(karate_graph(), GetParam().labels), expected);
}

INSTANTIATE_TEST_SUITE_P(Karate, QuotientFiguresTest, ::testing::ValuesIn(kKarateQuotients),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PartitionFigures, ASplitCommunityIsNotConnected) {
  const PlainGraph path{4, {0, 1, 2}, {1, 2, 3}, {}, {}};
  EXPECT_TRUE(every_community_connected(path, {0, 0, 1, 1}));
  EXPECT_FALSE(every_community_connected(path, {0, 1, 0, 1}));
}

struct GraphCase {
  const char* name;
  const PlainGraph& (*graph)();
  int32_t size_limit;  // option 240: small enough that the recursion refines
};

// Test names and ctest's listing show the graph's name.
void PrintTo(const GraphCase& c, std::ostream* out) { *out << c.name; }

const PlainGraph& shared_karate() {
  static const PlainGraph g = karate_graph();
  return g;
}

const PlainGraph& shared_weighted_karate() {
  static const PlainGraph g = weighted_karate_graph();
  return g;
}

const GraphCase kGraphs[] = {{"Karate", shared_karate, 5}, {"Kronecker", shared_kronecker, 200}};

// What the options ask of a run.
struct Asked {
  std::vector<double> resolutions;
  bool all_tables = false;  // else tables 1, 3 and 4 only
};

class GridTablesRunTest : public GridClientTest<EngineTest> {
 protected:
  void ask(const Asked& a, int32_t size_limit) {
    options->graph_type = 1;
    options->grid_words[kGridWordFromWidth] = 8;
    options->grid_words[kGridWordToWidth] = 8;
    options->resolution_count = static_cast<int32_t>(a.resolutions.size());
    for (size_t k = 0; k < a.resolutions.size(); ++k) options->resolutions[k] = a.resolutions[k];
    options->size_limit = size_limit;
    options->grid_table_257 = 1;
    options->grid_table_259 = 1;
    options->grid_table_260 = 1;
    options->inner_link_table = a.all_tables ? 1 : 0;
    options->overlap_rows = a.all_tables ? 1 : 0;
    options->community_links = a.all_tables ? 1 : 0;
  }

  // A run whose captains read the graph's rows and keep their tables, into
  // a fresh solution; mpirun's exit code.
  int run_grid(const PlainGraph& g, int captains, std::vector<std::string> more = {}) {
    GridRowFiles files(node_rows_by_captain(g, captains));
    EXPECT_TRUE(files.ok() && kept.ok());
    const bool weighted = !g.weights.empty();
    options->grid_words[kGridWordWeights] = weighted ? 1 : 0;
    kept.clear();
    GraphComm_FreeResults(solution);
    int32_t status = -1;
    solution = initComm(options, &status);
    EXPECT_EQ(status, kStatusOk);
    std::vector<std::string> arguments = {"--rows",        files.pattern(), "--label-width", "8",
                                          "--keep-tables", kept.dir(),      "--weights",     weighted ? "1" : "0"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.insert(arguments.end(), {"--allocation-count", kept.dir() + "/allocations%d"});
    GridRun grid(captains + 1, arguments);
    EXPECT_TRUE(grid.started());
    client_code = run_client(grid);
    const int ended = grid.wait_end();
    EXPECT_NE(ended, -1) << "mpirun overstayed";
    EXPECT_EQ(grid.leftover_processes(), 0);
    return ended;
  }

  // Each level's community per node from the captains' tables 1 (kNoCommunity
  // for a node without rows); every node listed once.
  void table1_levels(const PlainGraph& g, int captains, int32_t levels, std::vector<std::vector<int32_t>>* out) {
    std::vector<std::vector<int32_t>>& labels = *out;
    labels.assign(static_cast<size_t>(levels), std::vector<int32_t>(static_cast<size_t>(g.node_count), kNoCommunity));
    for (int rank = 0; rank < captains; ++rank) {
      const KeptTable t = kept.read(1, rank);
      std::vector<std::string> columns = {"node"};
      for (int32_t k = 1; k <= levels; ++k) columns.push_back("community_" + std::to_string(k));
      ASSERT_EQ(t.columns, columns) << rank;
      for (size_t r = 0; r < t.rows.size(); ++r) {
        const int32_t v = node_of_row_label(t.rows[r][0]);
        EXPECT_TRUE(v >= 0 && v < g.node_count && labels[0][v] == kNoCommunity) << t.rows[r][0];
        if (v < 0 || v >= g.node_count) continue;
        for (int32_t k = 0; k < levels; ++k)
          labels[k][v] = static_cast<int32_t>(t.number(r, t.column("community_" + std::to_string(k + 1))));
      }
    }
    const KeptTable general = kept.read(1, captains);
    EXPECT_TRUE(general.found && general.rows.empty());
  }

  // Every node with a link has a community, and exactly those.
  static void expect_listed(const PlainGraph& g, const std::vector<int32_t>& labels) {
    std::vector<bool> linked(static_cast<size_t>(g.node_count), false);
    for (size_t j = 0; j < g.from.size(); ++j) linked[g.from[j]] = linked[g.to[j]] = true;
    for (int32_t v = 0; v < g.node_count; ++v) EXPECT_EQ(labels[v] != kNoCommunity, linked[v]) << v;
  }

  // The host allocations a rank made in the last run.
  int64_t allocations(int rank) const {
    std::ifstream in(kept.dir() + "/allocations" + std::to_string(rank));
    int64_t count = -1;
    in >> count;
    return count;
  }

  static int32_t largest_community(const std::vector<int32_t>& labels) {
    std::map<int32_t, int32_t> sizes;
    int32_t largest = 0;
    for (int32_t label : labels)
      if (label != kNoCommunity) largest = std::max(largest, ++sizes[label]);
    return largest;
  }

  void expect_within_limit_or_warned(const std::vector<int32_t>& labels) {
    if (largest_community(labels) > options->size_limit) {
      EXPECT_FALSE(handler.reports_with(kMessageEngineStillTooLarge).empty());
    }
  }

  KeptTables kept;
  int32_t client_code = -1;
};

class GridTablesLevelsTest : public GridTablesRunTest,
                             public ::testing::WithParamInterface<std::tuple<GraphCase, int>> {};

// Three levels with the size limit: table 1's partition of every level has
// the level's modularity and connected communities; table 3 counts them.
TEST_P(GridTablesLevelsTest, EveryLevelOfTable1HasItsModularityAndConnectedCommunities) {
  const GraphCase& c = std::get<0>(GetParam());
  const int captains = std::get<1>(GetParam());
  const PlainGraph& g = c.graph();
  ask({{1.0, 0.5, 2.0}, false}, c.size_limit);
  ASSERT_EQ(run_grid(g, captains), 0);
  EXPECT_EQ(client_code, 0);
  ASSERT_EQ(solution->status, 0);
  ASSERT_EQ(solution->levels, 3);
  std::vector<std::vector<int32_t>> levels;
  ASSERT_NO_FATAL_FAILURE(table1_levels(g, captains, 3, &levels));
  const KeptTable table4 = kept.read(4, captains);
  ASSERT_EQ(table4.rows.size(), 3u);
  std::map<std::pair<int32_t, int32_t>, int32_t> table3_sizes;
  const KeptTable table3 = kept.read(3, captains);
  for (size_t r = 0; r < table3.rows.size(); ++r)
    table3_sizes[{static_cast<int32_t>(table3.number(r, table3.column("level"))),
                  static_cast<int32_t>(table3.number(r, table3.column("community")))}] =
        static_cast<int32_t>(table3.number(r, table3.column("nodes")));
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE("level " + std::to_string(k + 1));
    expect_listed(g, levels[k]);
    EXPECT_NEAR(plain_modularity(g, levels[k]), solution->modularity[k], 1e-12);
    EXPECT_DOUBLE_EQ(table4.number(k, table4.column("modularity")), solution->modularity[k]);
    EXPECT_TRUE(every_community_connected(g, levels[k]));
    std::map<std::pair<int32_t, int32_t>, int32_t> counted;
    for (int32_t label : levels[k])
      if (label != kNoCommunity) ++counted[{k + 1, label}];
    for (const auto& [key, size] : counted) EXPECT_EQ(table3_sizes[key], size) << key.second;
    EXPECT_EQ(static_cast<int32_t>(counted.size()), solution->communities[k]);
  }
  expect_within_limit_or_warned(levels[2]);
}

INSTANTIATE_TEST_SUITE_P(Captains, GridTablesLevelsTest,
                         ::testing::Combine(::testing::ValuesIn(kGraphs), ::testing::Values(1, 2, 3)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "On" +
                                  std::to_string(std::get<1>(info.param)) + "Captains";
                         });

class GridTablesOneLevelTest : public GridTablesRunTest,
                               public ::testing::WithParamInterface<std::tuple<GraphCase, int>> {};

// One level with every table: the captains' tables 6 together are the
// quotient graph's block sums in both directions, each pair at one captain;
// each node's overlap intensities sum to 1; table 2 holds the links inside
// communities.
TEST_P(GridTablesOneLevelTest, TheTablesOfLinksAndOverlapsAgreeWithTheInput) {
  const GraphCase& c = std::get<0>(GetParam());
  const int captains = std::get<1>(GetParam());
  const PlainGraph& g = c.graph();
  ask({{1.0}, true}, c.size_limit);
  ASSERT_EQ(run_grid(g, captains), 0);
  EXPECT_EQ(client_code, 0);
  ASSERT_EQ(solution->status, 0);
  std::vector<std::vector<int32_t>> levels;
  ASSERT_NO_FATAL_FAILURE(table1_levels(g, captains, 1, &levels));
  const std::vector<int32_t>& labels = levels[0];
  expect_listed(g, labels);
  EXPECT_NEAR(plain_modularity(g, labels), solution->modularity[0], 1e-12);
  EXPECT_TRUE(every_community_connected(g, labels));
  expect_within_limit_or_warned(labels);

  std::map<std::pair<int32_t, int32_t>, double> expected;
  for (const auto& [pair, weight] : block_sums(g, labels)) {
    expected[pair] = weight;
    expected[{pair.second, pair.first}] = weight;
  }
  std::map<std::pair<int32_t, int32_t>, double> listed;
  std::map<int32_t, double> intensity;
  int64_t inside_rows = 0;
  for (int rank = 0; rank <= captains; ++rank) {
    const KeptTable links = kept.read(6, rank);
    ASSERT_TRUE(links.found) << rank;
    EXPECT_TRUE(rank < captains || links.rows.empty());
    for (size_t r = 0; r < links.rows.size(); ++r) {
      const std::pair<int32_t, int32_t> pair{static_cast<int32_t>(links.number(r, 0)),
                                             static_cast<int32_t>(links.number(r, 1))};
      EXPECT_TRUE(listed.emplace(pair, links.number(r, 2)).second)
          << "pair " << pair.first << "," << pair.second << " listed twice, again at rank " << rank;
    }
    const KeptTable overlaps = kept.read(5, rank);
    ASSERT_TRUE(overlaps.found) << rank;
    for (size_t r = 0; r < overlaps.rows.size(); ++r)
      intensity[node_of_row_label(overlaps.rows[r][0])] += overlaps.number(r, overlaps.column("intensity"));
    const KeptTable inside = kept.read(2, rank);
    ASSERT_TRUE(inside.found) << rank;
    for (size_t r = 0; r < inside.rows.size(); ++r) {
      const int32_t from = node_of_row_label(inside.rows[r][inside.column("from")]);
      const int32_t to = node_of_row_label(inside.rows[r][inside.column("to")]);
      ASSERT_TRUE(from >= 0 && to >= 0) << r;
      EXPECT_EQ(labels[from], labels[to]);
      EXPECT_EQ(static_cast<int32_t>(inside.number(r, inside.column("cluster"))), labels[from]);
    }
    inside_rows += static_cast<int64_t>(inside.rows.size());
  }
  // In the host's weight unit: the grid's division by the weights' unit is undone.
  ASSERT_EQ(listed.size(), expected.size());
  for (const auto& [pair, weight] : expected) {
    ASSERT_EQ(listed.count(pair), 1u) << "pair " << pair.first << "," << pair.second;
    EXPECT_NEAR(listed.at(pair), weight, 1e-12 * weight) << "pair " << pair.first << "," << pair.second;
  }
  int64_t inside_links = 0;
  for (size_t j = 0; j < g.from.size(); ++j) inside_links += labels[g.from[j]] == labels[g.to[j]] ? 2 : 0;
  EXPECT_EQ(inside_rows, inside_links);
  for (int32_t v = 0; v < g.node_count; ++v) {
    if (labels[v] == kNoCommunity) continue;
    EXPECT_NEAR(intensity[v], 1.0, 1e-12) << v;
  }
}

const GraphCase kOneLevelGraphs[] = {kGraphs[0], kGraphs[1], {"WeightedKarate", shared_weighted_karate, 5}};

INSTANTIATE_TEST_SUITE_P(Captains, GridTablesOneLevelTest,
                         ::testing::Combine(::testing::ValuesIn(kOneLevelGraphs), ::testing::Values(1, 2, 3)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "On" +
                                  std::to_string(std::get<1>(info.param)) + "Captains";
                         });

// Failures on every rank of a grid of two captains (karate, one level, every
// table, the size limit): mpirun ends with the abort, the client returns in
// time with status -2 (and an error when the link closed first), and no
// process is left.
constexpr int kSweepCaptains = 2;
constexpr int32_t kSweepLimit = 5;
// The general's store of a first level, its last allocations in a run
// without tables: the nine level arrays and the sizes.
constexpr int64_t kStoreAllocations = 10;
// The table calls of captain 0 in a run with tables 1, 3 and 4.
constexpr int kCaptainTableCalls = 10;

class GridFailureRunTest : public GridTablesRunTest, public ::testing::WithParamInterface<int> {
 protected:
  // False when the run went through.
  bool failed_as_it_should(const std::string& what) {
    SCOPED_TRACE(what);
    const int ended = run_grid(shared_karate(), kSweepCaptains, failure);
    if (ended == 0) {
      EXPECT_EQ(client_code, 0);
      EXPECT_EQ(solution->status, 0);
      return false;
    }
    EXPECT_EQ(ended, kAbortExit);
    EXPECT_EQ(solution->status, -2) << "client code " << client_code;
    return true;
  }
  std::vector<std::string> failure;
};

// Each rank's table calls from the first until a run goes through, every
// third one: the ranks start one apart, so together they fail every call
// number, and each output step (three calls or more) fails on every rank.
TEST_P(GridFailureRunTest, AFailedTableCallOnAnyRankEndsTheRunAndTheClientHearsIt) {
  const int rank = GetParam();
  ask({{1.0}, true}, kSweepLimit);
  int failures = 0;
  for (int k = 1 + rank;; k += 3) {
    failure = {"--fail-table", std::to_string(rank) + ":" + std::to_string(k)};
    if (!failed_as_it_should("table call " + std::to_string(k))) break;
    ++failures;
    ASSERT_LT(k, 80) << "the table calls do not end";
  }
  EXPECT_GT(failures, 0);
}

// Allocations spread over the recursion: a run with the size limit makes the
// allocations of the recursion (and of the link exchange that feeds it, the
// join, the split and the modularity after it) on top of those of a run
// without it, which end with the level's store and the clean-up.
TEST_P(GridFailureRunTest, AFailedAllocationInTheRecursionOnAnyRankEndsTheRun) {
  const int rank = GetParam();
  ask({{1.0}, false}, 0);
  options->grid_table_257 = options->grid_table_259 = options->grid_table_260 = 0;
  ASSERT_EQ(run_grid(shared_karate(), kSweepCaptains), 0);
  const int64_t without = allocations(rank);
  options->size_limit = kSweepLimit;
  ASSERT_EQ(run_grid(shared_karate(), kSweepCaptains), 0);
  const int64_t with = allocations(rank);
  ASSERT_GT(without, 0);
  ASSERT_GT(with, without);
  constexpr int64_t kPoints = 4;
  for (int64_t j = 0; j < kPoints; ++j) {
    const int64_t k = without + (with - without) * j / kPoints;
    failure = {"--fail-allocation", std::to_string(rank) + ":" + std::to_string(k)};
    EXPECT_TRUE(failed_as_it_should("allocation " + std::to_string(k) + " of " + std::to_string(with)));
  }
}

// The general failing one of its last allocations (the level's store is
// among them): the client reads the failed run whole, to its end marker.
TEST_F(GridTablesRunTest, TheGeneralFailingAnAllocationOfTheLevelStoreLeavesTheClientMinusTwo) {
  ask({{1.0}, false}, 0);
  options->grid_table_257 = options->grid_table_259 = options->grid_table_260 = 0;
  ASSERT_EQ(run_grid(karate(), kSweepCaptains), 0);
  const int64_t total = allocations(kSweepCaptains);
  ASSERT_GT(total, kStoreAllocations);
  for (int64_t k : {total - kStoreAllocations + 1, total}) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(total));
    const std::string failure = std::to_string(kSweepCaptains) + ":" + std::to_string(k);
    EXPECT_EQ(run_grid(karate(), kSweepCaptains, {"--fail-allocation", failure}), kAbortExit);
    EXPECT_EQ(client_code, 0);
    EXPECT_EQ(solution->status, -2);
  }
}

// A captain failing its first or its last table call, after the last level:
// every level reached the client, but the run did not end, so it did not succeed.
TEST_F(GridTablesRunTest, ACaptainFailingATableCallAfterTheLastLevelLeavesTheClientMinusTwo) {
  ask({{1.0}, false}, 0);
  for (int k : {1, kCaptainTableCalls}) {
    SCOPED_TRACE("table call " + std::to_string(k));
    EXPECT_EQ(run_grid(karate(), kSweepCaptains, {"--fail-table", "0:" + std::to_string(k)}), kAbortExit);
    EXPECT_EQ(solution->levels, 1);
    EXPECT_EQ(solution->status, -2) << "client code " << client_code;
  }
}

INSTANTIATE_TEST_SUITE_P(Ranks, GridFailureRunTest, ::testing::Range(0, kSweepCaptains + 1),
                         [](const auto& info) { return "Rank" + std::to_string(info.param); });

}  // namespace
