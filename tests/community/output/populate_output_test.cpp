// populateOutput: sizes in input nodes through every level, the final
// partition's modularity from the arrays and from the link page file, the
// size-limit warning, the overlap rows and failures.
#include <algorithm>
#include <string>
#include <vector>

#include "community/output/populate_output.h"
#include "community/state/self_links.h"
#include "tests/reference/self_link_modularity_expected.h"
#include "tests/support/community_run_fixture.h"

namespace {

// The code that the size-limit test counts among the reports.
constexpr uint32_t kAboveSizeLimit = 0x82fff326u;

enum class Source { arrays, pages };
const char* name_of(Source source) { return source == Source::arrays ? "arrays" : "pages"; }

class PopulateOutputTest : public CommunityRunTest {
 protected:
  // The levels as a solve stores them: level 0 per node, later levels per
  // community of the level before; sizes and modularity left for the output.
  void store_levels(const std::vector<std::vector<int32_t>>& levels, int32_t nodes) {
    HostPool* pool = solution->level_pool;
    const auto count = static_cast<int32_t>(levels.size());
    solution->levels = count;
    solution->nodes = nodes;
    solution->community_numbers = take<int32_t*>(pool, count);
    solution->community_sizes = take<int32_t*>(pool, count);
    solution->communities = take<int32_t>(pool, count);
    solution->modularity = take<double>(pool, count);
    for (int32_t l = 0; l < count; ++l) {
      const std::vector<int32_t>& numbers = levels[static_cast<size_t>(l)];
      const int32_t communities = *std::max_element(numbers.begin(), numbers.end()) + 1;
      solution->community_numbers[l] = take<int32_t>(pool, static_cast<int32_t>(numbers.size()));
      std::copy(numbers.begin(), numbers.end(), solution->community_numbers[l]);
      solution->community_sizes[l] = take<int32_t>(pool, communities);
      // Only the first entry is spoiled; the rest are zero from the allocation. An output that
      // adds to old sizes instead of starting again would show 99 too many.
      solution->community_sizes[l][0] = 99;  // whatever the solve left
      solution->communities[l] = communities;
      // Modularity cannot exceed 1, so a 42.0 found later means that the entry was not written.
      solution->modularity[l] = 42.0;
    }
  }

  // From the pages, as a local run hands them over: the self-links that the
  // pages leave out kept beside the file, the link arrays gone.
  int32_t populate(const testhost::EdgeList& edges, Source source) {
    const auto links = static_cast<int64_t>(edges.from.size());
    const double* weights = edges.weights.empty() ? nullptr : edges.weights.data();
    if (source == Source::arrays)
      return populateOutput(&settings, solution, options, nullptr, edges.node_count, links, edges.from.data(),
                            edges.to.data(), weights);
    // A file from an earlier round has to go before the new one is written.
    EXPECT_EQ(LinkPageFile_Delete(&file, hobrint), kStatusOk);
    EXPECT_EQ(write(edges), kStatusOk);
    EXPECT_EQ(LinkPageFile_OpenForReading(&file), kStatusOk);
    SelfLinks self_links(settings.pool);
    EXPECT_EQ(self_links.collect(links, edges.from.data(), edges.to.data(), weights), kStatusOk);
    file.left_out = &self_links;
    // The pages hold every link from both of its ends, so the count passed is doubled. Self-links
    // are included in that count although they come from the list beside the file.
    const int32_t code =
        populateOutput(&settings, solution, options, &file, edges.node_count, 2 * links, nullptr, nullptr, nullptr);
    // The list is a local object, so the file must let go of it before this function returns.
    file.left_out = nullptr;
    return code;
  }

  std::vector<int32_t> sizes(int32_t level) const {
    return std::vector<int32_t>(solution->community_sizes[level],
                                solution->community_sizes[level] + solution->communities[level]);
  }

