/*
 * Runs real threads through the whole life of a worker: create, start, publish progress, wait,
 * cancel, and destroy. Most tests hand a vector of works to RunTestWorkers and steer the run
 * through two hooks: before_start, which exposes the thread set, and progress, which the driver
 * calls after each wait interval. A work whose open is 0 holds its worker in the first item until
 * the test opens it or the worker is cancelled, which makes the timing predictable. The remaining
 * tests call the worker functions directly to reach states that a complete run passes through too
 * quickly.
 */
#include <chrono>
#include <thread>

#include "core/threads/stopwatch.h"
#include "core/threads/thread_wait.h"
#include "core/threads/work_cursor.h"
#include "core/threads/worker_progress.h"
#include "host/status.h"
#include "tests/support/worker_harness.h"
#include "testhost/fake_sync.h"
#include "testhost/fake_threads.h"
#include "testhost/interrupt_switch.h"

namespace {

using testhost::ObjectKind;

using WorkerRunTest = ThreadTest;

// The test body writes 2 * i + 1 for item i, which is never 0, so an item nobody handled stays
// visible in the zero-filled results.
TEST_F(WorkerRunTest, EveryItemIsDoneOnceAndEverythingIsReleased) {
  constexpr int32_t kItems = 37, kThreads = 4;
  std::vector<int32_t> results(kItems, 0);
  auto works = MakeTestWorks(kItems, kThreads, results.data());
  const TestRunResult run = RunTestWorkers(&settings, works, TestRun{});

  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.outcome.interrupted, 0);
  for (int32_t i = 0; i < kItems; ++i) EXPECT_EQ(results[i], 2 * i + 1) << "item " << i;
  for (const auto& work : works) EXPECT_EQ(work->merged, 1);
  // Every private pool held at least the scratch block when its worker ended.
  EXPECT_GE(run.outcome.memory, kThreads * 4096);
  // The host is told once per thread, not once per item.
  EXPECT_EQ(host.end_work_calls(), kThreads);
  EXPECT_EQ(host.thread_names(), std::vector<std::string>(kThreads, "GenThread"));
  EXPECT_EQ(host.live_blocks(), 0);
  EXPECT_EQ(host.live_pools(), 1) << "a worker's private pool outlived it";
}

TEST_F(WorkerRunTest, PublishingStepFollowsTheListLength) {
  struct Case {
    int32_t items;
    int32_t step;
  };
  // The lengths sit on both sides of each change of step: 10 and 11, 1000 and 1001, 10000 and
  // 10001.
  const Case cases[] = {{1, 1}, {10, 1}, {11, 10}, {1000, 10}, {1001, 100}, {10000, 100}, {10001, 200}};
  for (const Case& c : cases) {
    auto works = MakeTestWorks(c.items, 1, nullptr);
    ASSERT_EQ(RunTestWorkers(&settings, works, TestRun{}).code, 0);
    // Holds the published done count as it stood at the start of each item. With 11 items and a
    // step of 10, items 0 to 9 see 0 and item 10 sees 10.
    const auto& seen = works[0]->done_seen;
    ASSERT_EQ(seen.size(), static_cast<size_t>(c.items));
    // Item i begins after the done count was last published at the multiple of the step below it.
    for (int32_t i = 0; i < c.items; ++i)
      ASSERT_EQ(seen[i], i / c.step * c.step) << c.items << " items, item " << i;
    // The rule is checked by itself too, so a mismatch can be told from a worker that publishes at
    // the wrong moment.
    EXPECT_EQ(Worker_PublishingStep(c.items), c.step);
  }
}

