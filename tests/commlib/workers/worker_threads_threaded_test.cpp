/*
 * Drives worker threads on a test host to check how work is split, how the workers' answers become
 * one result, and what is left after faults, failed waits and failed creations. A test calls
 * start, which builds a run state over the fixture's vectors and creates the workers, then sends
 * numbered commands through runThreadCommand. The command functions run on the workers and share
 * the globals with the test thread; stop ends the workers and checks that the host holds no thread
 * or event.
 */
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "commlib/workers/node_chunks.h"
#include "commlib/workers/worker_threads.h"
#include "host/host_kernel.h"
#include "testhost/fake_threads.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/engine_fixture.h"

namespace {

constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x803fc002u);
constexpr int32_t kNoThread = static_cast<int32_t>(0x803fc009u);

// Test commands: 1 answers the worker's set answer; 2 allocates from the worker's pool;
// 3 runs for a while; 4 holds its worker until the test lets it go.
std::vector<int32_t> g_answers;
std::atomic<int64_t> g_runs{0};
std::atomic<int32_t> g_running{0};
std::atomic<bool> g_let_go{false};
// Commands are plain functions that get only their worker, so held_command reaches the host
// through this pointer, set in SetUp before a worker can start.
testhost::FakeHost* g_host = nullptr;

int32_t slow_command(CommWorker*) {
  ++g_running;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  --g_running;
  return 0;
}

// Held, it keeps the host clock moving on, past any bound of a poll.
int32_t held_command(CommWorker*) {
  ++g_running;
  // Each turn sleeps 1 ms but moves the host clock on by 1e4, far ahead of real time; only
  // g_let_go ends the loop.
  for (double clock = 0.0; !g_let_go.load(); clock += 1e4) {
    g_host->set_fake_clock(clock, 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  --g_running;
  return 0;
}

// Each worker reads the slot of its own index. The tests fill g_answers only between commands, so
// the vector needs no lock, while g_runs is atomic because several workers raise it at once.
int32_t answer_command(CommWorker* worker) {
  ++g_runs;
  return g_answers[static_cast<size_t>(worker->index)];
}

int32_t allocate_command(CommWorker* worker) {
  void* block = host_pool_alloc(worker->pool, 64, false);
  if (block == nullptr) return kOutOfMemory;
  host_pool_free(worker->pool, block);
  return 0;
}

class WorkerThreadsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    commands[1] = answer_command;
    commands[2] = allocate_command;
    commands[3] = slow_command;
    commands[4] = held_command;
    g_runs = 0;
    g_host = &host;
  }
  void TearDown() override {
    stop();
    EngineTest::TearDown();
  }

  // A run state of T workers with the test commands; the workers started.
  int32_t start(int32_t threads) {
    app = std::make_unique<CommApp>();
    app->thread_count = threads;
    app->settings = &settings;
    app->engine_state.commands = commands;
    // The run state keeps raw pointers into both vectors, so they get their full size before
    // data() is taken and must not be resized while workers run.
    workers.assign(static_cast<size_t>(threads), CommWorker{});
    events.assign(static_cast<size_t>(threads), nullptr);
    app->workers = workers.data();
    app->result_events = events.data();
    g_answers.assign(static_cast<size_t>(threads), 0);
    return createCommWorkers(app.get());
  }
  void stop() {
    // Once the run state is gone this does nothing, so a test may call stop itself and TearDown
    // may call it again.
    if (!app) return;
    stopCommWorkers(app.get());
    app.reset();
    EXPECT_EQ(host.running_threads(), 0);
    EXPECT_EQ(host.live_objects(testhost::ObjectKind::thread), 0);
    EXPECT_EQ(host.live_objects(testhost::ObjectKind::event), 0);
  }

  CommWorkerCommandFn commands[kCommCommandSlots] = {};
  std::unique_ptr<CommApp> app;
  std::vector<CommWorker> workers;
  std::vector<HostEvent*> events;
};

