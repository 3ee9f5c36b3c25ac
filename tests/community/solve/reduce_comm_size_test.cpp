// reduceCommSize after a stand-in first level: which communities are final,
// the order of the final numbers, nested solves of the rest, the diameter
// warning, the progress rows, leftover nodes, the stored level's resolution,
// interrupts and failures.
#include <map>
#include <vector>

#include "community/runs/comm_runs.h"
#include "community/solution_memory.h"
#include "community/solve/comm_run_local.h"
#include "community/solve/comm_solve.h"
#include "community/solve/reduce_comm_size.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/community_run_fixture.h"

namespace {

constexpr uint32_t kDiameterAboveLimit = 0x82fff327u;
constexpr uint32_t kReductionStart = 0x82fff334u;
constexpr uint32_t kProgressHeader = 0x82fff335u;
// Its arguments are compared as whole rows: the first-level number of the community solved again,
// its nodes and its links.
constexpr uint32_t kProgressRow = 0x82fff336u;

// The first level the stand-in algorithm stores, one community per node.
std::vector<int32_t> g_first_level;

// Takes the algorithm's place so that the reduction starts from a known partition. g_first_level
// needs one entry for each of app's nodes, numbered from 0 without gaps, as the count is taken as
// the highest number plus one: {0, 0, 1, 1, 1, 1} gives 2.
int32_t store_first_level(CommApp* app, CommSolution* solution) {
  const int32_t code = initSingleLevelResults(solution, app->nodes, 1.0);
  if (code != kStatusOk) return code;
  // Taken from the solution's own level pool, so the array lives and goes with the level it
  // belongs to.
  auto* numbers = static_cast<int32_t*>(host_pool_alloc(solution->level_pool, g_first_level.size() * 4, false));
  if (numbers == nullptr) {
    // initSingleLevelResults has already run; with levels left above 0 a reader would look at
    // community_numbers[0], which was not set here.
    solution->levels = 0;  // no level arrays in use
    return kStatusOutOfMemory;
  }
  int32_t communities = 0;
  for (size_t v = 0; v < g_first_level.size(); ++v) {
    numbers[v] = g_first_level[v];
    communities = std::max(communities, g_first_level[v] + 1);
  }
  solution->community_numbers[0] = numbers;
  solution->communities[0] = communities;
  return kStatusOk;
}

const CommSolveSteps kFirstLevelSteps{store_first_level, reduceCommSize};

// Each node's community renumbered by first appearance, to compare partitions.
std::vector<int32_t> canonical(const std::vector<int32_t>& numbers) {
  std::map<int32_t, int32_t> seen;
  std::vector<int32_t> out;
  // emplace leaves a known number's entry alone and hands back its first value; a new number gets
  // the count seen so far, read before the insertion. So {1, 1, 0} becomes {0, 0, 1}, and two
  // numberings of one partition compare equal.
  for (int32_t k : numbers) out.push_back(seen.emplace(k, static_cast<int32_t>(seen.size())).first->second);
  return out;
}

class ReduceCommSizeTest : public CommunityRunTest {
 protected:
  int32_t solve(const testhost::EdgeList& edges) {
    // The solve gets bare pointers into these vectors, so they are copied into the fixture first;
    // a caller may pass a temporary, and a test can go on using kept after the call.
    kept = edges;
    new_solution();
    int32_t final_count = 0;
    return commSolveWithSteps(kFirstLevelSteps, &settings, darse, hobrint, kept.from.data(), kept.to.data(),
                              kept.weights.empty() ? nullptr : kept.weights.data(), nullptr, kept.node_count,
                              static_cast<int64_t>(kept.from.size()), solution, options, nullptr, 0, 0,
                              kept.node_count, &final_count, nullptr);
  }

