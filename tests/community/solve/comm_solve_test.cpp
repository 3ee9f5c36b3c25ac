// commSolve: the level of a problem without links, the sorted copy of the
// resolutions, what it does with the answers of its algorithm and reduction,
// the file mode, and memory failures.
#include <algorithm>
#include <vector>

#include "community/solve/comm_solve.h"
#include "core/settings/ext_settings.h"
#include "tests/support/community_run_fixture.h"

namespace {

// What the stand-in steps saw of the run state, and what they answer.
struct Seen {
  int calls = 0;
  std::vector<double> resolutions;
  int32_t file_mode = -1;
  int32_t links_doubled = -1;
  int32_t has_weights = -1;
  int32_t max_degree = -1;
  int64_t links = -1;
  double total_weight = -1.0;
  int32_t top_level = -1;
  int32_t nested = -1;
  int32_t* final_count = nullptr;
  int32_t final_count_value = -1;
  std::vector<int32_t> final_numbers;
  // Pools named "reduceCommSize" alive on entry to the reduction: one in a top-level solve, none
  // in a nested one.
  int64_t reduce_pools = -1;
};
// Globals, because the steps are plain function pointers that get no test object; SetUp resets
// them so that one test does not read another's record.
Seen g_algorithm;
Seen g_reduce;
int32_t g_algorithm_answer = 0;
int32_t g_reduce_answer = 0;
testhost::FakeHost* g_host = nullptr;

// Solves nothing and leaves the solution alone: it copies what the solve prepared in app and
// answers with the code the test chose.
int32_t stand_in_algorithm(CommApp* app, CommSolution*) {
  ++g_algorithm.calls;
  g_algorithm.resolutions.assign(app->options.resolutions, app->options.resolutions + app->options.resolution_count);
  g_algorithm.file_mode = app->file_mode;
  g_algorithm.links_doubled = app->links_doubled;
  g_algorithm.has_weights = app->has_weights;
  g_algorithm.max_degree = app->max_degree;
  g_algorithm.links = app->links;
  g_algorithm.total_weight = app->total_weight;
  g_algorithm.top_level = app->top_level;
  g_algorithm.nested = app->nested;
  return g_algorithm_answer;
}

// Reads the final figures on entry and writes none back. It takes `nodes` entries from
// final_numbers, so the solve must hand over an array of that length even when its own caller gave
// null.
int32_t stand_in_reduce(CommApp* app, int32_t*, int32_t*, double*, int32_t*, int32_t nodes, int64_t, CommSolution*,
                        int32_t top_level, int32_t, int32_t* final_count, int32_t* final_numbers) {
  ++g_reduce.calls;
  g_reduce.top_level = top_level;
  g_reduce.nested = app->nested;
  g_reduce.final_count = final_count;
  g_reduce.final_count_value = *final_count;
  g_reduce.final_numbers.assign(final_numbers, final_numbers + nodes);
  const std::vector<std::string> names = g_host->live_pool_names();
  g_reduce.reduce_pools = std::count(names.begin(), names.end(), "reduceCommSize");
  return g_reduce_answer;
}

const CommSolveSteps kStandInSteps{stand_in_algorithm, stand_in_reduce};

class CommSolveTest : public CommunityRunTest {
 protected:
  void SetUp() override {
    CommunityRunTest::SetUp();
    g_algorithm = Seen{};
    g_reduce = Seen{};
    g_algorithm_answer = 0;
    g_reduce_answer = 0;
    g_host = &host;
  }

  // A triangle with a pendant node, in memory.
  int32_t solve(const CommSolveSteps& steps, int32_t nested = 0, int32_t* final_count = nullptr,
                int32_t* final_numbers = nullptr) {
    // The first null after the link ends means no weight column, so links weigh 1; a null file
    // keeps the problem in memory. triangle is a member, so these pointers outlive the call.
    return commSolveWithSteps(steps, &settings, darse, hobrint, triangle.from.data(), triangle.to.data(), nullptr,
                              nullptr, triangle.node_count, static_cast<int64_t>(triangle.from.size()), solution,
                              options, nullptr, 0, nested, triangle.node_count, final_count, final_numbers);
  }

