// Community algorithm 12 end to end, through the engine library's run entry
// as the first library calls it.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/support/kronecker_links.h"
#include "commlib/base/union_find.h"
#include "commlib/driver/level_loop.h"
#include "host/status.h"
#include "testhost/interrupt_switch.h"
#include "tests/reference/engine_levels_expected.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_levels.h"

namespace {

const std::vector<double> kResolutions = {1.0, 0.5, 2.0};

// A Kronecker graph of 2^12 nodes, degree 16, as the benchmarks make them.
testhost::EdgeList kronecker_graph() {
  const RandomLinks links = make_kronecker_links(12, 16, false, 20261216, 0);
  testhost::EdgeList edges;
  edges.node_count = 1 << 12;
  edges.from = links.from;
  edges.to = links.to;
  return edges;
}

// Every community has one connected part: the links inside communities join
// as many sets as there are communities.
bool each_community_in_one_part(const testhost::EdgeList& edges, const std::vector<int32_t>& labels,
                               int32_t communities) {
  std::vector<int32_t> parent(labels.size() + 1, 0);
  const UnionFind sets(parent.data());
  for (size_t j = 0; j < edges.from.size(); ++j)
    if (labels[edges.from[j]] == labels[edges.to[j]]) sets.unite(edges.from[j] + 1, edges.to[j] + 1);
  std::vector<int32_t> numbers(labels.size() + 1);
  return sets.number(numbers.data(), static_cast<int32_t>(labels.size()), [](int32_t) { return false; }) ==
         communities;
}

class AlgorithmTwelveTest : public EngineRunTest {
 protected:
  void use_resolutions(const std::vector<double>& resolutions) {
    options->resolution_count = static_cast<int32_t>(resolutions.size());
    std::copy(resolutions.begin(), resolutions.end(), options->resolutions);
  }
  std::vector<int32_t> labels_of(int32_t level) const { return level_labels(*solution, level); }

