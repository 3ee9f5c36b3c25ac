#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "commlib/base/engine_messages.h"
#include "commlib/recursion/lp_recur.h"
#include "commlib/recursion/recur_hooks.h"
#include "community/solution_memory.h"
#include "host/host_sync.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/partition.h"
#include "tests/support/recursion_faults.h"

namespace {

int32_t failing_job(RecurWorker* worker) {
  if (worker->current == nullptr) return 0;
  return static_cast<int32_t>(0x803fc002u);
}

// A job that holds its worker until the test lets it go, then solves its
// chunk. Held, it makes the host's waits fail, wakes the driver's wait for
// it and keeps the host clock moving on, so that the stop gives up on it.
struct HeldJob {
  testhost::FakeHost* host = nullptr;
  std::atomic<RecurPool*> pool{nullptr};
  std::atomic<bool> let_go{false};
  std::atomic<int32_t> status{-1};
};
HeldJob* g_held = nullptr;

int32_t held_job(RecurWorker* worker) {
  if (worker->current == nullptr) return 0;
  g_held->pool = worker->pool;
  g_held->host->fail_waits_at_once(1);
  host_event_post(worker->pool->worker_exit[worker->index], 0);
  for (double clock = 0.0; !g_held->let_go.load(); clock += 1e4) {
    g_held->host->set_fake_clock(clock, 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  g_held->status = recurSolveJob(worker);
  return g_held->status;
}

// Two triangles joined by a link (nodes 0 to 5) and a pair (6, 7).
const std::vector<std::pair<int32_t, int32_t>> kTrianglesAndPair = {{0, 1}, {1, 2}, {0, 2}, {3, 4},
                                                                    {4, 5}, {3, 5}, {2, 3}, {6, 7}};

class LpRecurTest : public EngineTest {
 protected:
  struct Outcome {
    int32_t code = -1;
    std::vector<int32_t> labels;
    int32_t count = -1;
    bool options_kept = false;
  };

  // Runs the refinement on the labelling after the input, with the size limit.
  Outcome refine(const testhost::EdgeList& edges, const std::vector<int32_t>& labels, int32_t limit,
                 const std::function<void()>& arm = [] {}, const RecurHooks& hooks = RecurHooks_SingleMachine()) {
    Outcome outcome;
    EXPECT_EQ(run_inspecting(table_of(edges), [&](CommApp& app) {
      std::copy(labels.begin(), labels.end(), app.labels);
      int32_t count = 0;
      for (int32_t label : labels) count = std::max(count, label + 1);
      std::vector<int32_t> sizes(static_cast<size_t>(count));
      for (int32_t label : labels) ++sizes[static_cast<size_t>(label)];
      app.community_count = count;
      app.options.size_limit = limit;
      const CommOptions before = app.options;
      arm();
      outcome.code = lpRecurWithHooks(&app, app.labels, sizes.data(), hooks);
      disarm_recursion_faults(host);
      outcome.options_kept = std::memcmp(&before, &app.options, sizeof before) == 0;
      outcome.labels.assign(app.labels, app.labels + app.nodes);
      outcome.count = app.community_count;
      return 0;
    }), 0);
    return outcome;
  }

  // The run's own checks, and no pool of the refinement or its sub-solves.
  void expect_nothing_left(const std::string& what) {
    EngineTest::expect_nothing_left(what.c_str());
    for (const std::string& name : host.live_pool_names())
      EXPECT_TRUE(name != "lpRecurT" && name != "qv_app Pool" && name != "lp worker pool" &&
                  name != "createSolutionMemory" && name != "reduceCommSize" && name != "commMainOld_new" &&
                  name != "initApp")
          << what << ": pool " << name;
  }

  int64_t recursion_threads() {
    int64_t n = 0;
    for (const std::string& name : host.thread_names()) n += name == "worker thread" ? 1 : 0;
    return n;
  }
};

TEST_F(LpRecurTest, LargeCommunitiesSplitSmallOnesKeepTheirNodes) {
  struct Case {
    std::string name;
    std::vector<int32_t> labels;
    int32_t limit;
    std::vector<int32_t> refined;
    int32_t count;
  };
  const Case cases[] = {
      {"the two triangles come apart after the small pair", {1, 1, 1, 1, 1, 1, 0, 0}, 3, {1, 1, 1, 2, 2, 2, 0, 0}, 3},
      {"no large community: every node keeps its community", {2, 2, 2, 0, 0, 0, 1, 1}, 3, {2, 2, 2, 0, 0, 0, 1, 1}, 3},
      {"a limit below 0 refines nothing", {1, 1, 1, 1, 1, 1, 0, 0}, -4, {1, 1, 1, 1, 1, 1, 0, 0}, 2},
      {"a large community solved whole", {0, 0, 0, 0, 0, 0, 1, 1}, 1, {0, 0, 0, 1, 1, 1, 2, 2}, 3},
  };
  for (const Case& c : cases) {
    for (int32_t threads : {1, 4}) {
      options->engine_threads = threads;
      const Outcome outcome = refine(edge_list(8, kTrianglesAndPair), c.labels, c.limit);
      EXPECT_EQ(outcome.code, 0) << c.name;
      EXPECT_TRUE(outcome.options_kept) << c.name;
      EXPECT_EQ(canonical_partition(outcome.labels), canonical_partition(c.refined)) << c.name << ", " << threads;
      EXPECT_EQ(outcome.count, c.count) << c.name;
      expect_nothing_left(c.name);
    }
  }
}

// With one worker the pieces take the numbers right after the small communities, in the sub-solve's order.
TEST_F(LpRecurTest, PiecesNumberedAfterTheSmallCommunities) {
  options->engine_threads = 1;
  const Outcome outcome = refine(edge_list(8, kTrianglesAndPair), {1, 1, 1, 1, 1, 1, 0, 0}, 3);
  EXPECT_EQ(outcome.labels, (std::vector<int32_t>{1, 1, 1, 2, 2, 2, 0, 0}));
}

TEST_F(LpRecurTest, ProgressRowsPerPercentOfTheCommunities) {
  options->print_level = 2;
  for (const int32_t pairs : {100, 99}) {
    std::vector<std::pair<int32_t, int32_t>> links;
    std::vector<int32_t> labels;
    for (int32_t p = 0; p < pairs; ++p) {
      links.push_back({2 * p, 2 * p + 1});
      labels.insert(labels.end(), {p, p});
    }
    handler.clear();
    EXPECT_EQ(refine(edge_list(2 * pairs, links), labels, 1).code, 0);
    std::vector<double> percents;
    for (const auto& row : handler.reports_with(kMessageEngineRecurRow))
      percents.push_back(std::get<double>(row.arguments.at(0)));
    std::vector<double> expected = {0.0};
    if (pairs == 100)
      for (int32_t p = 1; p < 100; ++p) expected.push_back(p);
    EXPECT_EQ(percents, expected) << pairs << " communities";
    EXPECT_EQ(handler.reports_with(kMessageEngineRecurStart).size(), 1u);
    EXPECT_EQ(handler.reports_with(kMessageEngineRecurHeader).size(), 1u);
  }
}

TEST_F(LpRecurTest, ThreadCountsGiveTheSamePartition) {
  std::vector<std::pair<int32_t, int32_t>> ring;
  for (int32_t t = 0; t < 20; ++t) {
    const int32_t a = 3 * t;
    ring.insert(ring.end(), {{a, a + 1}, {a + 1, a + 2}, {a, a + 2}, {a + 2, (a + 3) % 60}});
  }
  const std::vector<int32_t> one_community(60, 0);
  options->engine_threads = 1;
  const Outcome one = refine(edge_list(60, ring), one_community, 5);
  options->engine_threads = 4;
  const Outcome four = refine(edge_list(60, ring), one_community, 5);
  ASSERT_EQ(one.code, 0);
  ASSERT_EQ(four.code, 0);
  EXPECT_EQ(canonical_partition(one.labels), canonical_partition(four.labels));
  EXPECT_EQ(one.count, four.count);
  std::vector<int32_t> sizes(static_cast<size_t>(one.count));
  for (int32_t label : one.labels) ++sizes[static_cast<size_t>(label)];
  for (int32_t size : sizes) EXPECT_LE(size, 5);
}

TEST_F(LpRecurTest, AtMost255RecursionWorkers) {
  options->engine_threads = 300;
  const int64_t before = recursion_threads();
  EXPECT_EQ(refine(edge_list(8, kTrianglesAndPair), {1, 1, 1, 1, 1, 1, 0, 0}, 3).code, 0);
  EXPECT_EQ(recursion_threads() - before, 255);
  expect_nothing_left("300 threads");
}

TEST_F(LpRecurTest, AFailingJobLeavesTheLabels) {
  RecurHooks hooks = RecurHooks_SingleMachine();
  hooks.job = failing_job;
  const std::vector<int32_t> labels = {1, 1, 1, 1, 1, 1, 0, 0};
  const Outcome outcome = refine(edge_list(8, kTrianglesAndPair), labels, 3, [] {}, hooks);
  EXPECT_EQ(outcome.code, kStatusOutOfMemory);
  EXPECT_EQ(outcome.labels, labels);
  EXPECT_EQ(outcome.count, 2);
  EXPECT_TRUE(outcome.options_kept);
  expect_nothing_left("failing job");
}

testhost::FakeHost* g_failing_waits_host = nullptr;
int32_t init_then_fail_waits(RecurDispatchBlock* block) {
  g_failing_waits_host->fail_waits_at_once(1);
  return recurProducerInit(block);
}

// The host's waits failing once the recursion pool is built: the dispatch
// and the stop fall back to the threads' ended words, every worker ends,
// the refinement fails with 0x803fc009 and leaves nothing and the labels.
TEST_F(LpRecurTest, WaitsFailingOnceThePoolRuns) {
  g_failing_waits_host = &host;
  RecurHooks hooks = RecurHooks_SingleMachine();
  hooks.producer_init = init_then_fail_waits;
  const std::vector<int32_t> labels = {1, 1, 1, 1, 1, 1, 0, 0};
  for (int32_t threads : {1, 3}) {
    options->engine_threads = threads;
    const Outcome outcome = refine(edge_list(8, kTrianglesAndPair), labels, 3, [] {}, hooks);
    host.fail_waits_at_once(0);
    EXPECT_EQ(outcome.code, kStatusNoThread) << threads;
    EXPECT_EQ(outcome.labels, labels) << threads;
    EXPECT_TRUE(outcome.options_kept) << threads;
    expect_nothing_left("failing waits, " + std::to_string(threads) + " threads");
  }
  g_failing_waits_host = nullptr;
}

// A recursion worker that outlives the refinement: the stop gives up on it
// after its bound, the refinement fails with the labels as they were and
// keeps its pool, and the worker, let go afterwards, solves its chunk on
// the refinement's state (nothing of it freed or cleared) and ends.
TEST_F(LpRecurTest, AWorkerOutlivingTheRefinementReadsOnlyWhatItKept) {
  options->engine_threads = 2;
  HeldJob held;
  held.host = &host;
  g_held = &held;
  RecurHooks hooks = RecurHooks_SingleMachine();
  hooks.job = held_job;
  const std::vector<int32_t> labels = {1, 1, 1, 1, 1, 1, 0, 0};
  host.set_fake_clock(0.0, 0.0);
  EXPECT_EQ(run_inspecting(table_of(edge_list(8, kTrianglesAndPair)), [&](CommApp& app) {
    std::copy(labels.begin(), labels.end(), app.labels);
    std::vector<int32_t> sizes = {2, 6};
    app.community_count = 2;
    app.options.size_limit = 3;
    EXPECT_EQ(lpRecurWithHooks(&app, app.labels, sizes.data(), hooks), kStatusNoThread);
    sizes.assign(sizes.size(), -1);  // the caller's sizes are its own again
    EXPECT_EQ(app.engine_state.threads_left, 1);
    EXPECT_EQ(std::vector<int32_t>(app.labels, app.labels + 8), labels);
    const std::vector<std::string> pools = host.live_pool_names();
    EXPECT_NE(std::find(pools.begin(), pools.end(), "lpRecurT"), pools.end()) << "the state's pool is kept";
    host.fail_waits_at_once(0);
    held.let_go = true;
    while (held.status.load() < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(held.status.load(), 0);
    // Ended now: the pool can go, and the run may free what it holds.
    EXPECT_TRUE(RecurPool_Stop(held.pool.load()));
    app.engine_state.threads_left = 0;
    return 0;
  }), 0);
  host.use_real_clock();
  g_held = nullptr;
  EXPECT_EQ(host.live_objects(testhost::ObjectKind::thread), 0);
  EXPECT_EQ(host.live_objects(testhost::ObjectKind::event), 0);
}

// An interrupt at each poll in turn (commands 15 and 16, the producer, the
// dispatcher), then each allocation, pool, event, lock and thread failing in
// turn: the run's code, the labels and options as they were, nothing live.
TEST_F(LpRecurTest, InterruptsAndFailuresLeaveTheLabels) {
  options->engine_threads = 2;
  const std::vector<int32_t> labels = {1, 1, 1, 1, 1, 1, 0, 0};
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  auto expect_unchanged = [&](const Outcome& outcome, const std::string& what) {
    EXPECT_EQ(outcome.labels, labels) << what;
    EXPECT_EQ(outcome.count, 2) << what;
    EXPECT_TRUE(outcome.options_kept) << what;
    expect_nothing_left(what);
  };
  for (int64_t polls = 0;; ++polls) {
    ASSERT_LT(polls, 20);
    const Outcome outcome = refine(edge_list(8, kTrianglesAndPair), labels, 3,
                                   [&] { interrupt.stop_after(interrupt.polls() + polls); });
    interrupt.never();
    if (outcome.code == kStatusOk) break;
    EXPECT_EQ(outcome.code, kStatusInterrupted) << polls;
    expect_unchanged(outcome, "interrupt after " + std::to_string(polls));
  }
  for (const RecursionFault& fault : recursion_faults(host)) {
    for (int64_t k = 1;; ++k) {
      ASSERT_LT(k, 500) << fault.name;
      const Outcome outcome = refine(edge_list(8, kTrianglesAndPair), labels, 3, [&] { fault.arm(k); });
      if (outcome.code == kStatusOk) break;
      EXPECT_NE(std::find(fault.codes.begin(), fault.codes.end(), outcome.code), fault.codes.end())
          << fault.name << " " << k << ": " << outcome.code;
      expect_unchanged(outcome, fault.name + " " + std::to_string(k));
    }
  }
}

}  // namespace
