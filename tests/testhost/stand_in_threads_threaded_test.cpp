// The stand-in host's threads, waits, events, locks, journals, timer and
// interrupt switch: the behaviour the worker machinery relies on.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "host/host_sync.h"
#include "host/status.h"
#include "host/timer.h"
#include "tests/support/host_fixture.h"
#include "testhost/fake_sync.h"
#include "testhost/fake_threads.h"
#include "testhost/fake_timer.h"
#include "testhost/interrupt_switch.h"

namespace {

using testhost::FakeEvent;
using testhost::ObjectKind;

class StandInThreads : public HostTest {
 protected:
  HostEvent* event() { return host.kernel()->create_event(host.kernel(), &event_attributes, 0, "event"); }
  HostEventAttributes event_attributes{};
};

// What the entry saw of its thread. The test reads the plain fields only after waiting for the
// exit event, which orders them behind the entry's writes.
struct EntryRecord {
  std::atomic<int32_t> calls{0};
  void* argument = nullptr;
  HostThread* current = nullptr;
  int32_t value = 0;  // written by the entry, read after the exit event
};
// The entry's own argument is under test, so the record reaches it through this pointer instead.
// It must be set before the thread is created, and the record must outlive the run.
EntryRecord* g_entry = nullptr;

int64_t record_entry(void* argument) {
  g_entry->argument = argument;
  g_entry->current = host_current_thread();
  g_entry->value = 42;
  ++g_entry->calls;
  host_thread_end_work();
  return 0;
}

TEST_F(StandInThreads, ThreadRunsItsEntryThenMarksEndedAndSetsTheExitEvent) {
  EntryRecord record;
  g_entry = &record;
  HostEvent* exit_event = event();
  int argument = 0;
  HostThreadStart start{};
  start.entry = record_entry;
  start.argument = &argument;
  start.exit_event = exit_event;
  HostThread* thread = host.kernel()->create_thread(host.kernel(), &start, nullptr, "GenThread");
  ASSERT_NE(thread, nullptr);
  void* objects[] = {exit_event};
  int64_t signalled = 0;
  // A time-out of -1 waits without limit, so a thread that never sets its exit event would hang
  // the test here rather than fail it.
  ASSERT_EQ(host.calling_thread()->wait_multiple(host.calling_thread(), 1, objects, &signalled, 1, -1), 0);
  EXPECT_EQ(signalled, 1);
  // This holds right after the wait because the thread is marked ended before its exit event is
  // set.
  EXPECT_TRUE(host_thread_ended(thread));
  EXPECT_EQ(record.value, 42) << "the entry's writes are visible once the event is seen";
  EXPECT_EQ(record.argument, &argument);
  EXPECT_EQ(record.current, thread) << "inside the thread the current thread is the thread itself";
  EXPECT_EQ(host.end_work_calls(), 1);
  EXPECT_EQ(testhost::FakeThread::of(thread)->end_work_calls(), 1);
  // A finished thread no longer counts as running, but its object stays alive until the release
  // below.
  EXPECT_EQ(host.running_threads(), 0);
  EXPECT_EQ(host.thread_names(), std::vector<std::string>{"GenThread"});
  EXPECT_EQ(thread->release(thread), 0);
  EXPECT_EQ(host.live_objects(ObjectKind::thread), 0);
  EXPECT_EQ(host_event_destroy(exit_event), 0);
  EXPECT_EQ(host.live_objects(ObjectKind::event), 0);
}

TEST_F(StandInThreads, CurrentThreadIsPerOsThreadAndCanBeSwitchedOff) {
  HostThread* main_thread = host_current_thread();
  ASSERT_NE(main_thread, nullptr);
  EXPECT_EQ(host_current_thread(), main_thread);
  EXPECT_EQ(main_thread->calling_thread, 0);
  host.set_calling_thread_flag(1);
  EXPECT_EQ(host_current_thread()->calling_thread, 1);
  HostThread* other = nullptr;
  // The join comes before other is read, so the lambda's write is complete. The pointer is only
  // compared, never followed.
  std::thread([&] { other = host_current_thread(); }).join();
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, main_thread);
  EXPECT_EQ(main_thread->release(main_thread), 0) << "the host's own objects are not freed by a release";
  host.set_current_thread_available(false);
  EXPECT_EQ(host_current_thread(), nullptr);
  host.set_current_thread_available(true);
  ASSERT_NE(host.kernel()->default_thread, nullptr);
  host.set_default_thread_available(false);
  EXPECT_EQ(host.kernel()->default_thread, nullptr);
  host.set_default_thread_available(true);
}

