// Grid runs against the single machine: the same links read as rows by one,
// two and three captains give the single machine's levels and partitions,
// with the merge of small communities or without; any captain count gives
// the same levels and a run repeats exactly; a captain that fails an
// allocation or a row read ends the job, and the client returns in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "commlib/base/job_wire.h"
#include "commlib/input/grid_input_messages.h"
#include "testhost/grid/socket_channel.h"
#include "testhost/grid/socket_io.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_levels.h"
#include "tests/support/grid_client.h"
#include "tests/support/grid_node_rows.h"
#include "tests/support/grid_rows.h"
#include "tests/support/grid_run.h"
#include "tests/support/kept_tables.h"
#include "tests/support/kronecker_graph.h"
#include "tests/support/sample_data.h"
#include "tests/support/weight_scales.h"

namespace {

constexpr int32_t kLabelWidth = 8;
// The client's wait for the general's next word.
const std::vector<double> kResolutions = {1.0, 0.5, 2.0};

// What the client holds of one level: the sizes in ascending order (the
// community numbers of a grid are its own) and the modularity.
struct Level {
  std::vector<int32_t> sizes;
  double modularity;
};

std::vector<Level> levels_of(const CommSolution& solution) {
  std::vector<Level> levels;
  for (int32_t k = 0; k < solution.levels; ++k) {
    const int32_t* sizes = solution.community_sizes[k];
    Level level{std::vector<int32_t>(sizes, sizes + solution.communities[k]), solution.modularity[k]};
    std::sort(level.sizes.begin(), level.sizes.end());
    levels.push_back(level);
  }
  return levels;
}

struct Graph {
  const char* name;
  testhost::EdgeList (*links)();
};

testhost::EdgeList karate() {
  testhost::EdgeList edges;
  std::string error;
  EXPECT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &edges, &error)) << error;
  return edges;
}
testhost::EdgeList kronecker() { return kronecker_graph(12, 8, 20261216); }

void PrintTo(const Graph& graph, std::ostream* out) { *out << graph.name; }

const Graph kKarate{"Karate", karate};
const Graph kKronecker{"Kronecker", kronecker};

class GridEqualRunTest : public GridClientTest<EngineRunTest> {
 protected:
  void use_resolutions(const std::vector<double>& resolutions) {
    options->resolution_count = static_cast<int32_t>(resolutions.size());
    std::copy(resolutions.begin(), resolutions.end(), options->resolutions);
  }

  // The single machine's levels on the undirected links, in this process.
  std::vector<Level> one_machine_levels(const testhost::EdgeList& edges) {
    EXPECT_EQ(run_engine(table_of(edges, 0)), 0);
    EXPECT_EQ(solution->status, 0);
    return levels_of(*solution);
  }

  // How a grid job ended for the client and for mpirun.
  struct JobEnd {
    int32_t client_code;
    double client_seconds;
    int mpirun_code;  // -1: it overstayed and was killed
    int leftover_processes;
  };