  // Appends the graph and its levels to the file the reference script reads.
  void dump_levels(const char* name, const testhost::EdgeList& edges) const {
    const char* path = std::getenv("QV_ENGINE_LEVELS_DUMP");
    if (path == nullptr) return;
    std::ofstream out(path, std::ios::app);
    out << "graph " << name << " " << edges.node_count << "\n";
    for (size_t j = 0; j < edges.from.size(); ++j)
      out << "link " << edges.from[j] << " " << edges.to[j] << " " << (edges.weights.empty() ? 1.0 : edges.weights[j])
          << "\n";
    for (int32_t k = 0; k < solution->levels; ++k) {
      out << "level";
      for (int32_t label : labels_of(k)) out << " " << label;
      out << "\n";
    }
  }
};

// Three resolutions on karate and a Kronecker graph: every level's
// modularity is networkx's of that level's partition, every community is
// connected, the sizes count the labels, and 1, 2, 4 and 8 threads give the
// same labels. Each level starts again from singletons with the same
// generators: a run of that one resolution gives the same partition.
TEST_F(AlgorithmTwelveTest, LevelsAgreeWithNetworkxForEveryThreadCount) {
  struct Graph {
    const char* name;
    testhost::EdgeList edges;
    const std::vector<ExpectedLevel>& expected;
  };
  const Graph graphs[] = {{"karate", karate_weighted(), kKarateLevels},
                          {"kronecker", kronecker_graph(), kKroneckerLevels}};
  for (const Graph& g : graphs) {
    GraphLinkTable* table = table_of(g.edges);
    std::vector<std::vector<int32_t>> first;
    for (int32_t threads : {1, 2, 4, 8}) {
      options->engine_threads = threads;
      use_resolutions(kResolutions);
      ASSERT_EQ(run_engine(table), 0) << g.name;
      ASSERT_EQ(solution->status, 0);
      ASSERT_EQ(solution->levels, 3);
      if (threads == 1) dump_levels(g.name, g.edges);
      for (int32_t k = 0; k < 3; ++k) {
        const std::vector<int32_t> labels = labels_of(k);
        if (threads > 1) {
          EXPECT_EQ(labels, first[k]) << g.name << " level " << k << ", " << threads << " threads";
          continue;
        }
        first.push_back(labels);
        const std::string where = std::string(g.name) + " level " + std::to_string(k);
        EXPECT_EQ(solution->resolutions[k], kResolutions[k]);
        ASSERT_EQ(label_hash(labels), g.expected[k].label_hash) << where << ": not the reference's partition";
        EXPECT_EQ(solution->communities[k], g.expected[k].communities) << where;
        EXPECT_NEAR(solution->modularity[k], g.expected[k].modularity, 1e-12) << where;
        EXPECT_TRUE(each_community_in_one_part(g.edges, labels, solution->communities[k])) << where;
        std::map<int32_t, int32_t> counted;
        for (int32_t label : labels) ++counted[label];
        for (int32_t c = 0; c < solution->communities[k]; ++c)
          EXPECT_EQ(solution->community_sizes[k][c], counted[c]) << where << " community " << c;
      }
    }
    for (int32_t k = 1; k < 3; ++k) {
      options->engine_threads = 1;
      use_resolutions({kResolutions[k]});
      ASSERT_EQ(run_engine(table), 0);
      EXPECT_EQ(labels_of(0), first[k]) << g.name << ": resolution " << kResolutions[k] << " alone";
    }
  }
  expect_nothing_left("levels");
}

// Overlap rows and community links of karate's one level: each node's
// intensities sum to 1 over the communities around it; the links are the
// summed weights between different communities, each pair once.
TEST_F(AlgorithmTwelveTest, OverlapRowsAndCommunityLinksOfTheLevel) {
  const testhost::EdgeList edges = karate_weighted();
  options->engine_threads = 3;
  options->overlap_rows = 1;
  options->community_links = 1;
  ASSERT_EQ(run_engine(table_of(edges)), 0);
  ASSERT_EQ(solution->status, 0);
  const std::vector<int32_t> labels = labels_of(0);
  std::map<int32_t, double> share;
  int32_t previous = -1;
  for (int32_t r = 0; r < solution->overlap_rows; ++r) {
    const int32_t v = solution->overlap_nodes[r];
    EXPECT_GE(v, previous) << "rows in node order";
    previous = v;
    EXPECT_LT(solution->overlap_communities[r], solution->communities[0]);
    share[v] += solution->overlap_intensities[r];
  }
  EXPECT_EQ(share.size(), 34u);
  for (const auto& [v, sum] : share) EXPECT_NEAR(sum, 1.0, 1e-12) << "node " << v;

  std::map<std::pair<int32_t, int32_t>, double> between;
  for (size_t j = 0; j < edges.from.size(); ++j) {
    const int32_t a = labels[edges.from[j]], b = labels[edges.to[j]];
    if (a != b) between[{std::min(a, b), std::max(a, b)}] += edges.weights[j];
  }
  ASSERT_EQ(solution->community_link_total, static_cast<int32_t>(between.size()));
  ASSERT_EQ(solution->community_link_counts[0], solution->community_link_total);
  for (int32_t i = 0; i < solution->community_link_total; ++i) {
    const std::pair<int32_t, int32_t> pair{solution->community_link_from[0][i], solution->community_link_to[0][i]};
    EXPECT_LT(pair.first, pair.second);
    EXPECT_EQ(solution->community_link_weights[0][i], between[pair]) << pair.first << "-" << pair.second;
  }
  expect_nothing_left("overlap and links");
}

// A level's reports in their order at print level 2 and debug level 1.
TEST_F(AlgorithmTwelveTest, ReportsOfALevel) {
  options->engine_threads = 2;
  options->print_level = 2;
  options->debug_level = 1;
  ASSERT_EQ(run_engine(table_of(karate_weighted())), 0);
  std::vector<uint32_t> codes;
  for (const auto& report : handler.reports())
    if (report.code != 0x85ffe004u) codes.push_back(report.code);
  const bool merged = !handler.reports_with(0x85ffe007u).empty();
  std::vector<uint32_t> expected = {0x85ffe011u, 0x85ffe002u, 0x85ffe003u, 0x85ffe005u, 0x85ffe006u};
  if (merged) expected.insert(expected.end(), {0x85ffe007u, 0x85ffe005u});
  expected.insert(expected.end(), {0x85ffe018u, 0x85ffe006u});
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(std::get<double>(handler.reports_with(0x85ffe006u).back().arguments[0]), solution->modularity[0]);
  int32_t largest = 0;
  for (int32_t c = 0; c < solution->communities[0]; ++c) largest = std::max(largest, solution->community_sizes[0][c]);
  EXPECT_EQ(std::get<double>(handler.reports_with(0x85ffe018u)[0].arguments[0]), largest);
  int32_t merge_lines = 0, largest_lines = 0;
  for (const auto& text : handler.texts()) {
    merge_lines += text.text.rfind("secondPhase time ", 0) == 0;
    largest_lines += text.text.rfind("the largest community contains ", 0) == 0;
  }
  EXPECT_EQ(merge_lines, merged ? 1 : 0);
  EXPECT_EQ(largest_lines, 1);
}

// An interrupt at every poll of a short run: 7 and status 7, also once the
// level is stored, and nothing left; the first run past every poll is whole.
TEST_F(AlgorithmTwelveTest, AnInterruptAtEveryPoll) {
  options->engine_threads = 2;
  options->overlap_rows = 1;
  options->community_links = 1;
  GraphLinkTable* table = table_of(karate_weighted());
  int32_t after_a_level = 0;
  for (int64_t k = 0;; ++k) {
    testhost::InterruptSwitch interrupt;  // counts this run's polls
    interrupt.install(&settings);
    interrupt.stop_after(k);
    const int32_t code = run_engine(table);
    const std::string where = "poll " + std::to_string(k);
    expect_nothing_left(where.c_str());
    if (code == 0) {
      EXPECT_EQ(solution->status, 0);
      EXPECT_GT(k, 20);
      break;
    }
    ASSERT_EQ(code, 7) << where;
    EXPECT_EQ(solution->status, 7) << where;
    after_a_level += solution->levels == 1;
  }
  EXPECT_GT(after_a_level, 0) << "interrupts after the level was stored";
  settings.interrupt_check = nullptr;
}

// Every allocation, pool, thread, event, lock or tree the host refuses, and
// every fault trapped in a worker's allocation: the documented code, status
// -2, no thread running and nothing left.
TEST_F(AlgorithmTwelveTest, EveryFailureEndsClean) {
  options->engine_threads = 2;
  options->overlap_rows = 1;
  options->community_links = 1;
  GraphLinkTable* table = table_of(karate_weighted());
  struct Sweep {
    const char* what;
    std::function<void(int64_t)> arm;
    int32_t code;
  };
  const Sweep sweeps[] = {
      {"allocation", [this](int64_t k) { host.fail_allocation_at(k); }, kStatusOutOfMemory},
      {"pool", [this](int64_t k) { host.fail_pool_creation_at(k); }, kStatusOutOfMemory},
      {"thread", [this](int64_t k) { host.fail_creation_at(testhost::ObjectKind::thread, k); }, kStatusOutOfMemory},
      {"event", [this](int64_t k) { host.fail_creation_at(testhost::ObjectKind::event, k); }, kStatusOutOfMemory},
      {"lock", [this](int64_t k) { host.fail_creation_at(testhost::ObjectKind::lock, k); }, kStatusOutOfMemory},
      {"tree", [this](int64_t k) { extensions.ferqon.faults().fail_call_at(k, 0); }, kStatusOutOfMemory},
      {"trapped fault", [this](int64_t k) { host.trap_fault_at(k, static_cast<int32_t>(0xc0000005u)); }, -2},
  };
  for (const Sweep& sweep : sweeps) {
    int64_t failed = 0;
    for (int64_t k = 1;; ++k, ++failed) {
      const int32_t code = run_engine(table, [&] { sweep.arm(k); });
      sweep.arm(0);
      const std::string where = std::string(sweep.what) + " " + std::to_string(k);
      expect_nothing_left(where.c_str());
      if (code == 0) {
        EXPECT_EQ(solution->status, 0) << where;
        break;
      }
      ASSERT_EQ(code, sweep.code) << where;
      EXPECT_EQ(solution->status, -2) << where;
    }
    EXPECT_GT(failed, 0) << sweep.what;
  }
}

// The host's waits failing once label propagation starts, while the workers
// run the label update: the run ends with 0x803fc009 and status -2 after the
// workers have left, frees nothing under them and leaves nothing.
TEST_F(AlgorithmTwelveTest, WaitsFailingDuringLabelPropagation) {
  options->engine_threads = 4;
  GraphLinkTable* table = table_of(kronecker_graph());
  for (int32_t run = 0; run < 3; ++run) {
    const int32_t code = run_inspecting(table, [this](CommApp& app) {
      host.fail_waits_at_once(1);
      return runLevels(&app, solution, nullptr);
    });
    host.fail_waits_at_once(0);
    EXPECT_EQ(code, kStatusNoThread) << "run " << run;
    EXPECT_EQ(solution->status, -2) << "run " << run;
    expect_nothing_left("failed waits");
  }
}

// Pools that answer null for zero bytes: a run without small communities and
// a run without links still succeed, with their overlap rows and links.
TEST_F(AlgorithmTwelveTest, ZeroByteRequestsAnsweredNull) {
  host.answer_zero_bytes_with_null(true);
  options->engine_threads = 2;
  options->overlap_rows = 1;
  options->community_links = 1;
  options->small_community_size = 0;
  EXPECT_EQ(run_engine(table_of(karate_weighted())), 0);
  EXPECT_EQ(solution->status, 0);
  options->small_community_size = 2;
  EXPECT_EQ(run_engine(table_of(edge_list(5, {}))), 0);
  EXPECT_EQ(solution->status, 0);
  EXPECT_EQ(solution->communities[0], 5);
  EXPECT_EQ(solution->overlap_rows, 0);
  EXPECT_EQ(solution->community_link_total, 0);
  host.answer_zero_bytes_with_null(false);
  expect_nothing_left("zero bytes");
}

// A size limit refines the communities above it: every community of the
// level is within it, or the run warns once after its last level.
TEST_F(AlgorithmTwelveTest, ASizeLimitRefinesLargeCommunities) {
  options->engine_threads = 2;
  options->size_limit = 5;
  EXPECT_EQ(run_engine(table_of(karate_weighted())), 0);
  EXPECT_EQ(solution->status, 0);
  ASSERT_EQ(solution->levels, 1);
  int32_t largest = 0;
  for (int32_t c = 0; c < solution->communities[0]; ++c) largest = std::max(largest, solution->community_sizes[0][c]);
  EXPECT_EQ(handler.reports_with(0x85ffe015u).size(), largest > 5 ? 1u : 0u);
  expect_nothing_left("size limit");
}

}  // namespace