  // Intensities are compared exactly, so the expected values are written as the same divisions
  // that the output makes.
  struct Row {
    int32_t node;
    int32_t community;
    double intensity;
    bool operator==(const Row& other) const {
      return node == other.node && community == other.community && intensity == other.intensity;
    }
  };
  std::vector<Row> rows() const {
    std::vector<Row> out;
    for (int32_t r = 0; r < solution->overlap_rows; ++r)
      out.push_back({solution->overlap_nodes[r], solution->overlap_communities[r], solution->overlap_intensities[r]});
    return out;
  }

  // Two triangles, 0-1-2 and 3-4-5, joined by the link 2-3.
  const testhost::EdgeList two_triangles = edge_list(6, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {2, 3}});

 private:
  // Memory comes zeroed from the level pool and goes with it, so nothing taken here is freed
  // singly. No constructor runs, which limits T to plain types.
  template <typename T>
  static T* take(HostPool* pool, int32_t count) {
    return static_cast<T*>(host_pool_alloc(pool, sizeof(T) * static_cast<size_t>(count), true));
  }
};

// A self-link counts once inside its community and twice in its total, as in
// networkx, from the arrays and from the pages alike.
TEST_F(PopulateOutputTest, FinalModularityAndSizesFromEitherSource) {
  struct ModularityCase {
    const char* name;
    testhost::EdgeList edges;
    std::vector<std::vector<int32_t>> levels;
    std::vector<std::vector<int32_t>> sizes;
    double modularity;
  };
  // The pair list stays empty at first because the reference cases keep their link ends in two
  // separate arrays, which are copied in afterwards.
  auto looped = [](const SelfLinkModularityCase& c) {
    testhost::EdgeList edges = edge_list(c.nodes, {}, c.weights);
    edges.from = c.from;
    edges.to = c.to;
    return edges;
  };
  // Two triangles: 6 of 7 links are inside and each side holds half the degrees, so 6/7 - 2 * 1/4.
  // Every node alone: nothing is inside and the squared degrees sum to 4*4 + 2*9 = 34, over 14 *
  // 14 = 196. Self-links only: 2/2 inside, minus two totals of 2 out of 4 squared, leaves 0.5. In
  // the two-level case node 3 goes to community 2 and then to 1, so the last level has three input
  // nodes on each side.
  const ModularityCase cases[] = {
      {"two triangles", two_triangles, {{0, 0, 0, 1, 1, 1}}, {{3, 3}}, 6.0 / 7.0 - 0.5},
      {"every node alone", two_triangles, {{0, 1, 2, 3, 4, 5}}, {{1, 1, 1, 1, 1, 1}}, -34.0 / 196.0},
      {"two levels composed", two_triangles, {{0, 0, 1, 2, 3, 3}, {0, 0, 1, 1}}, {{2, 1, 1, 2}, {3, 3}},
       6.0 / 7.0 - 0.5},
      {"weighted", edge_list(4, {{0, 1}, {1, 2}, {2, 3}}, {2.0, 0.5, 4.0}), {{0, 0, 1, 1}}, {{2, 2}},
       6.0 / 6.5 - (4.5 * 4.5 + 8.5 * 8.5) / (4 * 6.5 * 6.5)},
      {"a self-link inside a pair", looped(kLoopInsideAPair), {kLoopInsideAPair.partition}, {{2, 2}},
       kLoopInsideAPair.networkx_modularity},
      {"a weighted self-link inside a pair", looped(kWeightedLoopInsideAPair), {kWeightedLoopInsideAPair.partition},
       {{2, 2}}, kWeightedLoopInsideAPair.networkx_modularity},
      {"two triangles with a self-link each", looped(kTwoLoopedTriangles), {kTwoLoopedTriangles.partition}, {{3, 3}},
       kTwoLoopedTriangles.networkx_modularity},
      {"the same, weighted", looped(kTwoLoopedTrianglesWeighted), {kTwoLoopedTrianglesWeighted.partition}, {{3, 3}},
       kTwoLoopedTrianglesWeighted.networkx_modularity},
      {"self-links only", edge_list(3, {{1, 1}, {2, 2}}), {{0, 1, 2}}, {{1, 1, 1}}, 0.5},
  };
  for (const ModularityCase& c : cases) {
    for (Source source : {Source::arrays, Source::pages}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << name_of(source));
      // Each run fills the solution in, so every source starts from a new one.
      new_solution();
      store_levels(c.levels, c.edges.node_count);
      ASSERT_EQ(populate(c.edges, source), kStatusOk);
      for (int32_t l = 0; l < solution->levels; ++l) EXPECT_EQ(sizes(l), c.sizes[static_cast<size_t>(l)]) << l;
      EXPECT_NEAR(solution->modularity[solution->levels - 1], c.modularity, 1e-15);
      if (solution->levels > 1) { EXPECT_EQ(solution->modularity[0], 42.0) << "only the last level's is replaced"; }
      EXPECT_EQ(solution->overlap_rows, 0);
    }
  }
}