TEST_F(StandInThreads, WaitsBlockUntilSetOrTimeOutAndNeverClear) {
  HostEvent* a = event();
  HostEvent* b = event();
  void* both[] = {a, b};
  HostThread* self = host_current_thread();
  struct Case {
    bool set_a, set_b;
    uint8_t wait_all;
    int32_t expected;
    int64_t signalled;
  };
  // The rows build on each other, as nothing resets the events between them: a stays set from the
  // second row on. There, waiting for both times out but still reports one event signalled, while
  // the third row needs just one and succeeds. Reordering the rows would change the expected
  // answers.
  const Case cases[] = {
      {false, false, 1, testhost::kStandInWaitTimedOut, 0},
      {true, false, 1, testhost::kStandInWaitTimedOut, 1},
      {true, false, 0, 0, 1},
      {true, true, 1, 0, 2},
      {true, true, 1, 0, 2},  // again: waiting cleared nothing
  };
  for (const Case& c : cases) {
    if (c.set_a) FakeEvent::of(a)->post_value(0);
    if (c.set_b) FakeEvent::of(b)->post_value(0);
    int64_t signalled = -1;
    EXPECT_EQ(self->wait_multiple(self, 2, both, &signalled, c.wait_all, 5), c.expected);
    EXPECT_EQ(signalled, c.signalled);
    HostEvent* events[] = {a, b};
    int64_t index = -1;
    // The same wait through the spec form must agree with wait_multiple; its index field receives
    // the number of signalled events too.
    HostWaitSpec spec{2, events, &index, c.wait_all, {}, 5, 0, {0, 0}};
    EXPECT_EQ(self->wait(self, &spec), c.expected);
    EXPECT_EQ(index, c.signalled);
  }
  int32_t out = 0;
  EXPECT_NE(a->test(a, &out), 0);
  EXPECT_EQ(out, 1) << "the test answers through both the result and the out value";
  // A pointer to something that isn't an event is refused as a bad argument instead of being
  // waited on.
  void* stray[] = {&out};
  EXPECT_EQ(self->wait_multiple(self, 1, stray, nullptr, 1, 0), kStatusBadArgument);
  host_event_destroy(a);
  host_event_destroy(b);
}

// Answers other hosts may give: another time-out code, or a wait that fails
// at once without waiting or writing its count.
TEST_F(StandInThreads, WaitSwitchesAnswerAsAnotherHostWould) {
  HostEvent* e = event();
  void* objects[] = {e};
  HostThread* self = host_current_thread();
  struct Case {
    int32_t timeout_answer;
    int32_t failure;
    int32_t expected;
    int64_t signalled;  // -1: left as it was
    bool waited;
  };
  // The event is never set, so each row shows how a wait without success answers. In the second
  // row a time-out returns 0, just like success, and only the count of 0 tells them apart. The
  // third row fails without touching the count, which keeps its -1.
  const Case cases[] = {
      {1, 0, 1, 0, true},
      {0, 0, 0, 0, true},
      {testhost::kStandInWaitTimedOut, kStatusBadArgument, kStatusBadArgument, -1, false},
  };
  for (const Case& c : cases) {
    host.set_wait_timeout_answer(c.timeout_answer);
    host.fail_waits_at_once(c.failure);
    const int64_t calls = host.wait_calls();
    int64_t signalled = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(self->wait_multiple(self, 1, objects, &signalled, 1, 20), c.expected);
    // The time-out of 20 is in milliseconds. The first two rows must use it up, and the failing
    // wait must return sooner.
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(signalled, c.signalled);
    EXPECT_EQ(waited >= std::chrono::milliseconds(20), c.waited);
    // A wait that fails at once is counted like the others.
    EXPECT_EQ(host.wait_calls(), calls + 1);
  }
  host.fail_waits_at_once(0);
  host_event_destroy(e);
}

