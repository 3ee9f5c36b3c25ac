/*
 * Tests a stopwatch that measures processor time and real time from one common start. The fixture
 * supplies the pool and the timer service that creation needs, and most timings run on fake
 * clocks, so exact results can be expected. The order of use is create, start, any number of
 * readings, free; a reading does not move the start, but another start does. The other tests cover
 * missing arguments, a failed allocation and the counting of timer handles.
 */
#include "core/threads/stopwatch.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "tests/support/host_fixture.h"

namespace {

// Owns the pool and the timer handle that the settings point to. A test that gives the handle back
// itself must set the pointer to null, or the destructor would release it twice.
class StopwatchTest : public HostTest {
 protected:
  StopwatchTest() {
    settings.pool = host.create_test_pool("stopwatch");
    settings.timer_service = host_load_extension(kHostTimerName, nullptr);
  }
  ~StopwatchTest() override {
    // The timer goes back before the pool is destroyed.
    if (settings.timer_service != nullptr) host_release_extension(settings.timer_service);
    settings.pool->destroy(settings.pool);
  }

  // Sets the fake processor time and the fake clock together.
  void at(int64_t cpu_seconds, int64_t cpu_microseconds, double clock) {
    host.set_fake_cpu_time(cpu_seconds, cpu_microseconds);
    host.set_fake_clock(clock, 0.0);
  }