TEST_F(WorkerRunTest, FinalDoneCountAndMemoryArePublishedUnderTheRunLock) {
  // An even split gives 13 and 12 items, both published in steps of 10. Without a final
  // publication when a worker ends, the sum would stay at 20.
  auto works = MakeTestWorks(25, 2, nullptr);
  Worker* workers[2] = {};
  TestRun run;
  // Read by the progress function on the driver's thread, under the lock, after each interval.
  struct Seen {
    Worker** workers;
    HostLock* lock;
    // Starts at -1, so a progress function that is never called cannot pass for a result.
    int64_t last = -1;
  } seen{workers, nullptr};
  // The run makes the set itself, so the worker and lock pointers can be picked up only here,
  // before any thread starts.
  run.before_start = [&](ThreadSet* set) {
    workers[0] = set->workers[0];
    workers[1] = set->workers[1];
    seen.lock = set->lock;
  };
  run.progress = [](void* context, int64_t) {
    auto* s = static_cast<Seen*>(context);
    // Workers write done_count while holding this lock, so the sum has to be read under it as
    // well.
    s->lock->acquire(s->lock, 1, 1);
    s->last = s->workers[0]->job.done_count + s->workers[1]->job.done_count;
    s->lock->release(s->lock);
  };
  run.progress_context = &seen;
  ASSERT_EQ(RunTestWorkers(&settings, works, run).code, 0);
  EXPECT_EQ(seen.last, 25) << "the last report after every exit sees every item done";
}

TEST_F(WorkerRunTest, InterruptCancelsEveryWorkerAndTheRunReportsSeven) {
  // The check answers once and never again: the run must still come out interrupted.
  struct Case {
    bool answer_again;
    bool dealt;  // the items taken from a shared cursor
  };
  for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << "answer again " << c.answer_again << ", dealt " << c.dealt);
    testhost::InterruptSwitch interrupt;
    interrupt.install(&settings);
    WorkCursor cursor(40, 1);
    auto works = c.dealt ? MakeDealtTestWorks(&cursor, 3, nullptr) : MakeTestWorks(40, 3, nullptr);
    for (auto& work : works) work->open = 0;  // every worker holds in its first item
    // The progress function is a plain function pointer without captures, so what it needs travels
    // through this context.
    struct Answer {
      testhost::InterruptSwitch* interrupt;
      bool again;
      std::vector<std::unique_ptr<TestWork>>* works;
      bool armed = false;
    } answer{&interrupt, c.answer_again, &works};
    TestRun run;
    run.progress_context = &answer;
    // Let the workers start before the check answers, and after that stop answering unless asked.
    run.progress = [](void* context, int64_t signalled) {
      auto* a = static_cast<Answer*>(context);
      bool started = true;
      // Waits until each worker has an item in hand. One cancelled before its first item would
      // finish 0 items and fail the check for exactly 1 below.
      for (auto& work : *a->works) started = started && work->started.load() > 0;
      if (started && !a->armed) {
        a->armed = true;
        // Counted from the polls made so far, so the interrupt check begins to answer now and not
        // at some fixed poll that depends on timing.
        a->interrupt->stop_after(a->interrupt->polls());
      }
      // A signalled worker has ended, and with the works closed only a cancel can bring that
      // about. The driver has therefore seen the answer, and silencing the switch now tests that
      // it remembers. Done earlier, it could hide the interrupt altogether.
      if (signalled > 0 && !a->again) a->interrupt->never();
    };
    const TestRunResult result = RunTestWorkers(&settings, works, run);
    // An interrupt is not a failed run: the code stays 0 and the interruption appears in the
    // status and the outcome.
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.status, kStatusInterrupted) << "answer again: " << c.answer_again;
    EXPECT_EQ(result.outcome.interrupted, 1);
    for (const auto& work : works) {
      // Each worker stopped after the item it was holding in and published what it finished.
      EXPECT_EQ(work->finished.load(), 1);
      EXPECT_EQ(work->merged, 0) << "a cancelled worker merges nothing";
    }
    // The switch lives for one pass of the loop while the settings outlive it, so the hook is
    // removed before it can point to a dead object.
    settings.interrupt_check = nullptr;
    settings.interrupt_user_data = nullptr;
  }
}

