// The second phase on the grid against the one-machine second phase on the
// same labels: each captain holds a consecutive run of the nodes, the
// general none, and every process must end with the one machine's labels.
#include <algorithm>
#include <string>
#include <vector>

#include "commlib/merge/grid_second_phase.h"
#include "commlib/merge/second_phase.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/grid_slice.h"
#include "tests/support/mpi_grid_fixture.h"

namespace {

// What the general sends the client, one send per entry.
std::vector<std::vector<uint8_t>> g_client_sends;

int32_t record_client_send(CommEngineInterface*, const void* buffer, int64_t bytes) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  g_client_sends.emplace_back(p, p + bytes);
  return 0;
}

int32_t word_of(const std::vector<uint8_t>& send) {
  int32_t word = 0;
  std::copy_n(send.begin(), std::min<size_t>(send.size(), 4), reinterpret_cast<uint8_t*>(&word));
  return word;
}

// The text lines among the general's sends (kind 0, length, text), as ASCII.
std::vector<std::string> client_lines() {
  std::vector<std::string> lines;
  for (size_t i = 0; i < g_client_sends.size(); ++i) {
    const int32_t kind = word_of(g_client_sends[i]);
    if (kind == 1) {  // a note: level, code, count and the values when there are any
      i += word_of(g_client_sends[i + 3]) > 0 ? 4 : 3;
      continue;
    }
    const std::vector<uint8_t>& text = g_client_sends[i + 2];
    std::string line;
    for (size_t u = 0; u + 1 < text.size(); u += 2) line.push_back(static_cast<char>(text[u]));
    lines.push_back(line);
    i += 2;
  }
  return lines;
}

class GridSecondPhaseTest : public MpiGridTest<EngineTest> {
 protected:
  void SetUp() override {
    MpiGridTest<EngineTest>::SetUp();
    grid.client_send = record_client_send;
  }

  struct Outcome {
    int32_t code = -1;
    std::vector<int32_t> labels;
    int32_t count = -1;
    std::vector<std::string> lines;  // the merge's debug lines
  };

  // A run on the directed links with the labels and their sizes, the step at
  // debug level 1; its lines come from the handler, or as the general sends them.
  Outcome merge(const testhost::EdgeList& edges, const std::vector<int32_t>& labels, int32_t small,
                const std::function<int32_t(CommApp&)>& step, bool sent_by_general = false) {
    Outcome outcome;
    EXPECT_EQ(run_inspecting(table_of(edges, 1), [&](CommApp& app) {
      std::copy(labels.begin(), labels.end(), app.labels);
      app.community_count = *std::max_element(labels.begin(), labels.end()) + 1;
      std::fill(app.community_sizes, app.community_sizes + app.community_count, 0);
      for (int32_t label : labels) ++app.community_sizes[label];
      app.current_resolution = 1.0;
      app.options.small_community_size = small;
      app.options.debug_level = 1;
      const size_t texts = handler.texts().size();
      g_client_sends.clear();
      outcome.code = step(app);
      app.options.debug_level = 0;
      for (size_t t = texts; t < handler.texts().size(); ++t) outcome.lines.push_back(handler.texts()[t].text);
      if (sent_by_general) outcome.lines = client_lines();
      outcome.labels.assign(app.labels, app.labels + app.nodes);
      outcome.count = app.community_count;
      return 0;
    }), 0);
    return outcome;
  }

  Outcome on_one_machine(const testhost::EdgeList& edges, const std::vector<int32_t>& labels, int32_t small) {
    return merge(edges, labels, small, [this](CommApp& app) { return secondPhase(&app, kRoleSoloist, record); });
  }

  // This process's share; fail_at > 0 fails that allocation of the phase.
  Outcome on_the_grid(const testhost::EdgeList& edges, const std::vector<int32_t>& labels, int32_t small,
                      int64_t fail_at = 0) {
    return merge(edges, labels, small, [&](CommApp& app) {
      EXPECT_TRUE(keep_grid_slice(app, rank, captains));
      host.fail_allocation_at(fail_at);
      const int32_t code = gridSecondPhase(&app);
      host.fail_allocation_at(0);
      restore_soloist(app);
      return code;
    }, general());
  }
};