TEST_F(StandInThreads, InfiniteWaitEndsWhenAnotherThreadSets) {
  HostEvent* e = event();
  void* objects[] = {e};
  // Starts at 1 so that the 0 checked below proves the test call wrote it.
  int32_t out = 1;
  EXPECT_EQ(e->test(e, &out), 0);
  EXPECT_EQ(out, 0);
  // The pause lets the wait normally begin before the event is set. The result doesn't depend on
  // it: an event set early stays set, and the wait would return at once.
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    FakeEvent::of(e)->post_value(0);
  });
  int64_t signalled = 0;
  HostThread* self = host_current_thread();
  EXPECT_EQ(self->wait_multiple(self, 1, objects, &signalled, 1, -1), 0);
  EXPECT_EQ(signalled, 1);
  setter.join();
  host_event_destroy(e);
}

TEST_F(StandInThreads, LockBlocksAndMayBeReleasedByAnotherThread) {
  HostLockAttributes attributes{};
  HostLock* lock = host.kernel()->create_lock(host.kernel(), &attributes, 0, "lock");
  ASSERT_EQ(host_lock_acquire(lock), 0);
  std::atomic<bool> second_holds{false};
  std::thread contender([&] {
    host_lock_acquire(lock);
    second_holds = true;
  });
  // Gives the contender time to reach the lock. If it is slower than that, the check below still
  // passes, so the pause can't cause a false failure.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(second_holds.load());
  EXPECT_EQ(host_lock_release(lock), 0);
  // The contender can finish only once it has the lock, so joining it before the release above
  // would deadlock.
  contender.join();
  EXPECT_TRUE(second_holds.load());
  // Taken by the contender, released here.
  EXPECT_EQ(host_lock_release(lock), 0);
  EXPECT_EQ(host_lock_release(lock), kStatusBadArgument) << "releasing a free lock is refused";
  // Two acquisitions, this thread's and the contender's; the refused release changes nothing here.
  EXPECT_EQ(testhost::FakeLock::of(lock)->acquisitions(), 2);
  EXPECT_EQ(host_lock_destroy(lock), 0);
}

TEST_F(StandInThreads, JournalKeepsTextUpToItsCapacity) {
  HostJournalAttributes attributes{};
  attributes.capacity = 8;
  HostJournal* journal = host.kernel()->create_journal(host.kernel(), &attributes, 0, "thread_journal");
  auto* fake = testhost::FakeJournal::of(journal);
  // Ten characters go into a capacity of 8, so the two oldest, "ab", are dropped.
  fake->append("abcdef");
  fake->append("ghij");
  EXPECT_EQ(fake->text(), "cdefghij") << "a full journal keeps its latest text";
  EXPECT_EQ(host_journal_destroy(journal), 0);
}

TEST_F(StandInThreads, EachCreationCanBeMadeToFail) {
  struct Case {
    ObjectKind kind;
    std::function<void*()> create;
  };
  HostThreadStart start{};
  const Case cases[] = {
      {ObjectKind::event, [&] { return static_cast<void*>(host_create_event("e")); }},
      {ObjectKind::lock, [&] { return static_cast<void*>(host_create_lock("l")); }},
      {ObjectKind::journal, [&] { return static_cast<void*>(host_create_journal("j")); }},
      {ObjectKind::thread, [&] { return static_cast<void*>(host_create_thread(&start, nullptr, "t")); }},
  };
  for (const Case& c : cases) {
    // Only the second creation of this kind fails; the third succeeds again. The failed attempt
    // still counts as a creation, which gives 3 creations but 2 live objects.
    host.fail_creation_at(c.kind, 2);
    void* first = c.create();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(c.create(), nullptr);
    void* third = c.create();
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(host.creations(c.kind), 3);
    EXPECT_EQ(host.live_objects(c.kind), 2);
    // Each kind has its own way to be given back, and the live count must return to 0 before the
    // next kind is tried.
    for (void* object : {first, third}) {
      switch (c.kind) {
        case ObjectKind::event:
          host_event_destroy(static_cast<HostEvent*>(object));
          break;
        case ObjectKind::lock:
          host_lock_destroy(static_cast<HostLock*>(object));
          break;
        case ObjectKind::journal:
          host_journal_destroy(static_cast<HostJournal*>(object));
          break;
        default:
          host_thread_release(static_cast<HostThread*>(object));
      }
    }
    EXPECT_EQ(host.live_objects(c.kind), 0);
  }
}

