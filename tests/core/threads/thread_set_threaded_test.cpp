/*
 * Builds thread sets on a fake host, takes them down again in good and bad states, and judges the
 * result by the host's counts of live blocks, pools and objects. Some tests fill a set's slots by
 * hand with Worker_Create and start the workers themselves, while others hand the whole cycle to
 * RunTestWorkers. The set's lock is also the run lock of the workers put into it, and its
 * lock_held flag tells the teardown whether that lock must be released first. Creation failures
 * are injected one at a time, so that each early exit has to give back what was already made.
 */
#include <chrono>
#include <thread>

#include "host/host_sync.h"
#include "host/status.h"
#include "tests/support/worker_harness.h"
#include "testhost/fake_sync.h"

namespace {

using testhost::ObjectKind;

using ThreadSetTest = ThreadTest;

// Zero and a negative count are the same case: a valid empty set rather than an error. Status
// starts at -1, so reading 0 proves that the call wrote it.
TEST_F(ThreadSetTest, CountZeroGivesASetWithoutLockOrWorkers) {
  for (int32_t count : {0, -3}) {
    int32_t status = -1;
    ThreadSet* set = ThreadSet_Create(&settings, count, &status);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(set->settings, &settings);
    EXPECT_EQ(set->workers, nullptr);
    EXPECT_EQ(set->lock, nullptr);
    EXPECT_EQ(set->count, 0);
    EXPECT_EQ(ThreadSet_Destroy(set), 0);
  }
  EXPECT_EQ(host.creations(ObjectKind::lock), 0);
  EXPECT_EQ(host.live_blocks(), 0);
}

// The slots belong to the caller to fill later, so a set whose slots are still null must also be
// destroyable.
TEST_F(ThreadSetTest, SetHasZeroedSlotsAndARunLock) {
  int32_t status = -1;
  ThreadSet* set = ThreadSet_Create(&settings, 3, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(set->count, 3);
  ASSERT_NE(set->lock, nullptr);
  for (int32_t t = 0; t < 3; ++t) EXPECT_EQ(set->workers[t], nullptr);
  EXPECT_EQ(ThreadSet_Destroy(set), 0);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(ThreadSetTest, BadSetsAreRefused) {
  int32_t status = 0;
  ThreadSet* held = ThreadSet_Create(&settings, 1, &status);
  ASSERT_EQ(status, 0);
  // Left held by a journal copy, and the host will not release it.
  HostLock* own_lock = held->lock;
  // The stub is a copy of the real lock with one function pointer replaced, so the real lock stays
  // untouched and can be put back afterwards.
  HostLock stuck = *own_lock;
  stuck.release = [](HostLock*) { return int32_t{5}; };
  held->lock = &stuck;
  // The flag makes the destroy try a release first; the stub answers 5, and the destroy has to
  // give up before it frees anything.
  held->lock_held = 1;
  // Its settings pointer is null. Because such a set is refused, it can live on the stack.
  ThreadSet orphan{};
  struct Case {
    const char* set_name;
    ThreadSet* set;
  };
  const Case cases[] = {{"null", nullptr}, {"no settings", &orphan}, {"held lock not released", held}};
  for (const Case& c : cases) EXPECT_EQ(ThreadSet_Destroy(c.set), kStatusBadArgument) << c.set_name;
  // A refused set is left whole: once its lock is its own again, it goes.
  held->lock = own_lock;
  // The real lock was never acquired here, so the flag is cleared together with the pointer swap;
  // left at 1 it would claim a hold that does not exist.
  held->lock_held = 0;
  EXPECT_EQ(ThreadSet_Destroy(held), 0);
  EXPECT_EQ(host.live_blocks(), 0);
  EXPECT_EQ(host.live_objects(ObjectKind::lock), 0);

  EXPECT_EQ(ThreadSet_Create(nullptr, 2, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
}

TEST_F(ThreadSetTest, DestroyCleansUpWorkersARunLeftBehind) {
  // Thirty items over three workers leave plenty undone, so a worker that finishes just one item
  // was stopped and did not run out of work.
  auto works = MakeTestWorks(30, 3, nullptr);
  for (auto& work : works) work->open = 0;
  int32_t status = 0;
  ThreadSet* set = ThreadSet_Create(&settings, 3, &status);
  for (int32_t t = 0; t < 3; ++t) {
    set->workers[t] = Worker_Create(&settings, t, TestWorkerBody, works[t].get(), set->lock, &status);
    ASSERT_EQ(status, 0);
  }
  // Workers 0 and 1 run and hold in their first item; worker 2 was never started.
  ASSERT_EQ(Worker_Start(set->workers[0]), 0);
  ASSERT_EQ(Worker_Start(set->workers[1]), 0);
  while (works[0]->started.load() == 0 || works[1]->started.load() == 0) std::this_thread::yield();
  // A teardown during a journal copy: the lock is held and flagged.
  ASSERT_EQ(set->lock->acquire(set->lock, 1, 1), 0);
  // The workers were given this same lock as their run lock. A destroy that waited for them while
  // still holding it could block for good, so the flag must lead to a release first.
  set->lock_held = 1;
  EXPECT_EQ(ThreadSet_Destroy(set), 0);
  // Nothing opens the works, so only a cancel lets the two workers out. Each completes the item in
  // its hands and takes no other.
  EXPECT_EQ(works[0]->finished.load(), 1);
  EXPECT_EQ(works[1]->finished.load(), 1);
  EXPECT_EQ(works[2]->started.load(), 0);
  EXPECT_EQ(host.live_blocks(), 0);
  // The remaining pool is the host's own; the private pools of the two workers are gone.
  EXPECT_EQ(host.live_pools(), 1);
}

// Destroying a set answers only 0 or 0x803fc003: a worker whose journal
// cannot be destroyed stays in the pool, and the set still goes.
TEST_F(ThreadSetTest, AWorkerThatCannotBeDestroyedStaysAndTheSetGoes) {
  // Its destroy answers 5 and frees nothing, which is why the object can stay on the stack.
  struct StubbornJournal : HostJournal {
    StubbornJournal() : HostJournal{} {
      destroy = [](HostJournal*) { return int32_t{5}; };
    }
  } stubborn;
  auto works = MakeTestWorks(2, 2, nullptr);
  int32_t status = 0;
  ThreadSet* set = ThreadSet_Create(&settings, 2, &status);
  for (int32_t t = 0; t < 2; ++t)
    set->workers[t] = Worker_Create(&settings, t, TestWorkerBody, works[t].get(), set->lock, &status);
  Worker* kept = set->workers[0];
  // The real journal goes before the pointer is replaced. Otherwise nothing would name it any
  // more, and the live journal count below could not reach 0.
  ASSERT_EQ(host_journal_destroy(kept->journal), 0);
  kept->journal = &stubborn;
  EXPECT_EQ(ThreadSet_Destroy(set), 0);
  EXPECT_EQ(host.live_objects(ObjectKind::journal), 0) << "the other worker went";
  // A worker owns an exit event, a job-complete event and a job event: three for the kept worker,
  // none for the other.
  EXPECT_EQ(host.live_objects(ObjectKind::event), 3) << "the kept worker still names its events";
  // The set is gone but this worker was not freed, so the saved pointer still reaches it. Without
  // a journal nothing stands in the way of destroying it.
  kept->journal = nullptr;
  EXPECT_EQ(Worker_Destroy(kept), 0);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(ThreadSetTest, WorkerCreationFillsTheJobAndStartRecord) {
  int32_t status = -1;
  int payload = 0;
  HostLock* lock = host.kernel()->create_lock(host.kernel(), nullptr, 0, "lock");
  Worker* worker = Worker_Create(&settings, 5, TestWorkerBody, &payload, lock, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(worker->thread_index, 5);
  EXPECT_EQ(worker->settings, &settings);
  EXPECT_EQ(worker->run_lock, lock);
  // Creation makes the journal and the events but no thread; that comes with Worker_Start.
  EXPECT_EQ(worker->thread, nullptr);
  EXPECT_NE(worker->journal, nullptr);
  EXPECT_EQ(testhost::FakeJournal::of(worker->journal)->capacity(), 65536);
  EXPECT_NE(worker->exit_event, nullptr);
  EXPECT_NE(worker->job_complete_event, nullptr);
  EXPECT_NE(worker->job_event, nullptr);
  // The new thread receives a pointer to the job alone. It reaches its worker, settings and
  // payload from there, so these links must be set before the start.
  EXPECT_EQ(worker->start.argument, &worker->job);
  EXPECT_EQ(worker->start.exit_event, worker->exit_event);
  EXPECT_NE(worker->start.entry, nullptr);
  EXPECT_EQ(worker->job.settings, &settings);
  EXPECT_EQ(worker->job.worker, worker);
  EXPECT_EQ(worker->job.thread_index, 5);
  EXPECT_EQ(worker->job.job_data, &payload);
  EXPECT_EQ(worker->job.status + worker->job.cancel + worker->job.done_count, 0);
  EXPECT_EQ(worker->job.memory, 0);
  EXPECT_EQ(Worker_Destroy(worker), 0);
  EXPECT_EQ(Worker_Destroy(nullptr), 0);
  // The worker only borrows its run lock: destroying the worker leaves the lock alive, and its
  // creator destroys it.
  lock->destroy(lock);
}

// Every creation a threaded run makes, failed in turn: allocations and each
// kind of host object. Each gives its documented code and leaves nothing behind.
TEST_F(ThreadSetTest, InjectedCreationFailuresGiveTheirCodesAndLeaveNothing) {
  struct Case {
    const char* what;
    // Takes the number of the creation that is to fail, counted from 1; 0 turns the failure off.
    std::function<void(int64_t)> arm;
    int32_t code;
  };
  const Case cases[] = {
      {"allocation", [&](int64_t k) { host.fail_allocation_at(k); }, kStatusOutOfMemory},
      {"event", [&](int64_t k) { host.fail_creation_at(ObjectKind::event, k); }, kStatusOutOfMemory},
      {"journal", [&](int64_t k) { host.fail_creation_at(ObjectKind::journal, k); }, kStatusOutOfMemory},
      {"lock", [&](int64_t k) { host.fail_creation_at(ObjectKind::lock, k); }, kStatusOutOfMemory},
      {"thread", [&](int64_t k) { host.fail_creation_at(ObjectKind::thread, k); }, kStatusBadArgument},
  };
  for (const Case& c : cases) {
    int64_t failures = 0;
    // Fails creation 1, then 2 and so on, until k is larger than the number a run makes and the
    // run succeeds. The bound of 500 stops the loop if no run ever succeeds.
    for (int64_t k = 1; k < 500; ++k) {
      std::vector<int32_t> results(23, 0);
      auto works = MakeTestWorks(23, 3, results.data());
      c.arm(k);
      const TestRunResult result = RunTestWorkers(&settings, works, TestRun{});
      // Disarmed before the checks, because in the last round the failure has not struck yet and
      // would hit a later creation.
      c.arm(0);
      EXPECT_EQ(host.live_blocks(), 0) << c.what << " " << k;
      EXPECT_EQ(host.live_pools(), 1) << c.what << " " << k;
      EXPECT_EQ(host.running_threads(), 0) << c.what << " " << k;
      for (auto kind : {ObjectKind::thread, ObjectKind::event, ObjectKind::lock, ObjectKind::journal})
        EXPECT_EQ(host.live_objects(kind), 0) << c.what << " " << k;
      if (result.code == 0) {
        for (int32_t i = 0; i < 23; ++i) ASSERT_EQ(results[i], 2 * i + 1) << c.what << " " << k;
        break;
      }
      ++failures;
      EXPECT_EQ(result.code, c.code) << c.what << " " << k;
    }
    // A kind that is never created would succeed at k = 1 and leave the loop without testing a
    // single failure.
    EXPECT_GT(failures, 0) << c.what << " was never made";
  }
}

// The failure happens inside a running worker, after all host objects were made, so it reaches the
// caller through the job status and not through a creation call.
TEST_F(ThreadSetTest, PrivatePoolThatCannotBeMadeIsTheJobStatus) {
  auto works = MakeTestWorks(6, 2, nullptr);
  host.fail_pool_creation(true);
  const TestRunResult result = RunTestWorkers(&settings, works, TestRun{});
  host.fail_pool_creation(false);
  EXPECT_EQ(result.code, kStatusOutOfMemory);
  EXPECT_EQ(host.live_blocks(), 0);
}

// A null worker array is accepted with a count of 0, where there is nothing to read, and refused
// with a count of 2.
TEST_F(ThreadSetTest, WaitOnNothingEndsAtOnce) {
  EXPECT_EQ(Worker_WaitAll(nullptr, 0, &settings, nullptr, nullptr, 4, 10, nullptr, nullptr), 0);
  EXPECT_EQ(Worker_WaitAll(nullptr, 2, &settings, nullptr, nullptr, 4, 10, nullptr, nullptr), kStatusBadArgument);
}

// Worker 1 has no thread that could ever signal its exit. The refusal also cancels worker 0 and
// waits for it, as its exit right after the call shows, so both can then be destroyed.
TEST_F(ThreadSetTest, WaitOnAWorkerNeverStartedIsRefusedRatherThanEndless) {
  auto works = MakeTestWorks(4, 2, nullptr);
  for (auto& work : works) work->open = 0;
  int32_t status = 0;
  Worker* workers[2];
  for (int32_t t = 0; t < 2; ++t)
    workers[t] = Worker_Create(&settings, t, TestWorkerBody, works[t].get(), nullptr, &status);
  ASSERT_EQ(Worker_Start(workers[0]), 0);
  EXPECT_EQ(Worker_WaitAll(workers, 2, &settings, nullptr, nullptr, 1, 5, nullptr, nullptr), kStatusBadArgument);
  EXPECT_TRUE(Worker_Exited(workers[0]));
  EXPECT_EQ(Workers_DestroyAll(workers, 2), 0);
}

}  // namespace
