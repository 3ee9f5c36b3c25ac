/*
 * Runs TestWork items on worker threads and reports how the run ended. MakeTestWorks or
 * MakeDealtTestWorks fills the works, RunTestWorkers creates one worker for each, and
 * TestWorkerBody passes the begin, item and after hooks to the runner that the presence of a
 * cursor selects. The hooks record what they saw in their worker's own TestWork, which a test
 * reads after the run, while the results array and the cursor are shared between works.
 */
#include "worker_harness.h"

#include <chrono>
#include <thread>

#include "host/host_kernel.h"
#include "host/status.h"

namespace {

int32_t test_begin(WorkerBody* body) {
  auto* work = static_cast<TestWork*>(body->data);
  return host_pool_alloc(body->pool, static_cast<size_t>(work->scratch_bytes), false) != nullptr
             ? 0
             : kStatusOutOfMemory;
}

int32_t test_item(WorkerBody* body, int32_t i) {
  auto* work = static_cast<TestWork*>(body->data);
  work->done_seen.push_back(body->job->done_count);
  ++work->started;
  // Cancellation also opens the gate, else a cancelled run with open left at 0 would not end. The
  // released item still writes its result and counts as finished.
  while (work->open.load() == 0 && !WorkerJob_Cancelled(body->job))
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  // Returns before the result is written, so started ends up one ahead of finished. In a run
  // without a cursor, i is the position in items, not the item number.
  if (i == work->fail_item) return work->fail_status;
  if (work->cursor != nullptr) work->taken.push_back(i);
  const int32_t item = work->cursor != nullptr ? i : work->items[static_cast<size_t>(i)];
  // Item 3 writes 7. The value is odd for every item, so a slot still at zero was not written.
  if (work->results != nullptr) work->results[item] = 2 * item + 1;
  ++work->finished;
  return 0;
}

int32_t test_after(WorkerBody* body) {
  static_cast<TestWork*>(body->data)->merged = 1;
  return 0;
}

}  // namespace

int32_t TestWorkerBody(WorkerJob* job) {
  static const WorkerBodyOps ops = {"test thread pool", 1, test_begin, test_item, test_after, nullptr, nullptr};
  auto* work = static_cast<TestWork*>(job->job_data);
  if (work->cursor != nullptr) return WorkerBody_RunDealt(job, &ops, work->cursor, work->share, nullptr);
  return WorkerBody_Run(job, &ops, static_cast<int32_t>(work->items.size()), nullptr);
}

std::vector<std::unique_ptr<TestWork>> MakeTestWorks(int32_t n, int32_t k, int32_t* results) {
  std::vector<std::unique_ptr<TestWork>> works;
  for (int32_t t = 0; t < k; ++t) {
    works.push_back(std::make_unique<TestWork>());
    works.back()->results = results;
  }
  // With n = 5 and k = 2, work 0 gets 0, 2, 4 and work 1 gets 1, 3.
  for (int32_t i = 0; i < n; ++i) works[static_cast<size_t>(i % k)]->items.push_back(i);
  return works;
}

std::vector<std::unique_ptr<TestWork>> MakeDealtTestWorks(WorkCursor* cursor, int32_t k, int32_t* results) {
  std::vector<std::unique_ptr<TestWork>> works;
  for (int32_t t = 0; t < k; ++t) {
    works.push_back(std::make_unique<TestWork>());
    works.back()->results = results;
    works.back()->cursor = cursor;
    // Rounds up: 10 items over 4 works give a share of 13 / 4 = 3.
    works.back()->share = (cursor->count() + k - 1) / k;
  }
  return works;
}

TestRunResult RunTestWorkers(GraphExtSettings* settings, std::vector<std::unique_ptr<TestWork>>& works,
                             const TestRun& run) {
  TestRunResult result;
  const auto count = static_cast<int32_t>(works.size());
  int32_t status = 0;
  ThreadSet* set = ThreadSet_Create(settings, count, &status);
  if (status != 0) {
    if (set != nullptr) ThreadSet_Destroy(set);
    result.code = result.status = status;
    return result;
  }
  for (int32_t t = 0; t < count; ++t) {
    set->workers[t] = Worker_Create(settings, t, TestWorkerBody, works[static_cast<size_t>(t)].get(), set->lock,
                                    &status);
    if (status != 0) {
      ThreadSet_Destroy(set);
      result.code = result.status = status;
      return result;
    }
  }
  if (run.before_start) run.before_start(set);
  const WorkersWait wait{settings,        set->lock,      &set->lock_held, run.print_level, run.interval_ms,
                         run.progress,    run.progress_context, 1};
  const int32_t rc = Workers_Run(set->workers, count, &wait, &result.outcome);
  // A failure to start or wait hides the job status, and an interruption shows in status only when
  // code is 0.
  result.code = rc != 0 ? rc : result.outcome.job_status;
  result.status = result.code == 0 && result.outcome.interrupted != 0 ? kStatusInterrupted : result.code;
  // The workers were created with the set's lock, so they go before the set.
  EXPECT_EQ(Workers_DestroyAll(set->workers, count), 0);
  EXPECT_EQ(ThreadSet_Destroy(set), 0);
  return result;
}