TEST_F(WorkerThreadsTest, ChunksGiveTheFirstWorkersOneMore) {
  struct Case {
    int32_t n, threads;
    std::vector<std::pair<int32_t, int32_t>> chunks;
  };
  // The rows fit one rule: a length of n / threads + 1, cut to what remains. 10 over 4 gives 3, so
  // 3, 3, 3 and 1; 8 over 4 also gives 3, so 3, 3, 2 and 0, the idle worker starting at n.
  const Case cases[] = {
      {12, 4, {{0, 4}, {4, 4}, {8, 4}, {12, 0}}},
      {10, 4, {{0, 3}, {3, 3}, {6, 3}, {9, 1}}},
      {8, 4, {{0, 3}, {3, 3}, {6, 2}, {8, 0}}},
      {7, 1, {{0, 7}}},
      {0, 3, {{0, 0}, {0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    CommApp state{};
    std::vector<CommWorker> records(static_cast<size_t>(c.threads));
    state.thread_count = c.threads;
    state.workers = records.data();
    splitChunks(&state, c.n);
    std::vector<std::pair<int32_t, int32_t>> chunks;
    for (const CommWorker& w : records) chunks.emplace_back(w.chunk_start, w.chunk_length);
    EXPECT_EQ(chunks, c.chunks) << c.n << " over " << c.threads;
  }
}

TEST_F(WorkerThreadsTest, AnswersComeInWorkerOrder) {
  ASSERT_EQ(start(4), 0);
  for (const CommWorker& w : workers) EXPECT_EQ(testhost::FakeThread::of(w.thread)->start_flags(), 0x80000000);
  EXPECT_EQ(host.thread_names(), std::vector<std::string>(4, "vodrinThread"));
  struct Case {
    std::vector<int32_t> answers;
    int32_t result;
  };
  // The result is the first answer other than 0 by worker index, neither the largest nor the last:
  // 0, 5, 0, 9 gives 5. The closing row of zeros shows that the -3 before it does not stick.
  const Case cases[] = {{{0, 0, 0, 0}, 0}, {{0, 5, 0, 9}, 5}, {{0, 0, 0, -3}, -3}, {{0, 0, 0, 0}, 0}};
  for (const Case& c : cases) {
    g_answers = c.answers;
    EXPECT_EQ(runThreadCommand(app.get(), 1), c.result);
  }
  EXPECT_EQ(g_runs.load(), 16) << "one run per worker per command";
  EXPECT_EQ(runThreadCommand(app.get(), 19), 0) << "a number without a command runs nothing";
}

TEST_F(WorkerThreadsTest, ATrappedFaultAnswersMinusTwoAndTheWorkerServesOn) {
  ASSERT_EQ(start(3), 0);
  // One fault is armed for three workers, so a single failing worker is enough to turn the joint
  // answer to -2.
  host.trap_fault_at(1, static_cast<int32_t>(0xC0000005u));
  EXPECT_EQ(runThreadCommand(app.get(), 2), -2);
  EXPECT_EQ(host.trapped_faults(), 1);
  EXPECT_EQ(runThreadCommand(app.get(), 2), 0);
  g_answers = {0, 0, 4};
  EXPECT_EQ(runThreadCommand(app.get(), 1), 4);
}

TEST_F(WorkerThreadsTest, AnInterruptLeavesTheAnswersForTheStop) {
  ASSERT_EQ(start(2), 0);
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  interrupt.stop_after(0);
  // Both workers would answer 6, so a result of 7 cannot be one of their answers.
  g_answers = {6, 6};
  EXPECT_EQ(runThreadCommand(app.get(), 1), 7);
  interrupt.never();
}

TEST_F(WorkerThreadsTest, FailedWaitsEndTheWorkersWithoutAHang) {
  ASSERT_EQ(start(3), 0);
  host.fail_waits_at_once(1);
  EXPECT_EQ(runThreadCommand(app.get(), 1), kNoThread);
  // Called while waits still fail, so the shutdown too must end and release the workers without a
  // working wait.
  stop();
  host.fail_waits_at_once(0);
}

// A wait that fails while the workers run the command: the step returns
// only once no worker runs it any more and every worker has left.
TEST_F(WorkerThreadsTest, AFailedWaitReturnsOnceEveryWorkerHasLeft) {
  ASSERT_EQ(start(3), 0);
  EXPECT_EQ(runThreadCommand(app.get(), 1), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // every worker back at its wait
  host.fail_waits_at_once(1);
  EXPECT_EQ(runThreadCommand(app.get(), 3), kNoThread);
  // slow_command sleeps for 30 ms, so a step that returned straight after the failed wait could
  // still find workers counted here.
  EXPECT_EQ(g_running.load(), 0) << "a command still runs";
  EXPECT_EQ(host.running_threads(), 0) << "a worker still runs";
  EXPECT_EQ(app->engine_state.threads_left, 0);
  host.fail_waits_at_once(0);
}

// Workers that do not end: after the failed wait the poll gives up once the
// host clock passes its bound, and the run learns that threads are left.
TEST_F(WorkerThreadsTest, AWorkerThatDoesNotEndIsLeftAfterTheBound) {
  ASSERT_EQ(start(2), 0);
  EXPECT_EQ(runThreadCommand(app.get(), 1), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  host.set_fake_clock(0.0, 0.0);
  host.fail_waits_at_once(1);
  g_let_go = false;
  EXPECT_EQ(runThreadCommand(app.get(), 4), kNoThread);
  // Two workers are held, yet the value is 1: it marks that threads are left and does not count
  // them.
  EXPECT_EQ(app->engine_state.threads_left, 1);
  // Held until let go, both workers are (or soon are, on a busy machine) inside the command the step gave up on.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (g_running.load() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(g_running.load(), 2) << "the step gave up on the held workers";
  // Both threads must be gone before the real clock comes back and the fixture is taken down,
  // since a held worker sets the fake clock on each turn.
  g_let_go = true;
  while (host.running_threads() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  host.fail_waits_at_once(0);
  host.use_real_clock();
}

TEST_F(WorkerThreadsTest, EveryCreationFailureLeavesNothing) {
  struct Case {
    testhost::ObjectKind kind;
    int64_t per_worker;
  };
  for (const Case& c : {Case{testhost::ObjectKind::event, 4}, Case{testhost::ObjectKind::thread, 1}}) {
    // Three workers with four events each give 12 creations to fail in turn, and with one thread
    // each 3. The fault is switched off before stop, which must clear up after a start that got
    // only part of the way.
    for (int64_t k = 1; k <= 3 * c.per_worker; ++k) {
      host.fail_creation_at(c.kind, k);
      EXPECT_EQ(start(3), kOutOfMemory) << "creation " << k;
      host.fail_creation_at(c.kind, 0);
      stop();
    }
  }
  for (int64_t k = 1; k <= 3; ++k) {
    host.fail_pool_creation_at(k);
    EXPECT_EQ(start(3), kOutOfMemory) << "pool " << k;
    host.fail_pool_creation_at(0);
    stop();
  }
  host.fail_allocation_at(2);
  EXPECT_EQ(start(3), kOutOfMemory) << "a trap buffer";
  host.fail_allocation_at(0);
  stop();
}

}  // namespace