TEST_F(GridSecondPhaseTest, MergesAsOneMachineDoes) {
  struct Case {
    std::string name;
    testhost::EdgeList edges;
    std::vector<int32_t> labels;
    int32_t small;
    std::vector<int32_t> merged;  // the labels after the merge, when given
  };
  // Community 1 = {0, 8} links to community 0 from both ends of the node
  // range, so with several captains the same pair comes from two of them.
  const testhost::EdgeList shared_pair =
      edge_list(9, {{0, 1}, {8, 2}, {0, 5}, {5, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {6, 7}});
  // Node 0, alone, scores 0 for community 1 and 0.5 for community 2, each
  // of 3 nodes: its tie is measured in its own row's entries, so the heavy
  // link 3-4 inside community 3 elsewhere does not make the two tie.
  const testhost::EdgeList heavy_elsewhere =
      edge_list(9, {{0, 1}, {0, 2}, {1, 5}, {5, 6}, {6, 1}, {2, 7}, {7, 8}, {8, 2}, {3, 4}},
                {3.0, 3.5, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1e8});
  const Case cases[] = {
      {"one pair sent by several captains", shared_pair, {1, 0, 0, 0, 0, 2, 0, 0, 1}, 2, {}},
      {"karate, node mod 5, every community small", both_directions(karate_edges()), node_mod_labels(34, 5), 7, {}},
      {"karate, node mod 9", both_directions(karate_edges()), node_mod_labels(34, 9), 3, {}},
      {"random, node mod 20", both_directions(random_edges(60, 90, 23)), node_mod_labels(60, 20), 3, {}},
      {"a heavy link elsewhere", both_directions(heavy_elsewhere), {0, 1, 2, 3, 3, 1, 1, 2, 2}, 2,
       {1, 0, 1, 2, 2, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    const Outcome one = on_one_machine(c.edges, c.labels, c.small);
    ASSERT_EQ(one.code, kStatusOk) << c.name;
    if (!c.merged.empty()) {
      EXPECT_EQ(one.labels, c.merged) << c.name;
    }
    for (int32_t threads : {1, 3}) {
      options->engine_threads = threads;
      const Outcome out = on_the_grid(c.edges, c.labels, c.small);
      const std::string what = c.name + ", " + std::to_string(threads) + " workers";
      EXPECT_EQ(out.code, kStatusOk) << what;
      EXPECT_EQ(out.labels, one.labels) << what;
      EXPECT_EQ(out.count, one.count) << what;
      // The graph's longest row and every pass's changes: a pair counted twice would lengthen its row.
      if (general()) {
        EXPECT_EQ(out.lines, one.lines) << what;
      }
    }
  }
}

// No small community links to another: labels and count stay, and the merge does not run.
TEST_F(GridSecondPhaseTest, ATotalOfNoLinksMergesNothing) {
  const testhost::EdgeList edges = edge_list(9, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {7, 8}});
  const std::vector<int32_t> labels = {0, 0, 0, 0, 1, 1, 2, 3, 3};
  const Outcome out = on_the_grid(edges, labels, 2);
  EXPECT_EQ(out.code, kStatusOk);
  EXPECT_EQ(out.labels, labels);
  EXPECT_EQ(out.count, 4);
  EXPECT_TRUE(out.lines.empty());
}

// Any allocation of the phase failing on any one process ends it on every
// process with 0x803fc002 and the labels as they were; none waits.
TEST_F(GridSecondPhaseTest, NoMemoryOnOneProcessStopsEveryProcess) {
  const testhost::EdgeList edges = edge_list(9, {{0, 1}, {8, 2}, {0, 5}, {5, 1}, {1, 2}, {2, 3}, {6, 7}});
  const std::vector<int32_t> labels = {1, 0, 0, 0, 0, 2, 0, 0, 1};
  const Outcome expected = on_one_machine(edges, labels, 2);
  for (int32_t failing = 0; failing <= captains; ++failing) {
    for (int64_t k = 1;; ++k) {
      ASSERT_LT(k, 60);
      const Outcome out = on_the_grid(edges, labels, 2, rank == failing ? k : 0);
      const std::vector<int32_t> codes = from_every_rank(out.code);
      if (std::all_of(codes.begin(), codes.end(), [](int32_t code) { return code == kStatusOk; })) {
        EXPECT_EQ(out.labels, expected.labels);
        break;
      }
      for (int32_t code : codes) EXPECT_EQ(code, kStatusOutOfMemory) << "process " << failing << " failing at " << k;
      EXPECT_EQ(out.labels, labels);
    }
  }
  expect_nothing_left("second phase");
}

}  // namespace