  testhost::EdgeList triangle = edge_list(4, {{0, 1}, {1, 2}, {2, 0}, {2, 3}});
};

TEST_F(CommSolveTest, NoLinksGiveOneLevelOfSingleNodeCommunities) {
  use_resolutions({0.5, 2.0, 1.0});
  // With 0 nodes the solve may ask for empty arrays; a null answer to such a request must not be
  // taken for out of memory.
  host.answer_zero_bytes_with_null(true);
  for (int32_t nodes : {4, 0}) {
    new_solution();
    int32_t final_count = 0;
    ASSERT_EQ(commSolve(&settings, darse, hobrint, nullptr, nullptr, nullptr, nullptr, nodes, 0, solution, options,
                        nullptr, 0, 0, nodes, &final_count, nullptr),
              kStatusOk);
    EXPECT_EQ(solution->status, kStatusOk);
    ASSERT_EQ(solution->levels, 1);
    EXPECT_EQ(solution->nodes, nodes);
    // The level records 1.0, though the options list 0.5 first and 2.0 as the largest: without
    // links the record follows neither their order nor their maximum.
    EXPECT_EQ(solution->resolutions[0], 1.0);
    EXPECT_EQ(solution->communities[0], nodes);
    EXPECT_EQ(solution->modularity[0], 0.0);
    std::vector<int32_t> identity(nodes);
    for (int32_t v = 0; v < nodes; ++v) identity[v] = v;
    EXPECT_EQ(level_numbers(), identity);
    EXPECT_EQ(level_sizes(), std::vector<int32_t>(nodes, 1));
  }
  EXPECT_EQ(resolutions(options), (std::vector<double>{0.5, 2.0, 1.0})) << "the caller's order stays";
  EXPECT_EQ(host.live_pools(), 3) << "the settings pool and the solution's two";
}

TEST_F(CommSolveTest, TheCopySortsItsResolutionsLargestFirst) {
  struct SortCase {
    std::vector<double> set;
    int32_t count;
    std::vector<double> copy;
  };
  // The second case shows that the count cuts the list before the sort: {0.5, 2.0} with count 1
  // gives 0.5, where sorting first would leave 2.0. The third keeps the repeated 3.0 and the 0.0.
  const SortCase cases[] = {{{0.5, 2.0, 1.0}, 3, {2.0, 1.0, 0.5}},
                            {{0.5, 2.0}, 1, {0.5}},
                            {{1.0, 0.25, 3.0, 3.0, 0.0}, 5, {3.0, 3.0, 1.0, 0.25, 0.0}}};
  for (const SortCase& c : cases) {
    use_resolutions(c.set);
    options->resolution_count = c.count;
    ASSERT_EQ(solve(kStandInSteps), kStatusOk);
    EXPECT_EQ(g_algorithm.resolutions, c.copy);
    EXPECT_EQ(resolutions(options), std::vector<double>(c.set.begin(), c.set.begin() + c.count));
  }
}

TEST_F(CommSolveTest, TheLibraryRefusesAnAlgorithmItDoesNotHave) {
  struct RefusedCase {
    const char* name;
    int32_t algorithm;
    int32_t size_limit;
    int32_t levels;
  };
  const RefusedCase cases[] = {
      {"no such algorithm", 9, 0, 0},
      {"no such algorithm, with a size limit", 13, 3, 0},
  };
  const int64_t pools_before = host.live_pools();
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    new_solution();
    options->algorithm = c.algorithm;
    options->size_limit = c.size_limit;
    EXPECT_EQ(solve(CommSolve_LibrarySteps()), kStatusBadArgument);
    EXPECT_EQ(solution->levels, c.levels);
    EXPECT_EQ(host.live_pools(), pools_before);
  }
}

TEST_F(CommSolveTest, AnswersOfTheAlgorithmAndTheReduction) {
  struct StepCase {
    const char* name;
    int32_t size_limit;
    int32_t diameter_limit;
    int32_t algorithm_answer;
    int32_t reduce_answer;
    int32_t expected_code;
    int32_t expected_status;
    int reductions;
  };
  // "solved" gives the reduction a failing answer that must not surface, as no limit is set and
  // the reduction is not called. "interrupted" turns into a status while the code stays kStatusOk;
  // the other failures come back as the code and leave the status at kStatusOk. An algorithm that
  // fails skips the reduction even with size limit 3.
  const StepCase cases[] = {
      {"solved", 0, 0, kStatusOk, kStatusBadArgument, kStatusOk, kStatusOk, 0},
      {"interrupted", 0, 0, kStatusInterrupted, kStatusOk, kStatusOk, kStatusInterrupted, 0},
      {"out of memory", 3, 0, kStatusOutOfMemory, kStatusOk, kStatusOutOfMemory, kStatusOk, 0},
      {"size limit", 3, 0, kStatusOk, kStatusOk, kStatusOk, kStatusOk, 1},
      {"diameter limit, reduction fails", 0, 2, kStatusOk, 0x7ee0, 0x7ee0, kStatusOk, 1},
  };
  const int64_t pools_before = host.live_pools();
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_reduce = Seen{};
    options->size_limit = c.size_limit;
    options->diameter_limit = c.diameter_limit;
    g_algorithm_answer = c.algorithm_answer;
    g_reduce_answer = c.reduce_answer;
    // Not 0, so that the 0 the reduction sees must have been written by the top-level solve.
    int32_t final_count = 99;
    EXPECT_EQ(solve(kStandInSteps, 0, &final_count), c.expected_code);
    EXPECT_EQ(solution->status, c.expected_status);
    EXPECT_EQ(g_reduce.calls, c.reductions);
    if (c.reductions > 0) {
      EXPECT_EQ(g_reduce.top_level, 1);
      EXPECT_EQ(g_reduce.final_count, &final_count);
      EXPECT_EQ(g_reduce.final_count_value, 0);
      // solve() passed no final_numbers here, so these four -1 entries are an array the solve made
      // itself.
      EXPECT_EQ(g_reduce.final_numbers, std::vector<int32_t>(4, -1));
      EXPECT_EQ(g_reduce.reduce_pools, 1);
    }
    EXPECT_EQ(host.live_pools(), pools_before) << "every pool of the solve is gone";
  }
  EXPECT_EQ(g_algorithm.top_level, 1);
  // Four links of weight 1, counted from both ends: 2 x 4 = 8.
  EXPECT_EQ(g_algorithm.total_weight, 8.0) << "the node data was filled first";
}