// Dealt from a shared cursor, every item is taken once by some worker, in
// blocks of the cursor's size, and the hook sees the item's own number.
TEST_F(WorkerRunTest, DealtItemsAreEachTakenOnce) {
  struct Case {
    const char* name;
    int32_t items;
    int32_t threads;
    int32_t block;
  };
  const Case cases[] = {
      {"one at a time", 37, 4, 1},
      {"blocks of five", 37, 4, 5},
      {"more workers than items", 3, 8, 1},
      {"one block for all", 100, 3, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shared by all workers without a lock; this works because no two of them are ever dealt the
    // same index.
    std::vector<int32_t> results(static_cast<size_t>(c.items), 0);
    WorkCursor cursor(c.items, c.block);
    auto works = MakeDealtTestWorks(&cursor, c.threads, results.data());
    const TestRunResult run = RunTestWorkers(&settings, works, TestRun{});
    ASSERT_EQ(run.code, 0);
    for (int32_t i = 0; i < c.items; ++i) EXPECT_EQ(results[static_cast<size_t>(i)], 2 * i + 1) << "item " << i;
    std::vector<int32_t> taken_by(static_cast<size_t>(c.items), 0);
    for (const auto& work : works) {
      for (size_t k = 0; k < work->taken.size(); ++k) {
        const int32_t item = work->taken[k];
        ++taken_by[static_cast<size_t>(item)];
        // Within a block the items follow each other.
        if (item % c.block != 0) {
          // With blocks of 5, item 5 may follow anything, but item 6 must come straight after 5 in
          // the same worker's list. An item inside a block therefore cannot be the first one a
          // worker took.
          ASSERT_GT(k, 0u);
          EXPECT_EQ(work->taken[k - 1], item - 1);
        }
      }
      EXPECT_EQ(work->merged, 1) << "a worker whose cursor ran dry merges, even with nothing taken";
    }
    // Counted over all workers together: a lost item would show as 0 and one dealt twice as 2.
    EXPECT_EQ(taken_by, std::vector<int32_t>(static_cast<size_t>(c.items), 1));
    EXPECT_EQ(host.live_pools(), 1);
  }
  // Nothing to deal: the workers end at once, without a pool.
  WorkCursor none(0, 1);
  auto works = MakeDealtTestWorks(&none, 2, nullptr);
  // Compares creations and not live pools, since a pool made and released again would leave the
  // live count unchanged.
  const int64_t pools = host.pool_creations();
  EXPECT_EQ(RunTestWorkers(&settings, works, TestRun{}).code, 0);
  EXPECT_EQ(host.pool_creations(), pools);
}

// A worker held up on one item leaves the rest to the others, however many
// there are: nothing waits for it but that one item. (Dealt in advance, it
// would hold a third of them; a time limit then lets it go.)
TEST_F(WorkerRunTest, AWorkerHeldUpTakesNoMoreThanItsItem) {
  constexpr int32_t kItems = 60, kThreads = 3;
  std::vector<int32_t> results(kItems, 0);
  WorkCursor cursor(kItems, 1);
  auto works = MakeDealtTestWorks(&cursor, kThreads, results.data());
  // Only worker 0 is held; the others run freely from the start.
  works[0]->open = 0;
  struct Hold {
    std::vector<std::unique_ptr<TestWork>>* works;
    // Lets the held worker go if the others never account for all items, so a wrong deal ends in a
    // failed check instead of a hang.
    std::chrono::steady_clock::time_point limit;
  } hold{&works, std::chrono::steady_clock::now() + std::chrono::seconds(20)};
  TestRun run;
  run.progress_context = &hold;
  // The held worker goes on once every item is finished or in its hands.
  run.progress = [](void* context, int64_t) {
    auto* h = static_cast<Hold*>(context);
    auto& all = *h->works;
    // Counts the item worker 0 has in its hands, then adds what the others finished. If it holds
    // one, the others must finish 59 to reach 60; if it never got one, they finish all 60.
    int32_t accounted = all[0]->started.load();
    for (size_t t = 1; t < all.size(); ++t) accounted += all[t]->finished.load();
    if (accounted >= kItems || std::chrono::steady_clock::now() > h->limit) all[0]->open = 1;
  };
  ASSERT_EQ(RunTestWorkers(&settings, works, run).code, 0);
  // Zero is allowed, because the others may empty the cursor before worker 0 asks for the first
  // time.
  EXPECT_LE(works[0]->finished.load(), 1);
  for (int32_t i = 0; i < kItems; ++i) EXPECT_EQ(results[static_cast<size_t>(i)], 2 * i + 1) << "item " << i;
}

TEST_F(WorkerRunTest, DoneCountAfterCancelIsWhatWasFinished) {
  testhost::InterruptSwitch interrupt;
  interrupt.install(&settings);
  // The interrupt answers from the first poll, so the cancel may arrive before or during the first
  // item. That is why the count below is compared with what was finished and not with a fixed
  // number.
  interrupt.stop_after(0);
  auto works = MakeTestWorks(30, 1, nullptr);
  works[0]->open = 0;
  int32_t status = 0;
  ThreadSet* set = ThreadSet_Create(&settings, 1, &status);
  ASSERT_EQ(status, 0);
  set->workers[0] = Worker_Create(&settings, 0, TestWorkerBody, works[0].get(), set->lock, &status);
  ASSERT_EQ(Worker_Start(set->workers[0]), 0);
  // The wait returns 0 although it was interrupted; the cancel shows in the job. It returns after
  // the worker has ended, so the job can be read without the lock.
  ASSERT_EQ(Worker_WaitAll(set->workers, 1, &settings, set->lock, &set->lock_held, 1, 1, nullptr, nullptr), 0);
  EXPECT_TRUE(WorkerJob_Cancelled(&set->workers[0]->job));
  EXPECT_EQ(set->workers[0]->job.done_count, works[0]->finished.load());
  EXPECT_LT(works[0]->finished.load(), 30);
  EXPECT_EQ(ThreadSet_Destroy(set), 0);
}

TEST_F(WorkerRunTest, JournalsAreCopiedFromPrintLevelFourInWorkerOrderUnderTheRunLock) {
  for (int32_t print_level : {3, 4}) {
    handler.clear();
    auto works = MakeTestWorks(12, 3, nullptr);
    for (auto& work : works) work->open = 0;
    // Filled in by before_start. The flush callback below reads it, and flushes begin only once
    // the run is under way.
    ThreadSet* set_seen = nullptr;
    std::vector<int> violations;
    std::vector<int32_t> order;
    handler.on_journal_flush([&](HostJournal* journal, void* copied) {
      // Both the real lock and the set's flag must say held. The flag matters because a teardown
      // in the middle of a copy relies on it to know that the lock needs releasing.
      if (!testhost::FakeLock::of(set_seen->lock)->held() || set_seen->lock_held != 1) violations.push_back(1);
      auto* worker = static_cast<Worker*>(copied);
      // Each copy must come from the journal of the worker named with it; a mismatch is recorded
      // as -1, which no thread index can equal.
      order.push_back(journal == worker->journal ? worker->thread_index : -1);
    });
    TestRun run;
    run.print_level = print_level;
    run.before_start = [&](ThreadSet* set) { set_seen = set; };
    // Let a few intervals pass before the workers may finish.
    struct Rounds {
      std::vector<std::unique_ptr<TestWork>>* works;
      int calls = 0;
    } rounds{&works};
    run.progress_context = &rounds;
    run.progress = [](void* context, int64_t) {
      auto* r = static_cast<Rounds*>(context);
      // The works open at the third call, so at least three intervals have passed, each with a
      // copy from all three workers: nine copies or more.
      if (++r->calls == 3)
        for (auto& work : *r->works) work->open = 1;
    };
    ASSERT_EQ(RunTestWorkers(&settings, works, run).code, 0);
    const auto flushes = handler.journal_flushes();
    if (print_level == 3) {
      // Level 3 lies just below the threshold and must copy nothing at all.
      EXPECT_TRUE(flushes.empty());
      continue;
    }
    EXPECT_TRUE(violations.empty()) << "a journal was copied without the run lock";
    ASSERT_GE(flushes.size(), 9u) << "one copy per worker after each of at least three intervals";
    // A remainder would mean that a round of copies broke off before reaching the last worker.
    ASSERT_EQ(flushes.size() % 3, 0u);
    ASSERT_EQ(order.size(), flushes.size());
    for (size_t f = 0; f < flushes.size(); ++f)
      EXPECT_EQ(order[f], static_cast<int32_t>(f % 3)) << "copy " << f << " (-1: not the worker's journal)";
    // The last round comes after every thread ended, so each journal holds its thread's line by then.
    for (size_t f = flushes.size() - 3; f < flushes.size(); ++f) EXPECT_EQ(flushes[f].text, "GenThread started\n");
    // The callback refers to this pass's local variables, so it is removed before they go out of
    // scope.
    handler.on_journal_flush(nullptr);
  }
}

TEST_F(WorkerRunTest, ProgressRowsCarryNameDonePercentAndTimes) {
  // CPU time is set as seconds and microseconds. It moves from 5.0 to 7.5 and the clock from 10 to
  // 13, so the stopwatch has to read 2.5 and 3.0 in the rows below.
  host.set_fake_cpu_time(5, 0);
  host.set_fake_clock(10.0, 0.0);
  settings.timer_service = host_load_extension(kHostTimerName, nullptr);
  ASSERT_NE(settings.timer_service, nullptr);
  int32_t status = 0;
  Stopwatch* stopwatch = Stopwatch_Create(&settings, &status);
  ASSERT_EQ(Stopwatch_Start(stopwatch), 0);
  host.set_fake_cpu_time(7, 500000);
  host.set_fake_clock(13.0, 0.0);

  for (int32_t print_level : {1, 2}) {
    handler.clear();
    auto works = MakeTestWorks(9, 2, nullptr);
    WorkerProgress progress{};
    progress.count = 2;
    progress.settings = &settings;
    progress.stopwatch = stopwatch;
    progress.print_level = print_level;
    progress.row_code = HostCode{0x82fff0edu};
    progress.total = 9;
    ProgressName_Fill(progress.name, u"test");
    TestRun run;
    // The progress record points into the set, which does not exist until the run has made it. The
    // fields are filled before the first interval can report.
    run.before_start = [&](ThreadSet* set) {
      progress.workers = set->workers;
      progress.run_lock = set->lock;
      progress.lock_held = &set->lock_held;
    };
    run.progress = WorkerProgress_Report;
    run.progress_context = &progress;
    ASSERT_EQ(RunTestWorkers(&settings, works, run).code, 0);
    const auto rows = handler.reports_with(0x82fff0edu);
    // Level 2 is the lowest that sends rows; level 1 runs the same work in silence.
    if (print_level < 2) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ASSERT_FALSE(rows.empty());
    // Earlier rows depend on how far the workers had got, so just the final one has fixed values.
    const auto& last = rows.back();
    EXPECT_EQ(last.level, kLevelTableRow);
    ASSERT_EQ(last.arguments.size(), 5u);
    // The name is padded with blanks to a fixed width: 4 letters and 96 blanks make 100 units,
    // which keeps the columns aligned.
    EXPECT_EQ(std::get<std::u16string>(last.arguments[0]), u"test" + std::u16string(96, u' '));
    EXPECT_EQ(std::get<int64_t>(last.arguments[1]), 9);
    EXPECT_EQ(std::get<int64_t>(last.arguments[2]), 100);
    EXPECT_DOUBLE_EQ(std::get<double>(last.arguments[3]), 2.5);
    EXPECT_DOUBLE_EQ(std::get<double>(last.arguments[4]), 3.0);
  }
  // The stopwatch was made from settings that name the timer service, so it is freed before the
  // service is released.
  Stopwatch_Free(stopwatch);
  host_release_extension(settings.timer_service);
}

// With 0 of 0 items done a plain percentage would divide by zero; an empty run counts as complete
// and reports 100.
TEST_F(WorkerRunTest, PercentOfAnEmptyRunIsComplete) {
  char16_t name[kProgressNameUnits];
  ProgressName_Fill(name, u"x");
  WorkerProgress_SendRow(&settings, HostCode{0x82fff0e4u}, name, 0, 0, nullptr);
  const auto rows = handler.reports_with(0x82fff0e4u);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<int64_t>(rows[0].arguments[2]), 100);
  EXPECT_EQ(std::get<double>(rows[0].arguments[3]), 0.0) << "no stopwatch reads 0";
}

