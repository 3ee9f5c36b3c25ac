/*
 * Drives instances through the library's entry table: creating kinds 1 to 4, reading their
 * options, settings and results, handing them work and destroying them. The tests read success as
 * 0 and a refusal mostly as kBad, and they call slots on instances of the wrong kind to see them
 * refuse. A creation that fails can still return an instance, so the test that gets one destroys
 * it. Pools and timer releases are counted by the shared host, and the teardown settles those
 * counts after the test body.
 */
#include <string>

#include "frame/instance.h"
#include "tests/support/bound_table_fixture.h"
#include "tests/support/host_fixture.h"

namespace {

// The value is above INT32_MAX, so the cast gives the negative int32_t -2143305725, the form in
// which the slots return it.
constexpr int32_t kBad = static_cast<int32_t>(0x803fc003u);

// Instances driven through the entry table of the loaded library, as a host does.
class Instances : public BoundTableTest<HostTest> {
 protected:
  // The base teardown has to run first: the extension pool is live during a test, and the host
  // counts no pools only afterwards. The load count includes failed loads, which have no release
  // to match. With one load that failed, 1 - 1 = 0 releases are expected.
  void TearDown() override {
    BoundTableTest<HostTest>::TearDown();
    EXPECT_EQ(host.live_pools(), 0);
    EXPECT_EQ(host.timer_releases(), host.extension_loads(u"mivlox") - failed_timer_loads);
  }
  // The status starts at -99, which is no expected code, so a creation that never writes it fails
  // the check. The instance is handed back even when a failure was expected, and the caller must
  // destroy it.
  GraphExtInstance* create(int32_t kind, int32_t expected_status = 0) {
    int32_t status = -99;
    GraphExtInstance* instance = table->create_instance(table, kind, &status);
    EXPECT_EQ(status, expected_status) << "kind " << kind;
    return instance;
  }

  // A test that makes the timer extension fail has to count the failed loads here, or the teardown
  // waits for releases that never happen.
  int64_t failed_timer_loads = 0;
};

TEST_F(Instances, EveryKindCreatesAndDestroysCleanly) {
  for (int32_t kind = 1; kind <= 4; ++kind) {
    GraphExtInstance* instance = create(kind);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->kind, kind);
    EXPECT_NE(table->get_options(instance), nullptr);
    EXPECT_EQ(table->get_results(instance), nullptr);
    GraphExtSettings* settings = table->get_settings(instance);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->pool, instance->holder->pool);
    EXPECT_NE(settings->timer_service, nullptr);
    EXPECT_EQ(table->destroy_instance(instance), 0);
  }
  // Destroying null counts as success, so a host need not test the pointer first.
  EXPECT_EQ(table->destroy_instance(nullptr), 0);
}

// Kind 5 is the first past the valid range. Destroying such an instance answers kBad again, yet
// the timer it had loaded is released, so that code does not mean the cleanup was skipped.
TEST_F(Instances, UnknownKindGivesAnInstanceThatStillDestroys) {
  GraphExtInstance* instance = create(5, kBad);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(table->get_options(instance), nullptr);
  EXPECT_EQ(table->destroy_instance(instance), kBad);
  EXPECT_EQ(host.timer_releases(), 1);
}

TEST_F(Instances, MissingTimerGivesAnInstanceThatStillDestroys) {
  host.fail_extension(u"mivlox", true);
  failed_timer_loads = 1;
  GraphExtInstance* instance = create(1, kBad);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(table->get_settings(instance), nullptr);
  // The kind is valid here, so destroying answers 0, unlike the instance of an unknown kind.
  EXPECT_EQ(table->destroy_instance(instance), 0);
}

TEST_F(Instances, SettingsAreCopiedAtCreationOnly) {
  ASSERT_EQ(table->set_message_handler(table, &handler), 0);
  GraphExtInstance* instance = create(2);
  GraphExtSettings* settings = table->get_settings(instance);
  EXPECT_EQ(settings->message_handler, &handler);
  EXPECT_EQ(settings->line_width, 0);
  // The line is filled with 1024 spaces and no terminator among them, so the string needs an
  // explicit length.
  EXPECT_EQ(std::u16string(settings->separator_line, 1024), std::u16string(1024, u' '));

  // Changes to the table after creation must not reach the existing instance; its own setters,
  // called further down, do.
  ASSERT_EQ(table->set_line_size(table, 20), 0);
  ASSERT_EQ(table->set_message_handler(table, nullptr), 0);
  EXPECT_EQ(settings->message_handler, &handler);
  EXPECT_EQ(settings->line_width, 0);

  EXPECT_EQ(table->inst_set_line_size(instance, 10), 0);
  // The line is now terminated, so it can be read without a length.
  EXPECT_EQ(std::u16string(settings->separator_line), u"----");
  EXPECT_EQ(table->inst_set_interrupt_check(instance, &owner, [](void*) { return 0; }), 0);
  EXPECT_EQ(settings->interrupt_user_data, &owner);
  EXPECT_EQ(table->destroy_instance(instance), 0);
}