TEST_F(StandInThreads, TimerSamplesProcessorTimeAtByte72) {
  HostExtension* extension = host.kernel()->load_extension(host.kernel(), kHostTimerName, 6, nullptr);
  ASSERT_NE(extension, nullptr);
  HostTimer* timer = host_timer_of(extension);
  HostTimerSample earlier{}, later{};
  host.set_fake_cpu_time(2, 750000);
  ASSERT_EQ(timer->sample(timer, &earlier), 0);
  testhost::FakeTimerSample view{};
  std::memcpy(&view, &earlier, sizeof view);
  EXPECT_EQ(view.cpu_seconds, 2);
  EXPECT_EQ(view.cpu_microseconds, 750000);
  struct Case {
    int64_t seconds, microseconds, whole, fraction;
  };
  // The earlier sample stands at 2.750000 s. 4.250000 gives 1 s and 500000 microseconds. 2.749999
  // lies one microsecond before it, which is written as -1 s plus 999999, so the sign is carried
  // by the whole seconds alone.
  const Case cases[] = {{2, 750000, 0, 0}, {4, 250000, 1, 500000}, {3, 750001, 1, 1}, {2, 749999, -1, 999999}};
  for (const Case& c : cases) {
    host.set_fake_cpu_time(c.seconds, c.microseconds);
    ASSERT_EQ(timer->sample(timer, &later), 0);
    // The -7 values are ones no row expects, so an output left unwritten shows up as a failure.
    int64_t whole = -7, fraction = -7, third = 0;
    ASSERT_EQ(timer->difference(timer, later.cpu, earlier.cpu, &whole, &fraction, &third), 0);
    EXPECT_EQ(whole, c.whole);
    EXPECT_EQ(fraction, c.fraction) << "microseconds stay within 0 to 999999";
  }
  EXPECT_EQ(extension->release(extension), 0);
  EXPECT_EQ(host.timer_releases(), 1);
}

TEST_F(StandInThreads, InterruptSwitchStopsAfterKPollsFromAnyThread) {
  testhost::InterruptSwitch interrupt;
  struct Case {
    int64_t k;
    std::vector<int32_t> answers;
  };
  // The first k polls answer 0 and each later one answers 1: k = 2 gives 0, 0, 1, 1, and k = 0
  // stops at the very first poll.
  const Case cases[] = {{0, {1, 1}}, {2, {0, 0, 1, 1}}, {testhost::InterruptSwitch::kNever, {0, 0, 0}}};
  for (const Case& c : cases) {
    // Each row needs its own switch, because the poll count checked below must start at 0.
    testhost::InterruptSwitch fresh;
    fresh.stop_after(c.k);
    for (size_t i = 0; i < c.answers.size(); ++i)
      EXPECT_EQ(testhost::InterruptSwitch::check(&fresh), c.answers[i]) << "k " << c.k << " poll " << i + 1;
    EXPECT_EQ(fresh.polls(), static_cast<int64_t>(c.answers.size()));
  }
  // Four threads poll 500 times each, 2000 in all. However they interleave, 1000 polls answer 0
  // and the other 1000 add 1 each, so a lost or doubled count would show in the sums.
  interrupt.stop_after(1000);
  std::atomic<int64_t> stops{0};
  std::vector<std::thread> pollers;
  for (int t = 0; t < 4; ++t)
    pollers.emplace_back([&] {
      for (int i = 0; i < 500; ++i) stops += testhost::InterruptSwitch::check(&interrupt);
    });
  // Both totals are final only once every poller has been joined.
  for (auto& poller : pollers) poller.join();
  EXPECT_EQ(interrupt.polls(), 2000);
  EXPECT_EQ(stops.load(), 1000);
}

}  // namespace
