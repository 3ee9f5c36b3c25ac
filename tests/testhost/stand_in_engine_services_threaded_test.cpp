// The stand-in host's services the engine library relies on: event values,
// gated thread starts, exit codes, journal formatting and trapped faults.
#include <atomic>
#include <csetjmp>
#include <string>

#include "host/host_kernel.h"
#include "host/host_sync.h"
#include "testhost/fake_sync.h"
#include "testhost/fake_threads.h"
#include "tests/support/host_fixture.h"

namespace {

using testhost::ObjectKind;

class StandInEngineServices : public HostTest {
 protected:
  HostEvent* event() { return host_create_event(nullptr); }
  // Waits up to 5000 for the one event, takes its oldest value and resets it, so that the same
  // event can serve a second thread. The checks don't stop the helper: if no value came, it
  // returns -999, which no caller expects.
  int64_t wait_for(HostEvent* e) {
    void* objects[] = {e};
    int64_t signalled = 0;
    EXPECT_EQ(host.calling_thread()->wait_multiple(host.calling_thread(), 1, objects, &signalled, 1, 5000), 0);
    int64_t value = -999;
    EXPECT_TRUE(host_event_try_get(e, &value));
    host_event_reset(e);
    return value;
  }
};

// Values come out in the order they were posted. A reset while the second value still waits leaves
// the event set; only the reset after the last value was taken clears it.
TEST_F(StandInEngineServices, EventsQueueValuesAndResetOnlyWhenEmpty) {
  HostEvent* e = event();
  int64_t value = 0;
  EXPECT_FALSE(host_event_try_get(e, &value)) << "nothing posted";
  EXPECT_EQ(e->post(e, -5), 0);
  EXPECT_EQ(e->post(e, int64_t{1} << 40), 0);
  EXPECT_TRUE(host_event_is_set(e));
  ASSERT_TRUE(host_event_try_get(e, &value));
  EXPECT_EQ(value, -5);
  EXPECT_EQ(host_event_reset(e), 0);
  EXPECT_TRUE(host_event_is_set(e)) << "a value still waits";
  ASSERT_TRUE(host_event_try_get(e, &value));
  EXPECT_EQ(value, int64_t{1} << 40) << "values keep their 64 bits";
  EXPECT_EQ(host_event_reset(e), 0);
  EXPECT_FALSE(host_event_is_set(e));
  EXPECT_EQ(host_event_destroy(e), 0);
}

std::atomic<int32_t> g_runs{0};
int64_t counted_entry(void* argument) {
  ++g_runs;
  return *static_cast<int64_t*>(argument);
}
// Set by whatever of the entry would run after its exit.
std::atomic<int32_t> g_after_exit{0};
struct AfterExit {
  ~AfterExit() { ++g_after_exit; }
};
// Two traces would betray code running past the exit: the destructor of the frame object, and the
// increment after the call. Either one makes g_after_exit non-zero.
int64_t exiting_entry(void*) {
  AfterExit frame;
  host_current_thread()->exit(host_current_thread(), 0x803fc064);
  ++g_after_exit;
  return 1;
}

TEST_F(StandInEngineServices, GatedThreadsRunOncePostedAndReportTheirResult) {
  g_runs = 0;
  int64_t result = -7;
  HostEvent* start_event = event();
  HostEvent* exit_event = event();
  HostThreadStart start{};
  start.entry = counted_entry;
  start.argument = &result;
  start.start_event = start_event;
  start.exit_event = exit_event;
  // With this flag the thread exists but holds its entry back until start_event is posted, so the
  // run count can still be read as 0 after creation.
  start.flags = kHostThreadStartEvent;
  HostThread* thread = host_create_thread(&start, nullptr, "gated");
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(testhost::FakeThread::of(thread)->start_flags(), kHostThreadStartEvent);
  EXPECT_EQ(g_runs.load(), 0) << "the entry waits for its start event";
  host_event_post(start_event, 0);
  EXPECT_EQ(wait_for(exit_event), -7) << "the exit event carries the entry's result";
  EXPECT_EQ(g_runs.load(), 1);
  EXPECT_EQ(host_thread_release(thread), 0);

  // A fresh start record drops the flag and the start event, so the second thread runs without a
  // gate. The exit event is reused, which works because wait_for took its value and reset it.
  start = HostThreadStart{};
  start.entry = exiting_entry;
  start.exit_event = exit_event;
  g_after_exit = 0;
  const int64_t exits = host.thread_exits();
  thread = host_create_thread(&start, nullptr, "exiting");
  ASSERT_NE(thread, nullptr);
  // The code is above the largest signed 32-bit value, so it must arrive as a positive 64-bit
  // number; a sign-extended one would compare unequal.
  EXPECT_EQ(wait_for(exit_event), 0x803fc064) << "an exit ends the thread with its code";
  EXPECT_TRUE(host_thread_ended(thread));
  EXPECT_EQ(g_after_exit.load(), 0) << "nothing of the entry runs after its exit, no destructor either";
  EXPECT_EQ(host.thread_exits() - exits, 1);
  EXPECT_EQ(host_thread_release(thread), 0);
  for (HostEvent* e : {start_event, exit_event}) host_event_destroy(e);
  EXPECT_EQ(host.running_threads(), 0);
}

// The journal's format takes a va_list, so this wrapper turns plain arguments into one and ends it
// only after the call has read them.
int32_t format(HostJournal* journal, char16_t* buffer, int64_t capacity, int64_t* length, const char16_t* f, ...) {
  va_list args;
  va_start(args, f);
  const int32_t rc = journal->format(journal, f, 0, buffer, capacity, length, args);
  va_end(args);
  return rc;
}

TEST_F(StandInEngineServices, JournalsFormatIntoTheCallersBuffer) {
  HostJournal* journal = host_create_journal_holding("j", 10240000);
  char16_t buffer[16];
  int64_t length = -1;
  // 2/3 is rounded to 0.67, and the length of 10 counts the units of "-3:0.67 ok" without the
  // terminator.
  ASSERT_EQ(format(journal, buffer, 16, &length, u"%d:%.2lf %s", int64_t{-3}, 2.0 / 3.0, u"ok"), 0);
  EXPECT_EQ(std::u16string(buffer), u"-3:0.67 ok");
  EXPECT_EQ(length, 10);
  // Cutting the text short still counts as success. The length reports the 7 units written, not
  // the 11 of the full text.
  ASSERT_EQ(format(journal, buffer, 8, &length, u"%s", u"abcdefghijk"), 0);
  EXPECT_EQ(std::u16string(buffer), u"abcdefg") << "the first capacity - 1 units, terminated";
  EXPECT_EQ(length, 7);
  // A capacity of 0 leaves no room even for the terminator, so the call must fail.
  EXPECT_NE(format(journal, buffer, 0, &length, u"x"), 0);
  EXPECT_EQ(host_journal_destroy(journal), 0);
}

TEST_F(StandInEngineServices, TrappedFaultsJumpToTheThreadsBuffer) {
  HostKernel* kernel = host.kernel();
  HostPool* pool = host.create_test_pool("trap");
  int32_t status = -1;
  ASSERT_EQ(kernel->system_service(kHostServiceTrapStatus, &status, kHostServiceTrapFlags), 0);
  EXPECT_EQ(status, 0) << "nothing trapped";
  // Asks for the second trap point to fault with status 77. Allocations count as trap points only
  // while a buffer is handed over, so the next one passes uncounted.
  host.trap_fault_at(2, 77);
  void* first = host_pool_alloc(pool, 8, false);
  EXPECT_NE(first, nullptr) << "no buffer handed over: not a trap point";
  static HostTrapBuffer trap;
  // Changed between setjmp and the jump back, so it must be volatile; otherwise its value after
  // the jump would be indeterminate.
  volatile int allocations = 0;
  // The loop has no exit of its own. The first allocation succeeds and is counted, the second
  // jumps back here, setjmp then returns non-zero and the test goes on below.
  if (setjmp(trap.recovery) == 0) {
    kernel->system_service(kHostServiceTrapBuffer, &trap, kHostServiceTrapFlags);
    for (;;) {
      host_pool_alloc(pool, 8, false);
      allocations = allocations + 1;
    }
  }
  // Takes the buffer back before the remaining calls, so that none of them can jump into the block
  // already left.
  kernel->system_service(kHostServiceTrapBuffer, nullptr, kHostServiceTrapFlags);
  EXPECT_EQ(allocations, 1) << "the second trap point traps";
  ASSERT_EQ(kernel->system_service(kHostServiceTrapStatus, &status, kHostServiceTrapFlags), 0);
  EXPECT_EQ(status, 77);
  EXPECT_EQ(host.trapped_faults(), 1);
  EXPECT_EQ(pool->destroy(pool), 0);
}

}  // namespace