TEST_F(Instances, MemoryUsageSumsThePoolCounters) {
  GraphExtInstance* instance = create(1);
  int64_t in_use = -1, peak = -1;
  ASSERT_EQ(table->get_memory_usage(instance, &in_use, &peak), 0);
  // The pool is asked directly, with no work on the instance in between, so its bytes in use must
  // equal what the slot gave.
  int64_t expected_in_use = 0, expected_peak = 0;
  HostPool* pool = instance->holder->pool;
  pool->get_usage(pool, &expected_in_use, &expected_peak);
  EXPECT_EQ(in_use, expected_in_use);
  EXPECT_GT(in_use, 0);
  EXPECT_EQ(table->destroy_instance(instance), 0);
}

// Option dispatch by kind: a known code of each kind, a code of another kind, doubles, copies and lists.
TEST_F(Instances, OptionsDispatchByKind) {
  struct Case {
    int32_t kind;
    int32_t int_code;        // an option of this kind
    int32_t foreign_code;    // not an option of this kind
    int32_t double_code;     // 0: the kind has no double options
  };
  // A code can belong to several kinds: 254 is foreign to kinds 1 and 2 but known to kind 4, so
  // the instance's kind decides and not the code alone.
  const Case cases[] = {{1, 100, 254, 0}, {2, 100, 254, 0}, {3, 100, 250, 0}, {4, 254, 163, 340}};
  for (const auto& c : cases) {
    GraphExtInstance* instance = create(c.kind);
    int32_t value = -7;
    EXPECT_EQ(table->set_int_option(instance, c.int_code, 3), 0) << c.kind;
    EXPECT_EQ(table->get_int_option(instance, c.int_code, &value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(table->reset_options(instance), 0);
    table->get_int_option(instance, c.int_code, &value);
    EXPECT_NE(value, 3) << "reset restores the default";
    EXPECT_EQ(table->set_int_option(instance, c.foreign_code, 1), kBad) << c.kind;
    EXPECT_EQ(table->get_int_option(instance, c.foreign_code, &value), kBad) << c.kind;

    double real = -1.0;
    if (c.double_code == 0) {
      // 340 is the double option of kind 4, so this also shows that other kinds refuse it.
      for (int32_t code : {0, 100, 340}) {
        EXPECT_EQ(table->set_double_option(instance, code, 0.5), kBad);
        EXPECT_EQ(table->get_double_option(instance, code, &real), kBad);
      }
      // A refused read leaves the caller's value as it was.
      EXPECT_EQ(real, -1.0);
    } else {
      EXPECT_EQ(table->set_double_option(instance, c.double_code, 0.25), 0);
      EXPECT_EQ(table->get_double_option(instance, c.double_code, &real), 0);
      EXPECT_EQ(real, 0.25);
    }

    void* source = table->get_options(instance);
    // Only kind 3 accepts a copy, here of its own options onto themselves. A null source is
    // refused for every kind.
    EXPECT_EQ(table->copy_options(instance, source), c.kind == 3 ? 0 : kBad);
    EXPECT_EQ(table->copy_options(instance, nullptr), kBad);
    const double resolutions[2] = {1.0, 0.5};
    // Success must coincide with kind 4; for the other kinds any nonzero code passes.
    EXPECT_EQ(table->set_double_list_option(instance, 400, 2, resolutions) == 0, c.kind == 4);
    EXPECT_EQ(table->destroy_instance(instance), 0);
  }
  EXPECT_TRUE(handler.reports().empty());
}

TEST_F(Instances, ResultEntriesBeforeAnyRun) {
  for (int32_t kind = 1; kind <= 4; ++kind) {
    GraphExtInstance* instance = create(kind);
    int32_t value = 0;
    // Code 500 is answered even while there are no results, with -1 as its value.
    EXPECT_EQ(table->get_int_result(instance, 500, &value), 0);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(table->get_int_result(instance, 506, &value), kBad);
    double seconds = 0.0;
    EXPECT_EQ(table->get_ptr_result(instance, 700, &seconds), kBad);
    for (auto unsupported : table->unsupported) EXPECT_EQ(unsupported(), kBad);
    // Starts at 0, so the kBad checked below must have been written by the call.
    int32_t status = 0;
    EXPECT_EQ(table->get_centrality_array(instance, 1100, &status), nullptr);
    EXPECT_EQ(status, kBad);
    EXPECT_EQ(table->get_centrality_int_array(instance, 920, &status), nullptr);
    EXPECT_EQ(table->get_summary_counts(instance), nullptr);
    EXPECT_EQ(table->get_summary_group_counts(instance), nullptr);
    EXPECT_EQ(table->get_summary_node_arrays(instance), nullptr);
    EXPECT_EQ(table->destroy_instance(instance), 0);
  }
}

TEST_F(Instances, ReachWorkRecordsComeAndGoThroughTheirSlots) {
  GraphExtInstance* reach = create(2);
  GraphExtInstance* summary = create(1);
  int32_t status = -99;
  GraphReachWork* work = table->create_reach_work(reach, 5, &status);
  EXPECT_EQ(status, 0);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(table->create_reach_work(reach, -1, &status), nullptr);
  EXPECT_EQ(status, kBad);
  EXPECT_EQ(table->create_reach_work(summary, 5, &status), nullptr);
  EXPECT_EQ(status, kBad);
  // The refused free must leave the record intact, since the next call frees it through the
  // instance that made it.
  EXPECT_EQ(table->free_reach_work(summary, work), kBad);
  EXPECT_EQ(table->free_reach_work(reach, work), 0);
  EXPECT_EQ(table->destroy_instance(summary), 0);
  EXPECT_EQ(table->destroy_instance(reach), 0);
}

TEST_F(Instances, CentralityStatesComeAndGoThroughTheirSlots) {
  GraphExtInstance* centrality = create(3);
  GraphExtInstance* reach = create(2);
  ASSERT_EQ(table->set_int_option(centrality, 203, 3), 0);
  int32_t status = -99;
  GraphCentrState* state = table->create_centrality_state(centrality, 10, 20, 1, &status);
  EXPECT_EQ(status, 0);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(table->create_centrality_state(centrality, -5, 20, 1, &status), nullptr);
  EXPECT_EQ(status, kBad);
  EXPECT_EQ(table->create_centrality_state(reach, 10, 20, 1, &status), nullptr);
  EXPECT_EQ(status, kBad);

  // A host-made state is not the instance's results: freeing it leaves them alone.
  EXPECT_EQ(table->free_centrality_state(reach, state), kBad);
  EXPECT_EQ(table->free_centrality_state(centrality, state), 0);
  EXPECT_EQ(table->get_results(centrality), nullptr);
  EXPECT_EQ(table->destroy_instance(reach), 0);
  EXPECT_EQ(table->destroy_instance(centrality), 0);
}

// A community run without its input still leaves fresh results, failed.
TEST_F(Instances, CommunityRunsWithoutInputLeaveFailedResults) {
  GraphExtInstance* community = create(4);
  GraphExtInstance* summary = create(1);
  int32_t status = 0;
  // The two runs answer a missing input differently, -1 here and kBad for the links, but both
  // leave -2 under code 500.
  EXPECT_EQ(table->run_community(community, nullptr), -1);
  EXPECT_EQ(table->get_int_result(community, 500, &status), 0);
  EXPECT_EQ(status, -2);
  void* first = table->get_results(community);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(table->run_community_links(community, nullptr), kBad);
  EXPECT_EQ(table->get_int_result(community, 500, &status), 0);
  EXPECT_EQ(status, -2);
  EXPECT_NE(table->get_results(community), nullptr);
  // An instance of another kind gives kBad and not -1, so the kind is judged before the missing
  // input.
  EXPECT_EQ(table->run_community(summary, nullptr), kBad);
  EXPECT_EQ(table->run_summary(summary, nullptr), kBad);
  EXPECT_EQ(table->destroy_instance(summary), 0);
  EXPECT_EQ(table->destroy_instance(community), 0);
}

// Every allocation of a creation can fail: the documented code, and nothing left behind.
TEST_F(Instances, CreationSurvivesEveryAllocationFailure) {
  for (int32_t kind = 1; kind <= 4; ++kind) {
    // The loop has no bound of its own: k grows until it passes the last allocation of a creation.
    // If a creation made 12, k = 13 would succeed and end the loop.
    for (int64_t k = 1;; ++k) {
      host.fail_allocation_at(k);
      int32_t status = -99;
      GraphExtInstance* instance = table->create_instance(table, kind, &status);
      // Switched off before anything else runs, so the failure cannot strike the destruction
      // below.
      host.fail_allocation_at(0);
      if (status == 0) {
        EXPECT_EQ(table->destroy_instance(instance), 0);
        break;
      }
      EXPECT_EQ(status, static_cast<int32_t>(0x803fc002u)) << "kind " << kind << " k " << k;
      // Depending on how far the creation got, it returns null or a partly built instance, which
      // still has to be destroyed before the pools are counted.
      if (instance != nullptr) {
        EXPECT_EQ(table->destroy_instance(instance), 0) << "kind " << kind << " k " << k;
      }
      EXPECT_EQ(host.live_pools(), 1) << "only the extension pool stays";
    }
  }
}

// Before the instance record exists: nothing comes back and no pool stays.
TEST_F(Instances, CreationWithoutAPoolOrABoundKernel) {
  struct Case {
    const char* name;
    bool pool_fails;
    bool kernel_bound;
    int32_t status;
  };
  const Case cases[] = {
      {"the pool cannot be created", true, true, static_cast<int32_t>(0x803fc002u)},
      {"no kernel was bound", false, false, kBad},
  };
  for (const Case& c : cases) {
    host.fail_pool_creation(c.pool_fails);
    if (!c.kernel_bound) library.extent(nullptr);
    int32_t status = 0;
    EXPECT_EQ(table->create_instance(table, 1, &status), nullptr) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(host.live_pools(), 1) << c.name;
    // Both faults are undone for the next case and for the teardown.
    host.fail_pool_creation(false);
    library.extent(host.kernel());
  }
}

}  // namespace
