#include <map>
#include <string>
#include <vector>

#include "commlib/merge/merge_small_comms.h"
#include "commlib/merge/second_phase.h"
#include "commlib/merge/small_community_graph.h"
#include "core/util/random.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/weight_scales.h"

namespace {

// Rows of the small communities' graph; resolution 1.
struct Merge {
  std::string name;
  std::vector<int32_t> sizes;
  std::vector<std::vector<std::pair<int32_t, double>>> rows;  // one per community
  std::vector<int32_t> labels;                                // of the nodes
  std::vector<int32_t> merged;                                // the labels after the merge
  int32_t count;                                              // communities after it
};

class MergeSmallCommsTest : public EngineTest {
 protected:
  // Weights and resolution scaled alike scale every score alike. Each row
  // entry stands for one adjacency entry.
  int32_t merge(const Merge& m, std::vector<int32_t>* labels, int32_t* count, double scale = 1.0) {
    std::vector<int32_t> row_starts = {0};
    std::vector<int32_t> neighbours;
    std::vector<double> weights;
    int32_t longest = 0;
    for (const auto& row : m.rows) {
      for (const auto& [h, w] : row) {
        neighbours.push_back(h);
        weights.push_back(w * scale);
      }
      row_starts.push_back(static_cast<int32_t>(neighbours.size()));
      longest = std::max(longest, static_cast<int32_t>(row.size()));
    }
    std::vector<int32_t> sizes = m.sizes;
    *labels = m.labels;
    *count = static_cast<int32_t>(m.sizes.size());
    HostPool* pool = host.create_test_pool("merge");
    const std::vector<double> entries(weights.size(), 1.0);
    const SmallCommunityGraph graph{row_starts.data(), neighbours.data(), weights.data(), entries.data(), longest};
    const int32_t code = mergeSmallComms(record, kRoleSoloist, 0, nullptr, pool, scale,
                                         static_cast<int32_t>(labels->size()), count, graph, sizes.data(),
                                         labels->data());
    pool->destroy(pool);
    return code;
  }
};

TEST_F(MergeSmallCommsTest, WhoJoinsWhom) {
  // The first draw of a pass's generator picks between two tied candidates.
  int64_t state = 1234;
  const int32_t drawn = static_cast<int32_t>(2 * (Random_Next(&state) / 2147483647.0));
  const Merge cases[] = {
      {"a triple at 2 - 3 x 10 = -28 stays, a singleton at 1 - 10 = -9 joins",
       {10, 3, 1},
       {{}, {{0, 2.0}}, {{0, 1.0}}},
       {0, 1, 2, 1, 2, 1, 0},
       {0, 1, 0, 1, 0, 1, 0},
       2},
      {"no small community changes nothing", {4, 5, 6}, {{}, {}, {}}, {2, 0, 1}, {2, 0, 1}, 3},
      {"new numbers keep the old order", {5, 1, 5, 1}, {{}, {{2, 1.0}}, {}, {{0, 3.0}}}, {0, 1, 2, 3},
       {0, 1, 1, 0}, 2},
      {"a tie between two equal candidates is drawn from 1234",
       {1, 4, 4},
       {{{1, 1.0}, {2, 1.0}}, {}, {}},
       {0, 1, 2},
       {drawn, 0, 1},
       2},
      // Beyond about 2^34 the tie width is below one unit in the last place.
      {"a singleton joins its one candidate at 1e12", {10, 1}, {{}, {{0, 1e12}}}, {0, 1}, {0, 0}, 1},
  };
  // Scaled, the scores fall below the floor of unit weights or into one tie width.
  std::vector<double> scales = {1.0};
  scales.insert(scales.end(), kWeightScales.begin(), kWeightScales.end());
  for (const double scale : scales) {
    for (const Merge& m : cases) {
      SCOPED_TRACE(testing::Message() << m.name << ", weights and resolution x " << scale);
      std::vector<int32_t> labels;
      int32_t count = 0;
      EXPECT_EQ(merge(m, &labels, &count, scale), 0);
      EXPECT_EQ(labels, m.merged);
      EXPECT_EQ(count, m.count);
    }
  }
}

// Whole-number weights are summed per target instead of sorted: halving
// weights and resolution (halves are not whole, so the rows are sorted)
// must give the same merge, over passes where many neighbours share a target.
TEST_F(MergeSmallCommsTest, SummedAndSortedRowsMergeAlike) {
  for (int64_t seed : {7, 99, 2026}) {
    int64_t state = seed;
    auto below = [&](int32_t n) { return static_cast<int32_t>(Random_Next(&state) % n); };
    Merge m{"seed " + std::to_string(seed), {}, {}, {}, {}, 0};
    const int32_t communities = 60;
    for (int32_t g = 0; g < communities; ++g) m.sizes.push_back(1 + below(3));
    m.rows.resize(communities);
    for (int32_t g = 0; g < communities; ++g) {
      for (int32_t h = 0; h < communities; ++h)
        if (h != g && below(8) == 0) m.rows[g].push_back({h, 1.0 + below(3)});
      m.labels.push_back(g);
    }
    std::vector<int32_t> whole, halves;
    int32_t whole_count = 0, halves_count = 0;
    ASSERT_EQ(merge(m, &whole, &whole_count), 0) << m.name;
    ASSERT_EQ(merge(m, &halves, &halves_count, 0.5), 0) << m.name;
    EXPECT_LT(whole_count, communities) << m.name;
    EXPECT_EQ(whole_count, halves_count) << m.name;
    EXPECT_EQ(whole, halves) << m.name;
  }
}

// The same merge through the pages: a clique of 10 nodes, a pendant node
// linked to it by weight 1 and a triangle by two links of weight 1.
TEST_F(MergeSmallCommsTest, SecondPhaseGathersTheRowsFromThePages) {
  testhost::EdgeList edges = edge_list(14, {});
  for (int32_t a = 0; a < 10; ++a)
    for (int32_t b = a + 1; b < 10; ++b) edges.from.push_back(a), edges.to.push_back(b);
  for (auto [a, b] : std::vector<std::pair<int32_t, int32_t>>{{10, 0}, {11, 12}, {12, 13}, {13, 11}, {11, 0}, {12, 1}})
    edges.from.push_back(a), edges.to.push_back(b);
  options->small_community_size = 3;
  const std::vector<int32_t> before = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2};
  for (int32_t threads : {1, 3}) {
    options->engine_threads = threads;
    EXPECT_EQ(run_inspecting(table_of(edges), [&](CommApp& app) {
      std::copy(before.begin(), before.end(), app.labels);
      const std::vector<int32_t> sizes = {10, 1, 3};
      std::copy(sizes.begin(), sizes.end(), app.community_sizes);
      app.community_count = 3;
      app.current_resolution = 1.0;
      EXPECT_EQ(secondPhase(&app, kRoleSoloist, record), 0);
      EXPECT_EQ(app.community_count, 2);
      EXPECT_EQ(std::vector<int32_t>(app.labels, app.labels + 14),
                (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}));
      return 0;
    }), 0);
  }
  expect_nothing_left("second phase");
}