TEST_F(PopulateOutputTest, OverlapRowsGiveEachNodesShares) {
  struct RowCase {
    const char* name;
    testhost::EdgeList edges;
    std::vector<int32_t> level;
    std::vector<Row> rows;
  };
  // Shares go to the communities of a node's neighbours, in ascending order within a node. In the
  // first case node 0 sends 3 of 4 to community 0 and 1 of 4 to community 1. Node 2 has no link
  // into its own community and so gets no row for it. In the third case node 0's weights cancel
  // out, and its share is 0.0 instead of 0/0.
  const RowCase cases[] = {
      {"three to its own, one to another", edge_list(3, {{0, 1}, {0, 2}}, {3.0, 1.0}), {0, 0, 1},
       {{0, 0, 0.75}, {0, 1, 0.25}, {1, 0, 1.0}, {2, 0, 1.0}}},
      {"rows in node order", edge_list(4, {{3, 0}, {1, 2}, {2, 0}}), {0, 1, 1, 0},
       {{0, 0, 0.5}, {0, 1, 0.5}, {1, 1, 1.0}, {2, 0, 0.5}, {2, 1, 0.5}, {3, 0, 1.0}}},
      {"weights that sum to nothing", edge_list(3, {{0, 1}, {0, 2}}, {1.0, -1.0}), {0, 1, 1},
       {{0, 1, 0.0}, {1, 0, 1.0}, {2, 0, 1.0}}},
      // Its weight counts at both ends of the self-link: 2 of 3 stay home.
      {"a self-link beside a link out", edge_list(2, {{0, 0}, {0, 1}}), {0, 1},
       {{0, 0, 2.0 / 3.0}, {0, 1, 1.0 / 3.0}, {1, 0, 1.0}}},
  };
  options->overlap_rows = 1;
  for (const RowCase& c : cases) {
    for (Source source : {Source::arrays, Source::pages}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << name_of(source));
      new_solution();
      store_levels({c.level}, c.edges.node_count);
      ASSERT_EQ(populate(c.edges, source), kStatusOk);
      EXPECT_EQ(rows(), c.rows);
      // The sums are gathered in a tree, and both the tree and its library handle must be gone
      // after each run.
      EXPECT_EQ(extensions.ferqon.live_trees(), 0);
      EXPECT_EQ(extensions.ferqon.live_handles(), 0);
    }
  }
}