TEST_F(CommSolveTest, NestedSolvePassesOnItsCallersFinalFigures) {
  options->size_limit = 2;
  int32_t final_count = 5;
  // Neither the count of 5 nor this mix of numbers and -1 matches a fresh start of 0 and all -1,
  // so a nested solve that reset them would be noticed.
  std::vector<int32_t> final_numbers = {7, -1, 8, -1};
  ASSERT_EQ(solve(kStandInSteps, 1, &final_count, final_numbers.data()), kStatusOk);
  EXPECT_EQ(g_algorithm.nested, 1);
  EXPECT_EQ(g_algorithm.top_level, 0);
  EXPECT_EQ(g_reduce.top_level, 0);
  EXPECT_EQ(g_reduce.final_count_value, 5);
  EXPECT_EQ(g_reduce.final_numbers, final_numbers);
  EXPECT_EQ(g_reduce.reduce_pools, 0);
}

TEST_F(CommSolveTest, FileModeTakesLinksDegreeAndWeightFlagFromTheFile) {
  const testhost::EdgeList weighted = edge_list(3, {{0, 1}, {1, 2}}, {0.5, 2.0});
  int32_t largest = 0;
  ASSERT_EQ(write(weighted, &largest), kStatusOk);
  ASSERT_EQ(LinkPageFile_OpenForReading(&file), kStatusOk);
  // Three nodes and 4 links, because the pages hold the 2 links once from each end. Node 1 has
  // both, hence degree 2, and the total is 2 x (0.5 + 2.0) = 5.0.
  ASSERT_EQ(commSolveWithSteps(kStandInSteps, &settings, darse, hobrint, nullptr, nullptr, nullptr, nullptr, 3, 4,
                               solution, options, &file, largest, 0, 3, nullptr, nullptr),
            kStatusOk);
  EXPECT_EQ(g_algorithm.file_mode, 1);
  EXPECT_EQ(g_algorithm.links_doubled, 1);
  EXPECT_EQ(g_algorithm.has_weights, 1) << "weights in the pages, though no column is given";
  EXPECT_EQ(g_algorithm.max_degree, 2);
  EXPECT_EQ(g_algorithm.links, 4);
  EXPECT_EQ(g_algorithm.total_weight, 5.0);
}

TEST_F(CommSolveTest, InterruptWhileFillingTheNodeDataLeavesStatusSeven) {
  // Answers "stop" at the first poll, which comes before the algorithm step, so that step must not
  // run at all.
  settings.interrupt_check = [](void*) { return 1; };
  EXPECT_EQ(solve(kStandInSteps), kStatusOk);
  EXPECT_EQ(solution->status, kStatusInterrupted);
  EXPECT_EQ(g_algorithm.calls, 0);
}

TEST_F(CommSolveTest, OutOfMemoryAnywhereFreesWhatTheSolveTook) {
  options->size_limit = 3;
  const int64_t pools_before = host.live_pools();
  sweep_allocation_failures([&] {
    const int32_t code = solve(kStandInSteps);
    // Checked inside the swept function, so it holds after failed solves as well as after the one
    // that succeeds.
    EXPECT_EQ(host.live_pools(), pools_before);
    return code;
  });
  for (int64_t k = 1; k <= 3; ++k) {  // "initApp" twice, "reduceCommSize"
    host.fail_pool_creation_at(k);
    EXPECT_EQ(solve(kStandInSteps), kStatusOutOfMemory) << "pool " << k;
    EXPECT_EQ(host.live_pools(), pools_before);
  }
}

}  // namespace