// Node 0, alone, links to community 1 = {1, 5, 6} by 3 and to community 2 =
// {2, 7, 8} by 3.5: at resolution 1 it scores 0 and 0.5 and joins community
// 2, whatever the weight of the link 3-4 inside community 3 elsewhere. Its
// tie is measured in the entries of its own row: measured in the run's mean
// weight, a link of 1e8 widened it past 0.5 and the draw gave community 1.
TEST_F(MergeSmallCommsTest, ATieIsMeasuredInTheEntriesOfTheCommunitysOwnRow) {
  const std::vector<int32_t> before = {0, 1, 2, 3, 3, 1, 1, 2, 2};
  for (const double heavy : {10.0, 1e8}) {
    const testhost::EdgeList edges =
        edge_list(9, {{0, 1}, {0, 2}, {1, 5}, {5, 6}, {6, 1}, {2, 7}, {7, 8}, {8, 2}, {3, 4}},
                  {3.0, 3.5, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, heavy});
    for (int32_t threads : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "link 3-4 of " << heavy << ", " << threads << " threads");
      options->engine_threads = threads;
      EXPECT_EQ(run_inspecting(table_of(edges), [&](CommApp& app) {
        std::copy(before.begin(), before.end(), app.labels);
        const std::vector<int32_t> sizes = {1, 3, 3, 2};
        std::copy(sizes.begin(), sizes.end(), app.community_sizes);
        app.community_count = 4;
        app.current_resolution = 1.0;
        EXPECT_EQ(secondPhase(&app, kRoleSoloist, record), 0);
        EXPECT_EQ(app.community_count, 3);
        EXPECT_EQ(std::vector<int32_t>(app.labels, app.labels + 9), (std::vector<int32_t>{1, 0, 1, 2, 2, 0, 0, 1, 1}));
        return 0;
      }), 0);
    }
  }
  expect_nothing_left("ties of the own row");
}