  // A grid job of the links as rows, read rows_per_read at a time (0: each
  // captain's rows in one read), with this process as the client.
  JobEnd run_job(const testhost::EdgeList& edges, int32_t captains, size_t rows_per_read,
                 const std::vector<std::string>& extra = {}) {
    const std::vector<std::vector<std::string>> rows = node_rows_by_captain(edges, captains);
    if (rows_per_read == 0)
      for (const auto& own : rows) rows_per_read = std::max(rows_per_read, own.size());
    GridRowFiles files(rows);
    EXPECT_TRUE(files.ok());
    const bool weighted = !edges.weights.empty();
    set_row_options(weighted);
    std::vector<std::string> arguments = {"--rows",          files.pattern(),
                                          "--label-width",   std::to_string(kLabelWidth),
                                          "--rows-per-read", std::to_string(std::max<size_t>(rows_per_read, 1)),
                                          "--weights",       weighted ? "1" : "0"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    GridRun grid(captains + 1, arguments);
    EXPECT_TRUE(grid.started());
    JobEnd end{};
    const int fd = grid.accept_general();
    // Timed from the general's call: the processes' start is the machine's business.
    const auto start = std::chrono::steady_clock::now();
    end.client_code = fd >= 0 ? run_client(fd) : testhost::kLinkClosed;
    end.client_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    end.mpirun_code = grid.wait_end();
    end.leftover_processes = grid.leftover_processes();
    return end;
  }

  // A job that must go through: the client's code.
  int32_t run_grid(const testhost::EdgeList& edges, int32_t captains) {
    const JobEnd end = run_job(edges, captains, 0);
    EXPECT_EQ(end.mpirun_code, 0);
    EXPECT_EQ(end.leftover_processes, 0);
    return end.client_code;
  }

  void set_row_options(bool weighted) {
    options->graph_type = 1;
    options->grid_words[kGridWordFromWidth] = kLabelWidth;
    options->grid_words[kGridWordToWidth] = kLabelWidth;
    options->grid_words[kGridWordWeights] = weighted ? 1 : 0;
  }
};

class GridEqualsOneMachineTest : public GridEqualRunTest,
                                 public ::testing::WithParamInterface<std::tuple<Graph, int32_t>> {};

// Without the merge of small communities too, every level of the grid is
// the single machine's: the grid numbers the nodes in the order of their
// first rows, a captain keeps its rows' order as its links' order, and every
// node's generator starts where the single machine's does.
TEST_P(GridEqualsOneMachineTest, EveryLevelHasTheSingleMachinesSizesAndModularity) {
  const Graph& graph = std::get<0>(GetParam());
  const int32_t captains = std::get<1>(GetParam());
  const testhost::EdgeList edges = graph.links();
  use_resolutions(kResolutions);
  options->small_community_size = 0;
  const std::vector<Level> expected = one_machine_levels(edges);
  ASSERT_EQ(expected.size(), kResolutions.size());

  ASSERT_EQ(run_grid(edges, captains), 0);
  ASSERT_EQ(solution->status, 0);
  EXPECT_EQ(solution->nodes, edges.node_count);
  const std::vector<Level> levels = levels_of(*solution);
  ASSERT_EQ(levels.size(), expected.size());
  for (size_t k = 0; k < levels.size(); ++k) {
    EXPECT_EQ(levels[k].sizes, expected[k].sizes) << "level " << k;
    EXPECT_NEAR(levels[k].modularity, expected[k].modularity, 1e-12) << "level " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Graphs, GridEqualsOneMachineTest,
                         ::testing::Combine(::testing::Values(kKarate, kKronecker), ::testing::Values(1, 2, 3)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "On" +
                                  std::to_string(std::get<1>(info.param)) + "Captains";
                         });

// Tables whose every level the grid must give as one machine does, with the
// engine's defaults, the merge of small communities included.
testhost::EdgeList karate_with_weights() { return karate_weighted(); }
// Weights of mean 0.296, no power of two, that no division leaves exact.
testhost::EdgeList karate_in_tenths() { return scaled_weights(karate_weighted(), 0.1); }
testhost::EdgeList weighted_planted_partition() {
  testhost::EdgeList edges = small_planted_partition();
  for (size_t j = 0; j < edges.from.size(); ++j) edges.weights.push_back(1.0 + static_cast<double>(j * 7 % 5));
  return edges;
}

const Graph kMergeTables[] = {{"Karate", karate},
                              {"KarateWithWeights", karate_with_weights},
                              {"KarateInTenths", karate_in_tenths},
                              {"WeightedPlantedPartition", weighted_planted_partition}};

// The partition a level's labels make, its communities numbered in the
// order of their first node, whatever numbers the labels gave them.
std::vector<int32_t> partition_of(const std::vector<int32_t>& labels) {
  std::map<int32_t, int32_t> numbers;
  std::vector<int32_t> partition;
  partition.reserve(labels.size());
  for (const int32_t label : labels) partition.push_back(numbers.emplace(label, numbers.size()).first->second);
  return partition;
}

class GridMergeEqualsOneMachineTest : public GridEqualRunTest,
                                      public ::testing::WithParamInterface<std::tuple<Graph, int32_t>> {
 protected:
  // Each level's community per node from the captains' tables 1.
  std::vector<std::vector<int32_t>> table1_labels(int32_t nodes, int32_t captains, int32_t levels) {
    std::vector<std::vector<int32_t>> labels(static_cast<size_t>(levels), std::vector<int32_t>(nodes, -1));
    for (int32_t rank = 0; rank < captains; ++rank) {
      const KeptTable t = kept.read(1, rank);
      EXPECT_TRUE(t.found) << "captain " << rank;
      for (const auto& row : t.rows) {
        const int32_t v = node_of_row_label(row.at(0));
        EXPECT_TRUE(v >= 0 && v < nodes) << row.at(0);
        if (v < 0 || v >= nodes) continue;
        for (int32_t k = 0; k < levels; ++k)
          labels[k][v] = static_cast<int32_t>(std::strtod(row.at(k + 1).c_str(), nullptr));
      }
    }
    return labels;
  }

  KeptTables kept;
};

// The merge visits the communities in the order of their numbers, so the
// grid numbers the parts of its communities as one machine does: each
// part's number follows from where its links join it, link by link in the
// order one machine walks them.
TEST_P(GridMergeEqualsOneMachineTest, EveryLevelHasTheSingleMachinesPartitionAndModularity) {
  const Graph& graph = std::get<0>(GetParam());
  const int32_t captains = std::get<1>(GetParam());
  const testhost::EdgeList edges = graph.links();
  use_resolutions(kResolutions);
  ASSERT_EQ(options->small_community_size, 2);
  const std::vector<Level> expected = one_machine_levels(edges);
  ASSERT_EQ(expected.size(), kResolutions.size());
  std::vector<std::vector<int32_t>> expected_labels;
  for (int32_t k = 0; k < solution->levels; ++k) expected_labels.push_back(level_labels(*solution, k));

  ASSERT_TRUE(kept.ok());
  options->grid_table_257 = 1;
  const JobEnd end = run_job(edges, captains, 0, {"--keep-tables", kept.dir()});
  EXPECT_EQ(end.mpirun_code, 0);
  ASSERT_EQ(end.client_code, 0);
  ASSERT_EQ(solution->status, 0);
  const std::vector<Level> levels = levels_of(*solution);
  ASSERT_EQ(levels.size(), expected.size());
  const auto labels = table1_labels(edges.node_count, captains, static_cast<int32_t>(levels.size()));
  for (size_t k = 0; k < levels.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "resolution " << kResolutions[k]);
    EXPECT_EQ(partition_of(labels[k]), partition_of(expected_labels[k]));
    EXPECT_EQ(levels[k].sizes, expected[k].sizes);
    EXPECT_NEAR(levels[k].modularity, expected[k].modularity, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, GridMergeEqualsOneMachineTest,
                         ::testing::Combine(::testing::ValuesIn(kMergeTables), ::testing::Values(1, 3)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "On" +
                                  std::to_string(std::get<1>(info.param)) + "Captains";
                         });

// The grid divides every weight by the weights' unit, and the resolution
// alike, so a resolution means the host's own weight unit, as on one
// machine. Karate with every link weighing one value across the
// accepted range, at resolution 0.1 times it, gives on two captains the
// levels of unit weights at 0.1 (at 1e-11 and 1e-12 it once gave 2
// communities for 5); Les Miserables, of mean weight 3.23, at 0.1 gives
// the single machine's levels (it once gave those at 0.32).
TEST_F(GridEqualRunTest, ResolutionsAndWeightsAreReadInTheHostsUnit) {
  struct ScaledRun {
    const char* name;
    testhost::EdgeList edges;
    std::vector<double> factors;  // every weight and the resolution multiplied by each
  };
  constexpr double kResolution = 0.1;
  const ScaledRun cases[] = {
      {"karate", karate(), std::vector<double>(kCommonWeights.begin(), kCommonWeights.end())},
      {"les miserables", les_miserables(), {1.0}},
  };
  options->small_community_size = 0;
  for (const ScaledRun& c : cases) {
    use_resolutions({kResolution});
    const std::vector<Level> expected = one_machine_levels(c.edges);
    ASSERT_EQ(expected.size(), 1u) << c.name;
    for (const double factor : c.factors) {
      SCOPED_TRACE(testing::Message() << c.name << ", every weight and the resolution x " << factor);
      use_resolutions({kResolution * factor});
      ASSERT_EQ(run_grid(scaled_weights(c.edges, factor), 2), 0);
      ASSERT_EQ(solution->status, 0);
      const std::vector<Level> levels = levels_of(*solution);
      ASSERT_EQ(levels.size(), 1u);
      EXPECT_EQ(levels[0].sizes, expected[0].sizes);
      EXPECT_NEAR(levels[0].modularity, expected[0].modularity, 1e-12);
    }
  }
}

// How the captains read: rows per read and worker threads.
struct Reading {
  const char* name;
  Graph graph;
  int32_t captains;
  size_t rows_per_read;
  int32_t threads;
};

void PrintTo(const Reading& reading, std::ostream* out) { *out << reading.name; }

// A captain's batches are dealt to its workers, so their stores hold the
// rows in another order for every batch size and thread count: the nodes
// and links are still numbered in the captain's row order, and every level
// stays the single machine's.
const Reading kReadings[] = {
    {"KarateOneRowPerReadOnOneThread", kKarate, 2, 1, 1},
    {"KarateSevenRowsPerReadOnTwoThreads", kKarate, 2, 7, 2},
    {"KarateTenRowsPerReadOnThreeThreads", kKarate, 2, 10, 3},
    {"KroneckerSevenRowsPerReadOnThreeThreadsAndThreeCaptains", kKronecker, 3, 7, 3},
};

class GridReadingOrderTest : public GridEqualRunTest, public ::testing::WithParamInterface<Reading> {};

TEST_P(GridReadingOrderTest, AnyBatchSizeAndThreadCountGivesTheSingleMachinesLevels) {
  const Reading& reading = GetParam();
  const testhost::EdgeList edges = reading.graph.links();
  use_resolutions(kResolutions);
  options->small_community_size = 0;
  const std::vector<Level> expected = one_machine_levels(edges);
  options->engine_threads = reading.threads;
  const JobEnd end = run_job(edges, reading.captains, reading.rows_per_read);
  EXPECT_EQ(end.mpirun_code, 0);
  ASSERT_EQ(end.client_code, 0);
  ASSERT_EQ(solution->status, 0);
  const std::vector<Level> levels = levels_of(*solution);
  ASSERT_EQ(levels.size(), expected.size());
  for (size_t k = 0; k < levels.size(); ++k) {
    EXPECT_EQ(levels[k].sizes, expected[k].sizes) << "level " << k;
    EXPECT_NEAR(levels[k].modularity, expected[k].modularity, 1e-12) << "level " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Readings, GridReadingOrderTest, ::testing::ValuesIn(kReadings),
                         [](const auto& info) { return std::string(info.param.name); });

// Shuffled rows are dealt to the workers one at a time after the sort:
// with the merge of small communities too, one row per read on one thread
// and ten rows per read on three threads give the same levels.
TEST_F(GridEqualRunTest, ShuffledRowsGiveTheSameLevelsForAnyBatchSizeAndThreadCount) {
  const testhost::EdgeList edges = karate();
  use_resolutions(kResolutions);
  options->grid_shuffle = 1;
  std::vector<Level> first;
  for (const auto& [rows_per_read, threads] : {std::pair<size_t, int32_t>{1, 1}, {10, 3}}) {
    const std::string what = std::to_string(rows_per_read) + " rows per read, " + std::to_string(threads) + " threads";
    options->engine_threads = threads;
    const JobEnd end = run_job(edges, 2, rows_per_read);
    EXPECT_EQ(end.mpirun_code, 0) << what;
    ASSERT_EQ(end.client_code, 0) << what;
    ASSERT_EQ(solution->status, 0) << what;
    const std::vector<Level> levels = levels_of(*solution);
    if (first.empty()) {
      first = levels;
      continue;
    }
    ASSERT_EQ(levels.size(), first.size()) << what;
    for (size_t k = 0; k < levels.size(); ++k) {
      EXPECT_EQ(levels[k].sizes, first[k].sizes) << what << ", level " << k;
      EXPECT_NEAR(levels[k].modularity, first[k].modularity, 1e-12) << what << ", level " << k;
    }
  }
}

class GridDefaultsRunTest : public GridEqualRunTest, public ::testing::WithParamInterface<Graph> {};

// With the merge of small communities every grid run completes and covers
// every node; one, two and three captains give the same levels (the general
// merges the same community graph however the pairs reached it), and a
// repeated run gives them bit for bit.
TEST_P(GridDefaultsRunTest, RunsCompleteCoverEveryNodeAndAgreeOnAnyCaptainCount) {
  const testhost::EdgeList edges = GetParam().links();
  use_resolutions(kResolutions);
  std::vector<Level> first;
  std::vector<Level> previous;
  int32_t previous_captains = 0;
  for (const int32_t captains : {1, 2, 3, 3}) {
    const std::string what = std::to_string(captains) + " captains";
    ASSERT_EQ(run_grid(edges, captains), 0) << what;
    ASSERT_EQ(solution->status, 0) << what;
    const std::vector<Level> levels = levels_of(*solution);
    ASSERT_EQ(levels.size(), kResolutions.size()) << what;
    for (size_t k = 0; k < levels.size(); ++k) {
      int64_t covered = 0;
      for (int32_t size : levels[k].sizes) {
        EXPECT_GT(size, 0) << what << ", level " << k;
        covered += size;
      }
      EXPECT_EQ(covered, edges.node_count) << what << ", level " << k;
      if (first.empty()) continue;
      EXPECT_EQ(levels[k].sizes, first[k].sizes) << what << ", level " << k;
      EXPECT_NEAR(levels[k].modularity, first[k].modularity, 1e-12) << what << ", level " << k;
      // A repeat sums in the same order.
      if (captains == previous_captains) {
        EXPECT_EQ(levels[k].modularity, previous[k].modularity) << what << ", level " << k;
      }
    }
    if (first.empty()) first = levels;
    previous = levels;
    previous_captains = captains;
  }
}

INSTANTIATE_TEST_SUITE_P(Graphs, GridDefaultsRunTest, ::testing::Values(kKarate, kKronecker),
                         [](const auto& info) { return std::string(info.param.name); });

// Faults on a process of a grid of three captains, with karate's rows.
class GridFaultTest : public GridEqualRunTest {
 public:
  static constexpr int32_t kCaptains = 3;

 protected:
  static constexpr int32_t kFailingCaptain = 1;
  // Below the client's own wait: a client that returns only through it was left waiting.
  static constexpr double kClientSeconds = 0.75 * kClientWaitMs / 1000;

  // A job with the fault; true when it went through (with levels), false when it
  // failed as a failing job must: ended by the abort with the client told
  // (a code or status -2), or refused cleanly with status -2. Either way the
  // client returned in time and no process is left.
  bool went_through(const testhost::EdgeList& edges, size_t rows_per_read, const std::vector<std::string>& fault,
                    const std::string& what) {
    solution->status = 0;
    const int64_t misuses = testhost::misuse_count();
    const JobEnd end = run_job(edges, kCaptains, rows_per_read, fault);
    EXPECT_EQ(testhost::misuse_count(), misuses) << what << ": " << testhost::last_misuse();
    EXPECT_NE(end.mpirun_code, -1) << what << ": mpirun overstayed";
    EXPECT_LT(end.client_seconds, kClientSeconds) << what;
    EXPECT_EQ(end.leftover_processes, 0) << what;
    if (end.mpirun_code == 0 && end.client_code == 0 && solution->status == 0) return true;
    const bool aborted = end.mpirun_code == kAbortExit && (end.client_code != 0 || solution->status == -2);
    const bool refused = end.mpirun_code == kRefusedExit && end.client_code == 0 && solution->status == -2;
    EXPECT_TRUE(aborted || refused) << what << ": mpirun " << end.mpirun_code << ", client " << end.client_code
                                    << ", status " << solution->status;
    return false;
  }

  size_t rows_of_failing_captain(const testhost::EdgeList& edges) const {
    return node_rows_by_captain(edges, kCaptains)[kFailingCaptain].size();
  }
};

struct FailingRank {
  const char* name;
  int32_t rank;
};

class GridFailingAllocationTest : public GridFaultTest, public ::testing::WithParamInterface<FailingRank> {};

// A process fails its k-th allocation: captain 1, which holds nodes, and the
// general, which alone talks to the client. A full sweep takes a grid job
// per allocation, too slow under the sanitizers: k goes in strides through
// the input, the level loop and the end until two strides go through, and
// the last allocation is then found by halving the gap, so the run's very
// end is met too. A job that goes through (an allocation the run can do
// without) gives the single machine's levels.
TEST_P(GridFailingAllocationTest, AnyAllocationFailingEndsTheJobAndTheClientReturns) {
  constexpr int64_t kStride = 32;
  const int32_t rank = GetParam().rank;
  const testhost::EdgeList edges = karate();
  use_resolutions(kResolutions);
  options->small_community_size = 0;
  const std::vector<Level> single = one_machine_levels(edges);
  const auto passes = [&](int64_t k) {
    const std::string what = "allocation " + std::to_string(k);
    if (!went_through(edges, 0, {"--fail-allocation", std::to_string(rank) + ":" + std::to_string(k)}, what))
      return false;
    const std::vector<Level> levels = levels_of(*solution);
    EXPECT_EQ(levels.size(), single.size()) << what;
    for (size_t j = 0; j < std::min(levels.size(), single.size()); ++j) {
      EXPECT_EQ(levels[j].sizes, single[j].sizes) << what << ", level " << j;
      EXPECT_NEAR(levels[j].modularity, single[j].modularity, 1e-12) << what << ", level " << j;
    }
    return true;
  };
  int64_t failing = 0;
  int64_t passing = 0;
  for (int64_t k = 1, passed_in_a_row = 0; passed_in_a_row < 2; k += kStride) {
    ASSERT_LT(k, 5000) << "no job went through";
    if (!passes(k)) {
      failing = k;
      passed_in_a_row = 0;
    } else if (passed_in_a_row++ == 0) {
      passing = k;
    }
    if (HasFailure()) return;
  }
  ASSERT_GT(failing, 0) << "no allocation failed";
  while (passing - failing > 1) {
    const int64_t k = (failing + passing) / 2;
    (passes(k) ? passing : failing) = k;
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Ranks, GridFailingAllocationTest,
                         ::testing::Values(FailingRank{"Captain1", 1},
                                           FailingRank{"General", GridFaultTest::kCaptains}),
                         [](const auto& info) { return std::string(info.param.name); });

// Captain 1 fails its k-th row read: the first, one in the middle, the last
// with rows and the read that finds no more. Every process agrees on the
// failure; the general reports it once and the job ends.
TEST_F(GridFaultTest, ARowReadFailingOnACaptainEndsTheJobAndTheClientHearsItOnce) {
  constexpr size_t kRowsPerRead = 8;
  const testhost::EdgeList edges = karate();
  const int64_t batches = static_cast<int64_t>((rows_of_failing_captain(edges) + kRowsPerRead - 1) / kRowsPerRead);
  ASSERT_GE(batches, 3);
  for (const int64_t k : {int64_t{1}, (batches + 1) / 2, batches, batches + 1}) {
    const std::string what = "read " + std::to_string(k) + " of " + std::to_string(batches + 1);
    const size_t reports = handler.reports_with(kMessageGridReadFailed).size();
    EXPECT_FALSE(went_through(edges, kRowsPerRead,
                              {"--fail-read", std::to_string(kFailingCaptain) + ":" + std::to_string(k)}, what));
    EXPECT_EQ(handler.reports_with(kMessageGridReadFailed).size(), reports + 1) << what;
  }
}

}  // namespace