TEST_F(WorkerRunTest, RunStatusIsTheLastJobFailureUnlessOneRanOutOfMemory) {
  struct Case {
    std::vector<int32_t> statuses;
    int32_t expected;
  };
  // A later failure replaces an earlier one and a 0 replaces nothing: -2, 0, 5 gives 5, and 5, -2,
  // 0 gives -2. Out of memory stands even when other failures follow it.
  const Case cases[] = {
      {{0, 0, 0}, 0},
      {{-2, 0, 5}, 5},
      {{5, -2, 0}, -2},
      {{kStatusOutOfMemory, -2, 5}, kStatusOutOfMemory},
  };
  for (const Case& c : cases) {
    std::vector<Worker> records(c.statuses.size());
    std::vector<Worker*> workers;
    for (size_t t = 0; t < records.size(); ++t) {
      records[t] = Worker{};
      records[t].job.status = c.statuses[t];
      // The records vector has its full size before the loop, so these addresses stay valid.
      workers.push_back(&records[t]);
    }
    EXPECT_EQ(Workers_JobStatus(workers.data(), static_cast<int32_t>(workers.size())), c.expected);
  }
}

// The failing worker stops without merging, but its failure does not cancel the other one, which
// completes its list and merges.
TEST_F(WorkerRunTest, AFailingItemIsTheJobStatus) {
  auto works = MakeTestWorks(20, 2, nullptr);
  works[1]->fail_item = 3;
  works[1]->fail_status = -2;
  const TestRunResult result = RunTestWorkers(&settings, works, TestRun{});
  EXPECT_EQ(result.code, -2);
  EXPECT_EQ(works[1]->merged, 0);
  EXPECT_EQ(works[0]->merged, 1);
  EXPECT_EQ(host.live_pools(), 1);
}