TEST_F(PopulateOutputTest, ACommunityAboveTheSizeLimitIsWarnedOf) {
  const testhost::EdgeList path = edge_list(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
  // The larger community has 5 nodes: limit 4 is exceeded, limit 5 is only reached, and 0 stands
  // for no limit. One warning is expected, and the call still succeeds.
  for (int32_t limit : {4, 5, 0}) {
    SCOPED_TRACE(limit);
    handler.clear();
    new_solution();
    options->size_limit = limit;
    store_levels({{0, 0, 0, 0, 0, 1}}, 6);
    EXPECT_EQ(populate(path, Source::arrays), kStatusOk);
    EXPECT_EQ(handler.reports_with(kAboveSizeLimit).size(), limit == 4 ? 1u : 0u);
  }
}

TEST_F(PopulateOutputTest, WithoutLinksNothingChanges) {
  store_levels({{0, 0, 1}}, 3);
  options->overlap_rows = 1;
  ASSERT_EQ(populate(edge_list(3, {}), Source::arrays), kStatusOk);
  // The stored 99 and 42.0 survive because the call returns before it counts anything: modularity
  // divides by the total weight, which is zero here. Although overlap rows are asked for, the tree
  // library is not even loaded.
  EXPECT_EQ(sizes(0), (std::vector<int32_t>{99, 0}));
  EXPECT_EQ(solution->modularity[0], 42.0);
  EXPECT_EQ(extensions.ferqon.loads(), 0);
}

TEST_F(PopulateOutputTest, FailuresGiveOutOfMemoryAndLeaveNothing) {
  options->overlap_rows = 1;
  for (Source source : {Source::arrays, Source::pages}) {
    SCOPED_TRACE(name_of(source));
    new_solution();
    store_levels({{0, 0, 0, 1, 1, 1}}, 6);
    if (source == Source::pages) {
      ASSERT_EQ(write(two_triangles), kStatusOk);
      ASSERT_EQ(LinkPageFile_OpenForReading(&file), kStatusOk);
    }
    const int64_t pools = host.live_pools();
    const int64_t blocks = host.live_blocks();
    int32_t code = kStatusOutOfMemory;
    // Fails the first allocation, then the second, and so on until a run gets through, so each
    // allocation on the way is tried once. The bound of 100 stops the loop if no run succeeds.
    for (int64_t k = 1; code != kStatusOk && k < 100; ++k) {
      host.fail_allocation_at(k);
      // Here the pages are read without a list of self-links beside them, since the two triangles
      // have none. The 7 links count as 14 from the pages.
      code = source == Source::arrays
                 ? populateOutput(&settings, solution, options, nullptr, 6, 7, two_triangles.from.data(),
                                  two_triangles.to.data(), nullptr)
                 : populateOutput(&settings, solution, options, &file, 6, 14, nullptr, nullptr, nullptr);
      host.fail_allocation_at(0);
      EXPECT_EQ(host.live_pools(), pools);
      EXPECT_EQ(extensions.ferqon.live_trees(), 0);
      EXPECT_EQ(extensions.darse.live_pages(), 0);
      // A successful run keeps the blocks of its rows, so the block count below may be compared
      // only after a failure.
      if (code == kStatusOk) break;
      EXPECT_EQ(code, kStatusOutOfMemory) << k;
      EXPECT_EQ(host.live_blocks(), blocks) << "allocation " << k << ": no part of the rows is kept";
      EXPECT_EQ(solution->overlap_rows, 0);
    }
    EXPECT_EQ(code, kStatusOk);
    // Six nodes have a row for their own community, and nodes 2 and 3, the ends of the joining
    // link, have one more each: 8.
    EXPECT_EQ(solution->overlap_rows, 8);
    EXPECT_NEAR(solution->modularity[0], 6.0 / 7.0 - 0.5, 1e-15);
    ASSERT_EQ(LinkPageFile_Delete(&file, hobrint), kStatusOk);
  }
  // A missing tree library is reported with the same code as a lack of memory.
  host.fail_extension(kFerqonName, true);
  EXPECT_EQ(populate(two_triangles, Source::arrays), kStatusOutOfMemory);
  host.fail_extension(kFerqonName, false);
  extensions.ferqon.faults().fail_call_at(1, 0);
  EXPECT_EQ(populate(two_triangles, Source::arrays), kStatusOutOfMemory) << "no tree";
  // The library was loaded before the tree failed, so its handle has to be released on this way
  // out as well.
  EXPECT_EQ(extensions.ferqon.live_handles(), 0);
  host.fail_pool_creation_at(1);
  EXPECT_EQ(populate(two_triangles, Source::arrays), kStatusOutOfMemory) << "no work pool";
}

}  // namespace
