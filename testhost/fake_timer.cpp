/*
 * Hands out processor-time samples and computes the difference between two of them. A sample takes
 * the fake clock when a test has set one and the process's real clock otherwise. The clock setting
 * and the counters live in the host's ObjectState, with the fake time guarded by its mutex. A
 * timer is made by load(), which registers it and returns its head, and release goes back from
 * that head to the timer.
 */
#include "testhost/fake_timer.h"

#include <cstring>
#include <ctime>

#include "testhost/fake_host.h"
#include "testhost/object_registry.h"

namespace testhost {

namespace {

constexpr int32_t kHostBadArgument = static_cast<int32_t>(0x803fc003u);
constexpr int64_t kMicrosecondsPerSecond = 1000000;

// Covers the processor time of all threads of the process. Nanoseconds are cut, not rounded: 1999
// becomes 1. If the clock call fails, both values are 0.
void process_cpu_time(int64_t* seconds, int64_t* microseconds) {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  *seconds = now.tv_sec;
  *microseconds = now.tv_nsec / 1000;
}

}  // namespace

FakeTimer::FakeTimer(FakeHost* host) : HostTimer{}, host_(host) {
  head.release = release_slot;
  head.version = version_slot;
  // Shares the version slot, so both questions get 1, 0, 0.
  head.interface_level = version_slot;
  head.terminate = terminate_slot;
  sample = sample_slot;
  difference = difference_slot;
}

HostExtension* FakeTimer::load(FakeHost* host) {
  auto* timer = new FakeTimer(host);
  // Registered by the timer's address but looked up on release by the address of head, so head has
  // to stay at the start of the object.
  registry_add(timer, host, ObjectKind::timer);
  // Loads are counted, but a failure set with fail_creation_at is not consulted here.
  ++host->objects().creations[kind_index(ObjectKind::timer)];
  ++host->objects().live[kind_index(ObjectKind::timer)];
  return &timer->head;
}

int32_t FakeTimer::release_slot(HostExtension* self) {
  FakeHost* host = nullptr;
  if (!registry_take(self, ObjectKind::timer, &host)) {
    if (FakeHost* active = FakeHost::active()) active->record_bad_free("timer extension");
    return kHostBadArgument;
  }
  --host->objects().live[kind_index(ObjectKind::timer)];
  ++host->objects().timer_releases;
  delete of(host_timer_of(self));
  return 0;
}

int32_t FakeTimer::version_slot(HostExtension*, int64_t* a, int64_t* b, int64_t* c) {
  if (a != nullptr) *a = 1;
  if (b != nullptr) *b = 0;
  if (c != nullptr) *c = 0;
  return 0;
}

int32_t FakeTimer::terminate_slot(HostExtension*) { return 0; }

int32_t FakeTimer::sample_slot(HostTimer* timer, HostTimerSample* sample) {
  if (sample == nullptr) return kHostBadArgument;
  // Zeroed, so the unused bytes of a sample are the same each time.
  FakeTimerSample taken{};
  taken.mark = kFakeTimerMark;
  if (!of(timer)->host_->fake_cpu_time(&taken.cpu_seconds, &taken.cpu_microseconds))
    process_cpu_time(&taken.cpu_seconds, &taken.cpu_microseconds);
  std::memcpy(sample, &taken, sizeof taken);
  // The sample is filled in even when the set answer is an error code.
  return of(timer)->host_->objects().timer_sample_answer.load();
}

// The byte pointers address the seconds and microseconds pair, not the start of a sample. They are
// copied out with memcpy because they need not be aligned.
int32_t FakeTimer::difference_slot(HostTimer*, const uint8_t* later_cpu, const uint8_t* earlier_cpu,
                                   int64_t* seconds, int64_t* microseconds, int64_t* third) {
  if (later_cpu == nullptr || earlier_cpu == nullptr || seconds == nullptr || microseconds == nullptr)
    return kHostBadArgument;
  int64_t later[2], earlier[2];
  std::memcpy(later, later_cpu, sizeof later);
  std::memcpy(earlier, earlier_cpu, sizeof earlier);
  // From 3 s 900000 to 5 s 200000 the total is 1300000, giving 1 and 300000.
  const int64_t total = (later[0] - earlier[0]) * kMicrosecondsPerSecond + (later[1] - earlier[1]);
  // Floor division keeps the microseconds within 0 to 999999 for either sign.
  int64_t whole = total / kMicrosecondsPerSecond;
  int64_t fraction = total % kMicrosecondsPerSecond;
  // With those two samples swapped, the total is -1300000. Division gives -1 and -300000, which
  // becomes -2 and 700000.
  if (fraction < 0) {
    fraction += kMicrosecondsPerSecond;
    --whole;
  }
  *seconds = whole;
  *microseconds = fraction;
  if (third != nullptr) *third = total;
  return 0;
}

// The host's side.

void FakeHost::set_fake_cpu_time(int64_t seconds, int64_t microseconds) {
  // The flag and both values change under one lock, so a sample cannot mix old seconds with new
  // microseconds.
  std::lock_guard<std::mutex> lock(objects_->mutex);
  objects_->fake_cpu = true;
  objects_->cpu_seconds = seconds;
  objects_->cpu_microseconds = microseconds;
}

void FakeHost::use_real_cpu_time() {
  std::lock_guard<std::mutex> lock(objects_->mutex);
  objects_->fake_cpu = false;
}

bool FakeHost::fake_cpu_time(int64_t* seconds, int64_t* microseconds) const {
  std::lock_guard<std::mutex> lock(objects_->mutex);
  // The outputs stay untouched, and the caller reads the real clock instead.
  if (!objects_->fake_cpu) return false;
  *seconds = objects_->cpu_seconds;
  *microseconds = objects_->cpu_microseconds;
  return true;
}

void FakeHost::set_timer_sample_answer(int32_t answer) { objects_->timer_sample_answer = answer; }

int64_t FakeHost::timer_releases() const { return objects_->timer_releases.load(); }

void FakeHost::delete_timer(void* timer) { delete static_cast<FakeTimer*>(static_cast<HostTimer*>(timer)); }

}  // namespace testhost