// A worker without items skips both the pool and the merge, unlike one whose shared cursor ran
// dry, which still merges.
TEST_F(WorkerRunTest, AnEmptyListEndsAtOnceWithoutAPool) {
  auto works = MakeTestWorks(1, 3, nullptr);  // workers 1 and 2 get nothing
  const TestRunResult result = RunTestWorkers(&settings, works, TestRun{});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(works[1]->merged, 0);
  EXPECT_EQ(host.end_work_calls(), 3) << "every thread still tells the host its work ended";
}

// A host may answer a time-out with any code, fail every wait at once, or
// have no thread object to wait on: the run goes on to its end, nothing is
// stopped, and the driver neither spins on the failing wait nor hangs.
TEST_F(WorkerRunTest, WaitsEndWhateverTheHostAnswers) {
  struct Case {
    const char* host;
    // What the fake host returns when a wait runs into its time limit. The driver must not mistake
    // it for a finished worker or an error, whichever value it is.
    int32_t timeout_answer;
    int32_t failure;
    bool thread_objects;
  };
  const Case cases[] = {
      {"time-out answered 258", 258, 0, true},
      {"time-out answered 1", 1, 0, true},
      {"time-out answered 0", 0, 0, true},
      {"every wait fails at once", 258, kStatusBadArgument, true},
      {"no thread object to wait on", 258, 0, false},
  };
  for (const Case& c : cases) {
    host.set_wait_timeout_answer(c.timeout_answer);
    host.fail_waits_at_once(c.failure);
    host.set_current_thread_available(c.thread_objects);
    host.set_default_thread_available(c.thread_objects);
    auto works = MakeTestWorks(6, 2, nullptr);
    for (auto& work : works) work->open = 0;
    int64_t progress_calls = 0;
    TestRun run;
    run.interval_ms = 5;
    run.progress_context = &progress_calls;
    run.progress = [](void* context, int64_t) { ++*static_cast<int64_t*>(context); };
    // The host counts waits over the whole test, so each case subtracts what came before it.
    const int64_t calls_before = host.wait_calls();
    const auto start = std::chrono::steady_clock::now();
    // The works stay closed for 40 ms at an interval of 5 ms, so several waits run out or fail
    // before any worker can finish.
    std::thread opener([&works] {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      for (auto& work : works) work->open = 1;
    });
    const TestRunResult result = RunTestWorkers(&settings, works, run);
    // Joined before the works go out of scope, since the thread writes to them; a std::thread
    // destroyed while joinable would end the program.
    opener.join();
    // Cut down to whole milliseconds, which is why the limit on waits below allows one more.
    const auto elapsed_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result.code, 0) << c.host;
    EXPECT_EQ(result.status, 0) << c.host;
    for (const auto& work : works) {
      // Six items over two workers are three each, so a worker cancelled because of an odd answer
      // would show fewer.
      EXPECT_EQ(work->finished.load(), 3) << c.host << ": a worker was stopped";
      EXPECT_EQ(work->merged, 1) << c.host;
    }
    EXPECT_GE(progress_calls, 1) << c.host;
    // At most one wait per millisecond: a driver spinning on a failed wait calls it thousands of times.
    EXPECT_LE(host.wait_calls() - calls_before, elapsed_ms + 1) << c.host;
  }
  host.set_wait_timeout_answer(258);
  host.fail_waits_at_once(0);
  host.set_current_thread_available(true);
  host.set_default_thread_available(true);
}

