// A small threaded run for tests of the worker machinery: a worker body built
// on WorkerBody_Run (or, with a shared cursor, WorkerBody_RunDealt) whose
// items write disjoint results and can be held at a gate, and a driver that
// follows the pattern later analyses use.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/threads/thread_set.h"
#include "core/threads/work_cursor.h"
#include "core/threads/worker_body.h"
#include "core/threads/worker_run.h"
#include "core/settings/ext_settings.h"
#include "host_fixture.h"

struct TestWork {
  std::vector<int32_t> items;
  WorkCursor* cursor = nullptr;       // set: the items are taken from it instead
  int32_t share = 0;                  // of a dealt run: sets the publishing step
  std::vector<int32_t> taken;         // of a dealt run: the items entered, in order (worker-private)
  int32_t* results = nullptr;         // shared: results[item] is written by the one worker that has it
  std::atomic<int32_t> open{1};       // 0 holds every item until opened or the job is cancelled
  std::atomic<int32_t> started{0};    // items entered
  std::atomic<int32_t> finished{0};   // items the hook completed
  std::vector<int32_t> done_seen;     // the job's done count as each item began (worker-private)
  int32_t fail_item = -1;             // the item that fails, with fail_status
  int32_t fail_status = 0;
  int32_t merged = 0;                 // 1 once after_items ran
  int64_t scratch_bytes = 4096;       // taken from the private pool in begin
};

// The worker body under test.
int32_t TestWorkerBody(WorkerJob* job);

struct TestRun {
  int32_t print_level = 1;
  int32_t interval_ms = 2;
  WorkerProgressFn progress = nullptr;
  void* progress_context = nullptr;
  // Called once the workers exist and before they start (for progress contexts).
  std::function<void(ThreadSet*)> before_start;
};

struct TestRunResult {
  int32_t code = 0;    // creation, start or wait failure, else the job status
  int32_t status = 0;  // 7 when interrupted, else code
  WorkersOutcome outcome{};
};

// Creates a thread set of works.size() workers, runs them and tears everything down.
TestRunResult RunTestWorkers(GraphExtSettings* settings, std::vector<std::unique_ptr<TestWork>>& works,
                             const TestRun& run);

// Deals items 0 to n - 1 round robin to k works, writing into results.
std::vector<std::unique_ptr<TestWork>> MakeTestWorks(int32_t n, int32_t k, int32_t* results);
// k works that take the cursor's items as they go, writing into results.
std::vector<std::unique_ptr<TestWork>> MakeDealtTestWorks(WorkCursor* cursor, int32_t k, int32_t* results);

// A host test with a settings record on its own pool, checking that no thread
// or host object outlives a test.
class ThreadTest : public HostTest {
 protected:
  ThreadTest() {
    settings.pool = host.create_test_pool("threads");
    settings.message_handler = &handler;
  }
  ~ThreadTest() override { settings.pool->destroy(settings.pool); }

  void TearDown() override {
    HostTest::TearDown();
    EXPECT_EQ(host.running_threads(), 0) << "a worker thread is still running";
    for (auto kind : {testhost::ObjectKind::thread, testhost::ObjectKind::event, testhost::ObjectKind::lock,
                      testhost::ObjectKind::journal})
      EXPECT_EQ(host.live_objects(kind), 0) << "host object kind " << static_cast<int>(kind) << " left over";
  }

  GraphExtSettings settings{};
};