// The workers' rows are those of one walk of all pages in worker order:
// every other community once, ascending, with the weights summed in walk
// order (the weights are such that another order gives other sums), and no
// row for a community above the small size; on every thread count. Sizes
// that do not count the labels are refused.
TEST_F(MergeSmallCommsTest, SmallCommunityRowsAreThoseOfOneWalk) {
  int64_t state = 4242;
  auto below = [&](int32_t n) { return static_cast<int32_t>(Random_Next(&state) % static_cast<uint32_t>(n)); };
  const double weights[] = {0.1, 0.2, 0.3, 1.7e15, 1.0 / 3.0};
  const int32_t n = 60;
  testhost::EdgeList edges = edge_list(n, {});
  for (int32_t j = 0; j < 240; ++j) {
    edges.from.push_back(below(n));
    edges.to.push_back(below(n));
    edges.weights.push_back(weights[below(5)]);
  }
  // Communities of 1 to 6 nodes whose nodes lie far apart, on different workers.
  std::vector<int32_t> labels(n);
  std::vector<int32_t> sizes(n, 0);
  int32_t count = 0;
  for (int32_t v = 0; v < n; v += 10)
    for (int32_t first = v; first < v + 10;) {
      const int32_t size = 1 + below(6);
      for (int32_t k = 0; k < size && first + k < v + 10; ++k) labels[(first + k) % 10 * 6 + v / 10] = count;
      first += size;
      ++count;
    }
  for (int32_t label : labels) ++sizes[label];
  options->small_community_size = 3;
  for (int32_t threads : {1, 2, 3, 8}) {
    options->engine_threads = threads;
    EXPECT_EQ(run_inspecting(table_of(edges), [&](CommApp& app) {
      std::copy(labels.begin(), labels.end(), app.labels);
      std::copy(sizes.begin(), sizes.end(), app.community_sizes);
      app.community_count = count;
      std::vector<std::map<int32_t, double>> expected(count);
      std::vector<std::map<int32_t, double>> expected_entries(count);
      for (const WalkedRecord& r : walk_all(app)) {
        const int32_t g = labels[r.node];
        if (sizes[g] > 3) continue;
        for (size_t e = 0; e < r.neighbours.size(); ++e) {
          if (labels[r.neighbours[e]] == g) continue;
          expected[g][labels[r.neighbours[e]]] += r.weights[e];
          expected_entries[g][labels[r.neighbours[e]]] += 1.0;
        }
      }
      HostPool* pool = host.create_test_pool("rows");
      SmallCommunityGraph graph{};
      EXPECT_EQ(buildSmallCommunityGraph(&app, pool, &graph), 0);
      int32_t longest = 0;
      for (int32_t g = 0; g < count; ++g) {
        std::map<int32_t, double> row;
        std::map<int32_t, double> row_entries;
        for (int32_t e = graph.row_starts[g]; e < graph.row_starts[g + 1]; ++e) {
          EXPECT_TRUE(row.empty() || row.rbegin()->first < graph.neighbours[e]) << "ascending, each once";
          row[graph.neighbours[e]] = graph.weights[e];
          row_entries[graph.neighbours[e]] = graph.entries[e];
        }
        EXPECT_EQ(row, expected[g]) << "community " << g << ", " << threads << " threads";
        EXPECT_EQ(row_entries, expected_entries[g]) << "community " << g << ", " << threads << " threads";
        longest = std::max(longest, graph.row_starts[g + 1] - graph.row_starts[g]);
      }
      EXPECT_EQ(graph.longest_row, longest);
      EXPECT_GT(longest, 1);
      pool->destroy(pool);

      app.community_sizes[labels[0]] = 0;
      pool = host.create_test_pool("rows");
      EXPECT_EQ(buildSmallCommunityGraph(&app, pool, &graph), kStatusBadArgument) << "sizes short of the labels";
      pool->destroy(pool);
      return 0;
    }), 0);
  }
  expect_nothing_left("rows");
}