TEST_F(WorkerRunTest, WaitWithoutACallingThreadFallsBackToTheDefaultThread) {
  // Without a current thread object the driver has to wait on the host's default thread, and the
  // run must not show any difference.
  host.set_current_thread_available(false);
  auto works = MakeTestWorks(5, 2, nullptr);
  EXPECT_EQ(RunTestWorkers(&settings, works, TestRun{}).code, 0);
  host.set_current_thread_available(true);
}

TEST_F(WorkerRunTest, AStartFailurePartWayWaitsForTheStartedWorkers) {
  auto works = MakeTestWorks(30, 3, nullptr);
  for (auto& work : works) work->open = 0;
  // The second thread creation fails: worker 0 is running by then, worker 1 fails to start and
  // worker 2 is never tried.
  host.fail_creation_at(ObjectKind::thread, 2);
  int32_t status = 0;
  ThreadSet* set = ThreadSet_Create(&settings, 3, &status);
  for (int32_t t = 0; t < 3; ++t)
    set->workers[t] = Worker_Create(&settings, t, TestWorkerBody, works[t].get(), set->lock, &status);
  EXPECT_EQ(Workers_StartAll(set->workers, 3), kStatusBadArgument);
  // Worker 0 held in its first item: it was cancelled and has ended before the call returned.
  EXPECT_EQ(host.running_threads(), 0);
  // Returning while worker 0 still ran would leave the caller with a thread it does not know
  // about, so the failed start stops and awaits it.
  EXPECT_TRUE(Worker_Exited(set->workers[0]));
  EXPECT_EQ(set->workers[1]->thread, nullptr);
  EXPECT_EQ(set->workers[2]->thread, nullptr);
  EXPECT_EQ(Workers_DestroyAll(set->workers, 3), 0);
  // ThreadSet_Destroy also destroys workers it finds in its slots, so the call before it must have
  // left them empty.
  EXPECT_EQ(ThreadSet_Destroy(set), 0);
}