  GraphExtSettings settings{};
};

TEST_F(StopwatchTest, CreationStartsAtZero) {
  ASSERT_NE(settings.timer_service, nullptr) << "the stand-in host offers mivlox by default";
  int32_t status = -1;
  Stopwatch* stopwatch = Stopwatch_Create(&settings, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(stopwatch->settings, &settings);
  EXPECT_EQ(stopwatch->scale, 1000000.0);
  EXPECT_EQ(stopwatch->processor_seconds, 0.0);
  EXPECT_EQ(stopwatch->real_start, 0.0);
  EXPECT_EQ(stopwatch->real_now, 0.0);
  EXPECT_EQ(stopwatch->real_elapsed, 0.0);
  Stopwatch_Free(stopwatch);
  Stopwatch_Free(nullptr);
  // Counts the blocks still allocated: the stopwatch must be gone while the fixture's pool is
  // still open.
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(StopwatchTest, ReadingsMeasureFromTheSameStart) {
  int32_t status = 0;
  Stopwatch* stopwatch = Stopwatch_Create(&settings, &status);
  // The start is 3.9 s of processor time and 100 on the clock. The two differ so that a reading
  // taken from the wrong source is noticed.
  at(3, 900000, 100.0);
  ASSERT_EQ(Stopwatch_Start(stopwatch), 0);
  EXPECT_EQ(Stopwatch_CpuSeconds(stopwatch), 0.0) << "right after the start";
  EXPECT_EQ(Stopwatch_RealSeconds(stopwatch), 0.0);

  struct Reading {
    int64_t cpu_seconds, cpu_microseconds;
    double clock, cpu, real;
  };
  // The microseconds borrow across the second; the second reading still starts from the start.
  const Reading readings[] = {{5, 100000, 101.5, 1.2, 1.5}, {7, 900000, 104.0, 4.0, 4.0}};
  for (const Reading& r : readings) {
    at(r.cpu_seconds, r.cpu_microseconds, r.clock);
    EXPECT_DOUBLE_EQ(Stopwatch_CpuSeconds(stopwatch), r.cpu);
    EXPECT_DOUBLE_EQ(Stopwatch_RealSeconds(stopwatch), r.real);
    EXPECT_DOUBLE_EQ(stopwatch->real_now, r.clock);
    EXPECT_DOUBLE_EQ(stopwatch->real_start, 100.0);
  }
  // A restart moves both clocks' start.
  ASSERT_EQ(Stopwatch_Start(stopwatch), 0);
  at(8, 0, 106.0);
  EXPECT_DOUBLE_EQ(Stopwatch_CpuSeconds(stopwatch), 0.1);
  EXPECT_DOUBLE_EQ(Stopwatch_RealSeconds(stopwatch), 2.0);
  Stopwatch_Free(stopwatch);
}

// A host's timer may answer its sample slot with anything: the filled sample is what counts.
TEST_F(StopwatchTest, SampleAnswersOtherThanZeroStillTime) {
  int32_t status = 0;
  Stopwatch* stopwatch = Stopwatch_Create(&settings, &status);
  // One stopwatch serves all rounds. Each round starts it again, because the fake times jump back
  // from 4.5 s to 3 s and from 12 to 10.
  for (int32_t answer : {1, -1, 258, static_cast<int32_t>(0x803fc003u)}) {
    host.set_timer_sample_answer(answer);
    at(3, 0, 10.0);
    // Must be 0 whatever the timer answered; passing the answer on would make callers take a good
    // start for a failure.
    EXPECT_EQ(Stopwatch_Start(stopwatch), 0) << answer;
    at(4, 500000, 12.0);
    EXPECT_DOUBLE_EQ(Stopwatch_CpuSeconds(stopwatch), 1.5) << answer;
    EXPECT_DOUBLE_EQ(Stopwatch_RealSeconds(stopwatch), 2.0) << answer;
  }
  Stopwatch_Free(stopwatch);
}

TEST_F(StopwatchTest, RealProcessorTimeOnlyGrows) {
  host.use_real_cpu_time();
  host.use_real_clock();
  int32_t status = 0;
  Stopwatch* stopwatch = Stopwatch_Create(&settings, &status);
  ASSERT_EQ(Stopwatch_Start(stopwatch), 0);
  // Volatile keeps the compiler from dropping the loop, which is there to use up processor time.
  volatile double sink = 0;
  for (int i = 0; i < 2000000; ++i) sink = sink + i * 0.5;
  const double first = Stopwatch_CpuSeconds(stopwatch);
  const double second = Stopwatch_CpuSeconds(stopwatch);
  EXPECT_GT(first, 0.0);
  // Equality is allowed, as two readings in a row can fall within the same step of the processor
  // clock.
  EXPECT_GE(second, first);
  EXPECT_GE(Stopwatch_RealSeconds(stopwatch), 0.0);
  Stopwatch_Free(stopwatch);
}

TEST_F(StopwatchTest, NoTimerServiceNoStopwatch) {
  // Has a pool but no timer service, so the refusal can only come from the missing timer. The pool
  // is borrowed and stays with the fixture.
  GraphExtSettings bare{};
  bare.pool = settings.pool;
  int32_t status = 0;
  EXPECT_EQ(Stopwatch_Create(&bare, &status), nullptr);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_EQ(Stopwatch_Create(nullptr, &status), nullptr);
  EXPECT_EQ(Stopwatch_Start(nullptr), kStatusBadArgument);
  // The readings have no status to return, so a null stopwatch reads as 0.
  EXPECT_EQ(Stopwatch_CpuSeconds(nullptr), 0.0);
  EXPECT_EQ(Stopwatch_RealSeconds(nullptr), 0.0);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(StopwatchTest, OutOfMemoryGivesNoStopwatch) {
  // Armed after the fixture has made its pool and timer, so the first allocation to fail is the
  // one for the stopwatch.
  host.fail_allocation_at(1);
  int32_t status = 0;
  EXPECT_EQ(Stopwatch_Create(&settings, &status), nullptr);
  EXPECT_EQ(status, kStatusOutOfMemory);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(StopwatchTest, TimerHandlesAreCountedAndLoadsCanFail) {
  // This one load was made by the fixture's constructor.
  EXPECT_EQ(host.extension_loads(kHostTimerName), 1);
  host_release_extension(settings.timer_service);
  // Keeps the destructor from releasing the handle a second time.
  settings.timer_service = nullptr;
  EXPECT_EQ(host.timer_releases(), 1);
  EXPECT_EQ(host.live_objects(testhost::ObjectKind::timer), 0);
  host.fail_extension(kHostTimerName, true);
  EXPECT_EQ(host_load_extension(kHostTimerName, nullptr), nullptr);
  host.fail_extension(kHostTimerName, false);
  HostExtension* again = host_load_extension(kHostTimerName, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(host.live_objects(testhost::ObjectKind::timer), 1);
  // The settings no longer refer to a timer, so the test has to release this handle itself.
  host_release_extension(again);
}

}  // namespace