// Every allocation or pool refused: out of memory, count and labels as
// they were, nothing left; pools that answer null for zero bytes change nothing.
TEST_F(MergeSmallCommsTest, SecondPhaseFailuresAndEmptyGraphs) {
  const testhost::EdgeList edges = edge_list(5, {{0, 1}, {1, 2}, {2, 0}, {3, 0}});
  const std::vector<int32_t> before = {0, 0, 0, 1, 2};
  auto phase = [&](const std::function<void()>& arm, int32_t* count, std::vector<int32_t>* labels) {
    int32_t code = -1;
    EXPECT_EQ(run_inspecting(table_of(edges), [&](CommApp& app) {
      std::copy(before.begin(), before.end(), app.labels);
      const std::vector<int32_t> sizes = {3, 1, 1};
      std::copy(sizes.begin(), sizes.end(), app.community_sizes);
      app.community_count = 3;
      app.current_resolution = 1.0;
      arm();
      code = secondPhase(&app, kRoleSoloist, record);
      host.fail_allocation_at(0);
      host.fail_pool_creation_at(0);
      *count = app.community_count;
      labels->assign(app.labels, app.labels + 5);
      return 0;
    }), 0);
    return code;
  };
  int32_t count = 0;
  std::vector<int32_t> labels;
  int64_t failures = 0;
  for (int64_t k = 1;; ++k, ++failures) {
    const int32_t code = phase([&] { host.fail_allocation_at(k); }, &count, &labels);
    if (code == 0) break;
    EXPECT_EQ(code, kStatusOutOfMemory) << "allocation " << k;
    EXPECT_EQ(count, 3);
    EXPECT_EQ(labels, before);
  }
  EXPECT_GT(failures, 5);
  EXPECT_EQ(labels, (std::vector<int32_t>{0, 0, 0, 0, 1}));
  for (int64_t k : {1, 2}) {
    EXPECT_EQ(phase([&] { host.fail_pool_creation_at(k); }, &count, &labels), kStatusOutOfMemory);
    EXPECT_EQ(labels, before);
  }
  EXPECT_EQ(phase([&] { extensions.ferqon.faults().fail_call_at(1, 0); }, &count, &labels), 0)
      << "the workers gather the rows without the host's tree";
  extensions.ferqon.faults().fail_call_at(0, 0);
  expect_nothing_left("failures");

  host.answer_zero_bytes_with_null(true);
  options->small_community_size = 0;
  EXPECT_EQ(phase([] {}, &count, &labels), 0) << "no small community";
  EXPECT_EQ(labels, before);
  options->small_community_size = 2;
  EXPECT_EQ(run_inspecting(table_of(edge_list(3, {})), [&](CommApp& app) {
    for (int32_t v = 0; v < 3; ++v) app.labels[v] = v, app.community_sizes[v] = 1;
    app.community_count = 3;
    EXPECT_EQ(secondPhase(&app, kRoleSoloist, record), 0) << "no links";
    EXPECT_EQ(app.community_count, 3);
    return 0;
  }), 0);
  host.answer_zero_bytes_with_null(false);
}

// A path of 40 singletons needs several blocks of tree entries: a block
// refused after others were taken still ends out of memory, labels as they
// were and nothing left.
TEST_F(MergeSmallCommsTest, SecondPhaseSurvivesALaterBlockRefused) {
  testhost::EdgeList edges = edge_list(40, {});
  for (int32_t v = 1; v < 40; ++v) edges.from.push_back(v - 1), edges.to.push_back(v);
  std::vector<int32_t> before(40);
  for (int32_t v = 0; v < 40; ++v) before[v] = v;
  GraphLinkTable* table = table_of(edges);
  int64_t failures = 0;
  for (int64_t k = 1;; ++k, ++failures) {
    int32_t code = -1;
    std::vector<int32_t> labels;
    int32_t count = 0;
    EXPECT_EQ(run_inspecting(table, [&](CommApp& app) {
      std::copy(before.begin(), before.end(), app.labels);
      std::fill(app.community_sizes, app.community_sizes + 40, 1);
      app.community_count = 40;
      app.current_resolution = 1.0;
      host.fail_allocation_at(k);
      code = secondPhase(&app, kRoleSoloist, record);
      host.fail_allocation_at(0);
      count = app.community_count;
      labels.assign(app.labels, app.labels + 40);
      return 0;
    }), 0);
    expect_nothing_left(("allocation " + std::to_string(k)).c_str());
    if (code == 0) {
      EXPECT_LT(count, 40);
      break;
    }
    ASSERT_EQ(code, kStatusOutOfMemory) << "allocation " << k;
    EXPECT_EQ(count, 40);
    EXPECT_EQ(labels, before);
  }
  EXPECT_GT(failures, 3);
}

}  // namespace
