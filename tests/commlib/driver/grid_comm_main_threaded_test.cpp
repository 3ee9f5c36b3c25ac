#include <string>

#include "host/ferqon.h"
#include "host/gulbo.h"
#include "host/suvek.h"
#include "tests/support/engine_fixture.h"

namespace {

constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x803fc002u);
constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);

class DriverTest : public EngineTest {
 protected:
  GraphLinkTable* karate() {
    testhost::EdgeList edges;
    std::string error;
    EXPECT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &edges, &error)) << error;
    return table_of(edges);
  }

  // One run with a fault armed by arm(k) and disarmed by disarm(): 0 and
  // status 0 once k passes every object of its kind, else out of memory with
  // status -2; nothing of the run left either way. Returns the runs that failed.
  template <typename Arm, typename Disarm>
  int64_t sweep(const char* what, GraphLinkTable* table, Arm arm, Disarm disarm) {
    for (int64_t k = 1; k < 2000; ++k) {
      arm(k);
      const int32_t code = run_to_levels(table);
      disarm();
      const std::string where = std::string(what) + " " + std::to_string(k);
      expect_nothing_left(where.c_str());
      if (code == 0) {
        EXPECT_EQ(solution->status, 0) << where;
        return k - 1;
      }
      EXPECT_EQ(code, kOutOfMemory) << where;
      EXPECT_EQ(solution->status, -2) << where;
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
  EXPECT_GT(sweep("allocation", table, [this](int64_t k) { host.fail_allocation_at(k); },
                  [this] { host.fail_allocation_at(0); }),
            10);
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
    EXPECT_EQ(host.creations(testhost::ObjectKind::thread), 0);
    expect_nothing_left("extension");
    host.fail_extension(name, false);
  }
  options->debug_level = 1;
  host.fail_creation_at(testhost::ObjectKind::journal, 1);
  EXPECT_EQ(run_to_levels(table), 0) << "a missing journal only skips the debug lines";
  EXPECT_TRUE(handler.texts().empty());
}

}  // namespace