  // Disjoint paths numbered one after another: {5, 8} gives nodes 0 to 4 and 5 to 12, with 4 + 7
  // links and none between 4 and 5.
  static testhost::EdgeList paths(const std::vector<int32_t>& lengths) {
    Links links;
    int32_t first = 0;
    for (int32_t length : lengths) {
      for (int32_t v = first; v + 1 < first + length; ++v) links.push_back({v, v + 1});
      first += length;
    }
    return edge_list(first, links);
  }

  std::vector<std::vector<int64_t>> progress_rows() const {
    std::vector<std::vector<int64_t>> out;
    for (const testhost::RecordedReport& report : handler.reports_with(kProgressRow)) {
      std::vector<int64_t> row;
      for (const testhost::MessageArgument& argument : report.arguments) row.push_back(std::get<int64_t>(argument));
      out.push_back(row);
    }
    return out;
  }

  testhost::EdgeList kept;
};

TEST_F(ReduceCommSizeTest, FinalCommunitiesFirstThenTheirPartsSolvedAgain) {
  const testhost::EdgeList two_triangles = edge_list(6, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {2, 3}});
  // 2-3 and 4-5 weigh 5.0 and 3-4 1.0: the 4 nodes part in two pairs.
  const testhost::EdgeList pair_and_four =
      edge_list(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}, {1.0, 1.0, 5.0, 1.0, 5.0});
  // Node 3 has no links at all, yet the first level below puts it with the triangle.
  const testhost::EdgeList triangle_isolated_pair = edge_list(6, {{0, 1}, {1, 2}, {2, 0}, {4, 5}});
  // A path of n nodes has diameter n - 1: here 4 and 7.
  const testhost::EdgeList five_and_eight = paths({5, 8});
  const testhost::EdgeList eight = paths({8});
  struct ReduceCase {
    const char* name;
    const testhost::EdgeList* edges;
    std::vector<int32_t> first_level;
    int32_t size_limit, diameter_limit, combination;
    std::vector<int32_t> numbers;  // final communities; -1: any part numbered after the final ones
    std::vector<std::vector<int64_t>> rows;  // re-solved: community, nodes, links
    bool warned;
  };
  // First-level communities within the limits are numbered from 0 in their order, the parts of the
  // others follow, and nodes without inside links come last. In the third case community 1 fits
  // and becomes 0, the triangle of community 0 becomes 1 and node 3 becomes 2. Its row {0, 3, 3}
  // counts the triangle without node 3. With combination 0 one limit met is enough; with 1 both
  // must hold, so 8 nodes of diameter 7 fail the pair 8 and 6.
  const ReduceCase cases[] = {
      {"size 3 on two triangles: both final", &two_triangles, {0, 0, 0, 1, 1, 1}, 3, 0, 0, {0, 0, 0, 1, 1, 1}, {},
       false},
      {"size 2: the pair first, the four in two pairs", &pair_and_four, {0, 0, 1, 1, 1, 1}, 2, 0, 0,
       {0, 0, 1, 1, 2, 2}, {{1, 4, 3}}, false},
      {"a node without inside links numbered last", &triangle_isolated_pair, {0, 0, 0, 0, 1, 1}, 3, 0, 0,
       {1, 1, 1, 2, 0, 0}, {{0, 3, 3}}, false},
      {"diameter 5: five nodes final unmeasured, eight split", &five_and_eight,
       {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 5, 0, {0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1},
       {{1, 8, 7}}, false},
      {"diameter 2, one path of 8: kept and warned of", &eight, std::vector<int32_t>(8, 0), 0, 2, 0,
       std::vector<int32_t>(8, 0), {}, true},
      {"diameter 7, one path of 8: within", &eight, std::vector<int32_t>(8, 0), 0, 7, 0, std::vector<int32_t>(8, 0),
       {}, false},
      {"both limits, either suffices", &five_and_eight, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, 8, 2, 0,
       {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, {}, false},
      {"both limits, neither holds", &five_and_eight, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, 6, 6, 0,
       {0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1}, {{1, 8, 7}}, false},
      {"both limits, both hold", &five_and_eight, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, 8, 7, 1,
       {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, {}, false},
      {"both limits, both must hold", &five_and_eight, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, 8, 6, 1,
       {0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1}, {{1, 8, 7}}, false},
  };
  options->algorithm = 10;
  options->print_level = 3;
  for (const ReduceCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_first_level = c.first_level;
    options->size_limit = c.size_limit;
    options->diameter_limit = c.diameter_limit;
    options->limit_combination = c.combination;
    handler.clear();
    ASSERT_EQ(solve(*c.edges), kStatusOk);
    ASSERT_EQ(solution->status, kStatusOk);
    ASSERT_EQ(solution->levels, 1);
    const std::vector<int32_t> numbers = level_numbers();
    int32_t last_final = -1;
    for (size_t v = 0; v < numbers.size(); ++v) {
      // An expected -1 leaves the number open, as the way the eight path nodes split is not fixed
      // here. The second loop needs the highest final number, so the two loops cannot be joined.
      if (c.numbers[v] >= 0) {
        EXPECT_EQ(numbers[v], c.numbers[v]) << "node " << v;
        last_final = std::max(last_final, numbers[v]);
      }
    }
    for (size_t v = 0; v < numbers.size(); ++v)
      if (c.numbers[v] < 0) { EXPECT_GT(numbers[v], last_final) << "node " << v; }
    EXPECT_EQ(solution->communities[0], *std::max_element(numbers.begin(), numbers.end()) + 1);
    EXPECT_EQ(progress_rows(), c.rows);
    EXPECT_EQ(handler.reports_with(kProgressHeader).size(), c.rows.empty() ? 0u : 1u);
    EXPECT_EQ(handler.reports_with(kReductionStart).size(), 1u);
    EXPECT_EQ(handler.reports_with(kDiameterAboveLimit).size(), c.warned ? 1u : 0u);
  }
}

// The parts of the path of 8 each keep within the diameter limit of 5.
TEST_F(ReduceCommSizeTest, PartsSolvedAgainMeetTheLimit) {
  options->algorithm = 10;
  options->diameter_limit = 2;
  // Node 7 alone has diameter 0 and is final, so it takes number 0. Nodes 0 to 6 span 6 links,
  // above the limit of 2, and their parts get numbers from 1.
  g_first_level = std::vector<int32_t>(8, 0);
  g_first_level[7] = 1;
  ASSERT_EQ(solve(paths({8})), kStatusOk);
  const std::vector<int32_t> numbers = level_numbers();
  EXPECT_EQ(numbers[7], 0) << "final at once";
  std::map<int32_t, std::vector<int32_t>> members;
  for (int32_t v = 0; v < 7; ++v) members[numbers[static_cast<size_t>(v)]].push_back(v);
  EXPECT_GT(members.size(), 1u);
  // Members were added in ascending order, so front and back are the ends of the part. On a path
  // the distance is the difference of node numbers, and a part without a gap has one node more
  // than that.
  for (const auto& [community, nodes] : members) {
    EXPECT_GT(community, 0);
    EXPECT_LE(nodes.back() - nodes.front(), 2) << "a part of the path spans at most 2 links";
    EXPECT_EQ(nodes.back() - nodes.front() + 1, static_cast<int32_t>(nodes.size())) << "parts are connected";
  }
}

// Karate through the driver (multi-level from the link pages, label
// propagation in memory) with size limit 10 or diameter limit 2: every
// final community is connected, and one above 10 nodes is warned of.
TEST_F(ReduceCommSizeTest, KarateWithASizeLimitThroughTheDriver) {
  constexpr uint32_t kAboveSizeLimit = 0x82fff326u;
  const testhost::EdgeList graph = karate();
  GraphLinkTable* table = table_of(graph);
  struct Limits {
    int32_t algorithm, size, diameter;
  };
  // A limit of 0 is off, so each algorithm runs once under a size limit and once under a diameter
  // limit.
  for (const Limits& limits : {Limits{10, 10, 0}, Limits{11, 10, 0}, Limits{10, 0, 2}, Limits{11, 0, 2}}) {
    SCOPED_TRACE(testing::Message() << limits.algorithm << " " << limits.size << " " << limits.diameter);
    options->algorithm = limits.algorithm;
    options->size_limit = limits.size;
    options->diameter_limit = limits.diameter;
    handler.clear();
    new_solution();
    ASSERT_EQ(commRunLocal(table, options, solution), kStatusOk);
    ASSERT_EQ(solution->status, kStatusOk);
    ASSERT_EQ(solution->levels, 1);
    const std::vector<int32_t> numbers = level_numbers();
    const std::vector<int32_t> sizes = level_sizes();
    // Whether some community kept more than 10 nodes; the warning is expected once per run,
    // however many do.
    bool above = false;
    for (int32_t k = 0; k < solution->communities[0]; ++k) {
      // Connected: a search over the inside links reaches every member.
      std::vector<int32_t> members;
      for (int32_t v = 0; v < graph.node_count; ++v)
        if (numbers[static_cast<size_t>(v)] == k) members.push_back(v);
      ASSERT_FALSE(members.empty()) << k;
      EXPECT_EQ(sizes[static_cast<size_t>(k)], static_cast<int32_t>(members.size()));
      above = above || members.size() > 10;
      std::vector<bool> reached(static_cast<size_t>(graph.node_count), false);
      std::vector<int32_t> stack = {members[0]};
      reached[static_cast<size_t>(members[0])] = true;
      size_t count = 1;
      while (!stack.empty()) {
        const int32_t v = stack.back();
        stack.pop_back();
        for (size_t i = 0; i < graph.from.size(); ++i) {
          // A link may be met from either end, so both are tried; it leads on only if its far end
          // is in community k and not yet reached.
          const int32_t ends[2] = {graph.from[i], graph.to[i]};
          for (int e = 0; e < 2; ++e) {
            const int32_t far = ends[1 - e];
            if (ends[e] != v || numbers[static_cast<size_t>(far)] != k || reached[static_cast<size_t>(far)]) continue;
            // Marked when pushed, not when taken off the stack; otherwise a node with two reached
            // neighbours could be counted twice.
            reached[static_cast<size_t>(far)] = true;
            stack.push_back(far);
            ++count;
          }
        }
      }
      EXPECT_EQ(count, members.size()) << "community " << k << " is connected";
    }
    if (limits.size != 0) { EXPECT_EQ(handler.reports_with(kAboveSizeLimit).size(), above ? 1u : 0u); }
  }
  expect_nothing_left("karate");
}

// The reduced level keeps the resolution the run solved at, in its record and
// in the run's level note, however the last nested solve ended. Label
// propagation is settled to one resolution of 1 by the run, so its runs
// also go straight to the solve.
TEST_F(ReduceCommSizeTest, TheReducedLevelKeepsTheRunsResolution) {
  constexpr uint32_t kLevelLine = 0x82fff32bu;
  GraphLinkTable* table = table_of(karate());
  struct ResolutionCase {
    int32_t algorithm;
    double resolution;
    int32_t size_limit, diameter_limit;
    bool through_run;
    double expected;
  };
  const ResolutionCase cases[] = {
      {10, 0.5, 12, 0, true, 0.5},  {10, 0.7, 5, 0, true, 0.7},   {10, 0.5, 16, 0, true, 0.5},
      {10, 0.5, 0, 2, true, 0.5},   {11, 0.5, 5, 0, true, 1.0},
      {11, 0.5, 5, 0, false, 0.5},  {11, 0.5, 0, 2, false, 0.5},  {10, 0.5, 5, 0, false, 0.5},
  };
  options->print_level = 1;
  for (const ResolutionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm << " at " << c.resolution << ", limits "
                                    << c.size_limit << " " << c.diameter_limit << (c.through_run ? ", run" : ""));
    options->algorithm = c.algorithm;
    use_resolutions({c.resolution});
    options->size_limit = c.size_limit;
    options->diameter_limit = c.diameter_limit;
    handler.clear();
    new_solution();
    if (c.through_run) {
      ASSERT_EQ(GraphComm_RunLinks(table, options, solution), kStatusOk);
    } else {
      int32_t final_count = 0;
      // Goes around the run, so the options' resolution reaches the solve unchanged: algorithm 11
      // at 0.5 keeps 0.5 here and gets 1.0 through the run.
      ASSERT_EQ(commSolve(&settings, darse, hobrint, table->from, table->to, nullptr, nullptr, table->node_count,
                          table->link_count, solution, options, nullptr, 0, 0, table->node_count, &final_count,
                          nullptr),
                kStatusOk);
    }
    ASSERT_EQ(solution->status, kStatusOk);
    ASSERT_EQ(solution->levels, 1);
    EXPECT_EQ(solution->resolutions[0], c.expected);
    if (!c.through_run) continue;
    // Only the run is asked for a level note; the note's first argument is the resolution.
    const auto notes = handler.reports_with(kLevelLine);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(std::get<double>(notes[0].arguments.at(0)), c.expected);
  }
  expect_nothing_left("karate");
}

// The link pages leave self-links out: the paged reduction groups only the
// links it read. Two triangles joined by a link, self-links on every node.
TEST_F(ReduceCommSizeTest, SelfLinksOfAPagedProblemAreNotGrouped) {
  Links links = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {2, 3}};
  for (int32_t v = 0; v < 6; ++v) links.push_back({v, v});
  GraphLinkTable* table = table_of(edge_list(6, links));
  options->algorithm = 10;
  // A triangle has 3 nodes: at limit 3 it is final at once, at 2 it is solved again and has to
  // come back whole.
  for (const int32_t limit : {3, 2}) {
    SCOPED_TRACE(limit);
    options->size_limit = limit;
    new_solution();
    ASSERT_EQ(commRunLocal(table, options, solution), kStatusOk);
    ASSERT_EQ(solution->status, kStatusOk);
    const std::vector<int32_t> numbers = level_numbers();
    EXPECT_EQ(canonical(numbers), (std::vector<int32_t>{0, 0, 0, 1, 1, 1})) << "a triangle does not split";
  }
  expect_nothing_left("self-links");
}