TEST_F(WorkerRunTest, DestroyingARunningWorkerCancelsAndWaitsForIt) {
  auto works = MakeTestWorks(10, 1, nullptr);
  works[0]->open = 0;
  int32_t status = 0;
  Worker* worker = Worker_Create(&settings, 0, TestWorkerBody, works[0].get(), nullptr, &status);
  ASSERT_EQ(Worker_Start(worker), 0);
  EXPECT_EQ(Worker_Start(worker), kStatusBadArgument) << "a second start would lose the thread";
  while (works[0]->started.load() == 0) std::this_thread::yield();
  // The work is never opened, so a destroy that waited without cancelling would hang here. The
  // loop above made sure an item was in hand, which gives the finished count of exactly 1.
  EXPECT_EQ(Worker_Destroy(worker), 0);
  EXPECT_EQ(works[0]->finished.load(), 1);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(WorkerRunTest, WaitOnObjectsPicksTheThreadToWaitOn) {
  HostEvent* event = host.kernel()->create_event(host.kernel(), nullptr, 0, "e");
  void* objects[] = {event};
  // Signalled before any wait, so the waits below can succeed with a time limit of 0. One post
  // serves all the successful cases: waiting does not use it up.
  testhost::FakeEvent::of(event)->post_value(0);
  struct Case {
    bool current;
    bool fallback;
    HostThread* thread;
    int32_t expected;
  };
  // The thread passed in matters once the host offers neither a current nor a default thread. It
  // must then be a real thread object: null is refused, and so is the kernel object passed under a
  // thread's type.
  const Case cases[] = {
      {true, true, nullptr, 0},
      {false, true, nullptr, 0},
      {false, false, nullptr, kStatusNoThread},
      {false, false, reinterpret_cast<HostThread*>(host.kernel()), kStatusNoThread},
      {false, false, host.calling_thread(), 0},
  };
  for (const Case& c : cases) {
    host.set_current_thread_available(c.current);
    host.set_default_thread_available(c.fallback);
    // Set to -1, so the 1 read after a successful wait must have been written by that wait: one
    // object of the one given was signalled.
    int64_t signalled = -1;
    EXPECT_EQ(Thread_WaitObjects(c.thread, 1, objects, &signalled, 1, 0), c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(signalled, 1);
    }
  }
  host.set_current_thread_available(true);
  host.set_default_thread_available(true);
  event->destroy(event);
}

}  // namespace
