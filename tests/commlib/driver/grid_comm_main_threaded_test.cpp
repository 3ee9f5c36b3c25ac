#include <string>
#include <vector>

#include "commlib/base/engine_phases.h"
#include "commlib/driver/level_loop.h"
#include "host/ferqon.h"
#include "host/gulbo.h"
#include "host/suvek.h"
#include "tests/support/engine_fixture.h"

namespace {

// The value does not fit a positive int32_t; the cast gives the negative code that the int32_t
// results are compared with.
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x803fc002u);
constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);

class DriverTest : public EngineTest {
 protected:
  GraphLinkTable* karate() {
    testhost::EdgeList edges;
    std::string error;
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only return from a void
    // function and this one returns the table.
    EXPECT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &edges, &error)) << error;
    return table_of(edges);
  }

  // One run with a fault armed by arm(k) and disarmed by disarm(): 0 and
  // status 0 once k passes every object of its kind, else out of memory with
  // status -2; nothing of the run left either way. Returns the runs that failed.
  template <typename Arm, typename Disarm>
  int64_t sweep(const char* what, GraphLinkTable* table, Arm arm, Disarm disarm) {
    // Counting starts at 1 because 0 is the value the callers pass to disarm a refusal.
    for (int64_t k = 1; k < 2000; ++k) {
      arm(k);
      const int32_t code = run_to_levels(table);
      // Disarmed before the checks, so the refusal cannot outlive the run it was meant for.
      disarm();
      const std::string where = std::string(what) + " " + std::to_string(k);
      expect_nothing_left(where.c_str());
      if (code == 0) {
        EXPECT_EQ(solution->status, 0) << where;
        // The run that succeeds is not counted: with 12 objects in a run, k = 13 is the first to
        // pass and 12 is returned.
        return k - 1;
      }
      EXPECT_EQ(code, kOutOfMemory) << where;
      EXPECT_EQ(solution->status, -2) << where;
      // Another code would probably repeat for each further k, so the sweep stops; -1 also fails
      // the callers' lower bounds.
      if (code != kOutOfMemory) return -1;
    }
    ADD_FAILURE() << what << ": never succeeded";
    return -1;
  }
};

TEST_F(DriverTest, GridRolesAndAMissingSolutionAreRefused) {
  options->engine_threads = 3;
  EXPECT_EQ(gridCommMain(record, kRoleCaptain, 0, karate(), options, nullptr, solution), kBadArgument)
      << "no grid binding";
  EXPECT_EQ(solution->status, -2);
  // Three threads were asked for, so a count of 0 shows that the refusal comes before the first
  // worker is started.
  EXPECT_EQ(host.creations(testhost::ObjectKind::thread), 0);
  EXPECT_EQ(gridCommMain(record, kRoleSoloist, 0, karate(), options, nullptr, nullptr), kBadArgument);
  expect_nothing_left("refused");
}