TEST_F(ReduceCommSizeTest, AnInterruptInsideAnEstimateLeavesStatusSevenAndNoLevel) {
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  options->diameter_limit = 2;
  // Both halves are paths of 4 nodes with diameter 3, above the limit of 2, so neither can be
  // final without an estimate.
  g_first_level = {0, 0, 0, 0, 1, 1, 1, 1};
  const int64_t pools = host.live_pools();
  interrupt.stop_after(1);  // the node data polls once, then the first estimate
  ASSERT_EQ(solve(paths({8})), kStatusOk);
  EXPECT_EQ(solution->status, kStatusInterrupted);
  // The stored first level is withdrawn: an interrupted run leaves no partition that ignores the
  // limits.
  EXPECT_EQ(solution->levels, 0);
  EXPECT_GT(interrupt.polls(), 1);
  EXPECT_EQ(solution->level_pool, nullptr);
  EXPECT_EQ(host.live_pools(), pools - 1) << "the level pool went with the levels";
}

TEST_F(ReduceCommSizeTest, GulboFailuresAreOutOfMemory) {
  options->size_limit = 2;
  // Both communities of 4 exceed the size limit of 2, so the solve cannot end before the reduction
  // has needed gulbo.
  g_first_level = {0, 0, 0, 0, 1, 1, 1, 1};
  struct GulboCase {
    const char* name;
    bool missing;
    int64_t failing_call;
    int32_t answer;
  };
  // failing_call counts gulbo's calls from 1, and answer is what the failing one returns; 0
  // switches the fault off, as the reset after the solve does.
  const GulboCase cases[] = {
      {"no gulbo", true, 0, 0},
      {"no table", false, 1, 0},
      {"key information refused", false, 2, 9},
      {"a put answers neither new nor present", false, 4, 2},
  };
  for (const GulboCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.fail_extension(kGulboName, c.missing);
    extensions.gulbo.faults().fail_call_at(c.failing_call, c.answer);
    EXPECT_EQ(solve(paths({8})), kStatusOutOfMemory);
    // Both faults are lifted before the checks, so that one row does not spoil the next.
    host.fail_extension(kGulboName, false);
    extensions.gulbo.faults().fail_call_at(0, 0);
    EXPECT_EQ(solution->levels, 0);
    EXPECT_EQ(extensions.gulbo.live_maps(), 0);
    EXPECT_EQ(extensions.gulbo.live_handles(), 0);
  }
}

// Every allocation and pool of the top-level reduction and its nested
// solves failed in turn: 0x803fc002, no level, nothing live.
TEST_F(ReduceCommSizeTest, EveryAllocationFailureLeavesNothing) {
  for (int32_t algorithm : {10, 11}) {
    SCOPED_TRACE(algorithm);
    options->algorithm = algorithm;
    options->size_limit = 2;
    // The pair is final and the four nodes are solved again, so the failures also strike inside a
    // nested solve.
    g_first_level = {0, 0, 1, 1, 1, 1};
    const testhost::EdgeList edges = edge_list(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}, {1.0, 1.0, 5.0, 1.0, 5.0});
    // This run gives the reference numbering and also fills kept, whose arrays the loop below
    // passes on.
    ASSERT_EQ(solve(edges), kStatusOk);
    const std::vector<int32_t> unfaulted = level_numbers();
    int32_t code = kStatusOutOfMemory;
    // Failing allocation k and then k + 1 covers them in order; the loop ends when a solve makes
    // fewer than k allocations and succeeds. The bound of 2000 stops a run that keeps failing, and
    // the check after the loop then reports it.
    for (int64_t k = 1; code != kStatusOk && k < 2000; ++k) {
      new_solution();
      // Measured without the level pool, which a failed run may have destroyed.
      freeSolutionMemory(solution);
      const int64_t pools = host.live_pools();
      const int64_t blocks = host.live_blocks();
      // Created before the failure is armed, so that k counts the allocations of the solve alone.
      createSolutionMemory(solution);
      host.fail_allocation_at(k);
      int32_t final_count = 0;
      // Not called through solve(), whose new_solution() would replace the solution prepared here
      // and add its own allocations to the count.
      code = commSolveWithSteps(kFirstLevelSteps, &settings, darse, hobrint, kept.from.data(), kept.to.data(),
                                kept.weights.data(), nullptr, kept.node_count, 5, solution, options, nullptr, 0, 0,
                                kept.node_count, &final_count, nullptr);
      // Disarmed before the checks and the release, which must not run into a failure meant for
      // the solve.
      host.fail_allocation_at(0);
      EXPECT_EQ(extensions.gulbo.live_maps(), 0) << k;
      EXPECT_EQ(extensions.ferqon.live_trees(), 0) << k;
      if (code == kStatusOk) {
        EXPECT_EQ(level_numbers(), unfaulted);
        break;
      }
      EXPECT_EQ(code, kStatusOutOfMemory) << k;
      // Only the first level, stored before the reduction failed, may stay:
      // never a numbering of a part solved again.
      if (solution->levels != 0) { EXPECT_EQ(level_numbers(), g_first_level) << k; }
      freeSolutionMemory(solution);
      // Compared with the counts taken while the solution had no memory, hence the release just
      // before.
      EXPECT_EQ(host.live_pools(), pools) << k;
      EXPECT_EQ(host.live_blocks(), blocks) << k;
    }
    EXPECT_EQ(code, kStatusOk);
  }
}

}  // namespace