TEST_F(DriverTest, TheLevelsFindEveryArrayInPlace) {
  options->engine_threads = 2;
  options->seed = 77;
  const int32_t code = run_inspecting(karate(), [](CommApp& app) {
    EXPECT_EQ(app.nodes, 34);
    EXPECT_NE(app.labels, nullptr);
    EXPECT_NE(app.community_sizes, nullptr);
    // The counters must be 0 before the levels begin; the loop covers one counter for each node.
    for (int32_t i = 0; i < app.nodes; ++i) EXPECT_EQ(app.label_counters[i].count, 0);
    EXPECT_EQ(app.engine_state.generator_base, 77);
    for (int32_t k = 0; k < app.thread_count; ++k) {
      EXPECT_NE(app.workers[k].label_scratch, nullptr);
      EXPECT_NE(app.workers[k].score_list, nullptr);
    }
    EXPECT_GT(app.task_times[kTaskReadLinkData], 0.0);
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(solution->status, 0);
  expect_nothing_left("levels");
}

TEST_F(DriverTest, EveryAllocationFailureEndsClean) {
  options->engine_threads = 2;
  GraphLinkTable* table = karate();
  // The lower bound shows that the refusals really struck: a sweep whose first run succeeded would
  // return 0 and prove nothing.
  EXPECT_GT(sweep("allocation", table, [this](int64_t k) { host.fail_allocation_at(k); },
                  [this] { host.fail_allocation_at(0); }),
            10);
  // An allocator may answer a request for zero bytes with null, which looks like a failed
  // allocation. A graph without links is where an empty array could lead to such a request.
  host.answer_zero_bytes_with_null(true);
  EXPECT_EQ(run_to_levels(table_of(edge_list(3, {}))), 0) << "no links: nothing asked of zero bytes";
  host.answer_zero_bytes_with_null(false);
}

TEST_F(DriverTest, EveryHostObjectFailureEndsClean) {
  options->engine_threads = 2;
  GraphLinkTable* table = karate();
  for (testhost::ObjectKind kind : {testhost::ObjectKind::thread, testhost::ObjectKind::event}) {
    EXPECT_GT(sweep("object", table, [this, kind](int64_t k) { host.fail_creation_at(kind, k); },
                    [this, kind] { host.fail_creation_at(kind, 0); }),
              0);
  }
  // Pools have their own switch in the host, apart from the object kinds above, and so need a
  // sweep of their own.
  EXPECT_GT(sweep("pool", table, [this](int64_t k) { host.fail_pool_creation_at(k); },
                  [this] { host.fail_pool_creation_at(0); }),
            0);
}

TEST_F(DriverTest, AMissingExtensionOrJournal) {
  options->engine_threads = 2;
  GraphLinkTable* table = karate();
  for (const char16_t* name : {kFerqonName, kGulboName, kSuvekName}) {
    host.fail_extension(name, true);
    EXPECT_EQ(run_to_levels(table), kOutOfMemory);
    EXPECT_EQ(solution->status, -2);
    // No thread may exist yet when an extension turns out to be missing.
    EXPECT_EQ(host.creations(testhost::ObjectKind::thread), 0);
    expect_nothing_left("extension");
    host.fail_extension(name, false);
  }
  // The journal is the exception among the host objects: with debug output on and the journal
  // refused, the run still returns 0.
  options->debug_level = 1;
  host.fail_creation_at(testhost::ObjectKind::journal, 1);
  EXPECT_EQ(run_to_levels(table), 0) << "a missing journal only skips the debug lines";
  EXPECT_TRUE(handler.texts().empty());
}

}  // namespace

namespace {

// A run tells whoever times it the end of each phase, in the run's order:
// set-up, input, pages, then per level its start, every loop's four phases,
// the split and modularity (twice with the second phase between them), the
// refinement and the output; the clean-up last. A failed run still ends with it.
TEST_F(DriverTest, PhasesEndInTheRunsOrder) {
  options->engine_threads = 2;
  options->resolution_count = 2;
  options->resolutions[1] = 0.5;
  std::vector<int32_t> phases;
  // The callback has no captures and reaches the vector through the context pointer instead.
  const EngineSteps steps{runLevels, &phases, [](void* context, int32_t phase) {
                            static_cast<std::vector<int32_t>*>(context)->push_back(phase);
                          }};
  GraphLinkTable* table = karate();
  ASSERT_EQ(gridCommMainWithSteps(steps, record, kRoleSoloist, 0, table, options, nullptr, solution), 0);
  ASSERT_EQ(solution->status, 0);
  std::vector<int32_t> expected = {kPhaseSetUp, kPhaseInput, kPhasePages};
  size_t at = expected.size();
  ASSERT_EQ(std::vector<int32_t>(phases.begin(), phases.begin() + 3), expected);
  for (int32_t level = 0; level < 2; ++level) {
    ASSERT_LT(at, phases.size());
    EXPECT_EQ(phases[at++], kPhaseLevelStart);
    int32_t loops = 0;
    // The number of loops depends on the graph, so groups of four are consumed until a phase other
    // than the update comes up; at then stands on the split.
    for (; at < phases.size() && phases[at] == kPhaseUpdate; at += 4, ++loops)
      EXPECT_EQ(std::vector<int32_t>(phases.begin() + at, phases.begin() + at + 4),
                (std::vector<int32_t>{kPhaseUpdate, kPhaseGather, kPhaseCount, kPhaseReset}));
    EXPECT_GT(loops, 1) << "level " << level;
    std::vector<int32_t> rest = {kPhaseComponents, kPhaseModularity};
    ASSERT_LT(at + 2, phases.size());
    // Two places past the split comes either the community graph, when the second phase ran, or
    // the refinement. The level's remainder is therefore eight phases long or four.
    if (phases[at + 2] == kPhaseCommunityGraph)
      rest.insert(rest.end(), {kPhaseCommunityGraph, kPhaseMerge, kPhaseComponents, kPhaseModularity});
    rest.insert(rest.end(), {kPhaseRefinement, kPhaseLevelOutput});
    ASSERT_LE(at + rest.size(), phases.size());
    EXPECT_EQ(std::vector<int32_t>(phases.begin() + at, phases.begin() + at + rest.size()), rest) << "level " << level;
    at += rest.size();
  }
  // Exactly one phase may remain after both levels, so an extra or repeated phase fails here.
  ASSERT_EQ(at + 1, phases.size());
  EXPECT_EQ(phases.back(), kPhaseCleanUp);

  // steps still points at this vector, so it is emptied to hold the failing run's phases alone.
  phases.clear();
  host.fail_allocation_at(3);
  EXPECT_EQ(gridCommMainWithSteps(steps, record, kRoleSoloist, 0, table, options, nullptr, solution), kOutOfMemory);
  host.fail_allocation_at(0);
  ASSERT_FALSE(phases.empty());
  EXPECT_EQ(phases.back(), kPhaseCleanUp);
  expect_nothing_left("phases");
}

}  // namespace
