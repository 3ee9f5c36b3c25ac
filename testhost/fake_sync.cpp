/*
 * Implements host events, locks and journals as tables of static slots over ordinary C++ objects.
 * An event queues posted values and carries a set flag; wait_for_events looks only at the flags
 * and takes no value, so a consumer waits first and then calls try_get. Waiters register with the
 * events they wait for, and post_value wakes those whose condition is met, all under one shared
 * channel lock. Locks and journals each use a mutex of their own.
 */
#include "testhost/fake_sync.h"

#include <algorithm>
#include <chrono>

#include "host/thread.h"
#include "testhost/object_registry.h"
#include "testhost/recorded_message.h"

namespace testhost {

namespace {

constexpr int32_t kHostBadArgument = static_cast<int32_t>(0x803fc003u);

// One lock guards every event's values and waiters: waits span several events.
struct EventChannel {
  SpinYieldLock lock;
};

EventChannel& channel() {
  // The channel is never deleted, so threads still posting or waiting during process exit do not
  // meet a destroyed lock.
  static auto* instance = new EventChannel;
  return *instance;
}

// Destroys a registered object of the host that made it; a stray pointer counts as a bad free.
template <typename Object>
int32_t destroy_registered(Object* object, ObjectKind kind) {
  FakeHost* host = nullptr;
  // A pointer the registry does not know is refused without being dereferenced. Its owner is
  // unknown, so the bad free is charged to the active host, or to none if there is no active host.
  if (!registry_take(object, kind, &host)) {
    if (FakeHost* active = FakeHost::active()) active->record_bad_free("host object");
    return kHostBadArgument;
  }
  --host->objects().live[kind_index(kind)];
  delete object;
  return 0;
}

int64_t count_set(int64_t count, void** events) {
  int64_t set = 0;
  // The untyped entries are HostEvent pointers, so the cast passes through that type before going
  // down to FakeEvent. An event listed twice counts twice, which keeps the total comparable with
  // count.
  for (int64_t i = 0; i < count; ++i)
    if (static_cast<FakeEvent*>(static_cast<HostEvent*>(events[i]))->is_set()) ++set;
  return set;
}

}  // namespace

FakeEvent::FakeEvent() : HostEvent{} {
  destroy = destroy_slot;
  post = post_slot;
  try_get = try_get_slot;
  reset = reset_slot;
  test = test_slot;
}

void FakeEvent::post_value(int64_t value) {
  // The waiters are woken under the lock: the event may be destroyed as soon
  // as a waiter sees it set, and a waiter cannot look before the lock is free.
  std::lock_guard<SpinYieldLock> lock(channel().lock);
  values_.push_back(value);
  set_.store(1, std::memory_order_release);
  // The waiter's whole list is recounted, because this event may be one of several it needs: with
  // 3 wanted and 2 set, it is left asleep.
  for (EventWaiter* waiter : waiters_)
    if (count_set(waiter->count, waiter->events) >= waiter->wanted) waiter->woken.notify_one();
}

void FakeEvent::remove_waiter(EventWaiter* waiter) {
  // This removes every entry for the waiter, so an event listed twice in one wait is cleared by
  // the first call and the second finds nothing.
  waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
}

int64_t FakeEvent::waiting_values() const {
  std::lock_guard<SpinYieldLock> lock(channel().lock);
  return static_cast<int64_t>(values_.size());
}

int32_t FakeEvent::destroy_slot(HostEvent* event) { return destroy_registered(of(event), ObjectKind::event); }

int32_t FakeEvent::post_slot(HostEvent* event, int64_t value) {
  if (!registry_has(event, ObjectKind::event)) return kHostBadArgument;
  of(event)->post_value(value);
  return 0;
}

int32_t FakeEvent::try_get_slot(HostEvent* event, int64_t* value) {
  if (!registry_has(event, ObjectKind::event) || value == nullptr) return kHostBadArgument;
  FakeEvent* self = of(event);
  std::lock_guard<SpinYieldLock> lock(channel().lock);
  // An empty queue leaves the caller's value unwritten. Taking the last value does not clear the
  // set flag; that needs a reset.
  if (self->values_.empty()) return kStandInNoValue;
  *value = self->values_.front();
  self->values_.pop_front();
  return 0;
}

int32_t FakeEvent::reset_slot(HostEvent* event) {
  if (!registry_has(event, ObjectKind::event)) return kHostBadArgument;
  FakeEvent* self = of(event);
  std::lock_guard<SpinYieldLock> lock(channel().lock);
  // A reset while values are queued has no effect. After posting 7 and 8, one try_get and a reset
  // leave the event set for the 8; a second try_get and a reset clear it.
  if (self->values_.empty()) self->set_.store(0, std::memory_order_release);
  return 0;
}

int32_t FakeEvent::test_slot(HostEvent* event, int32_t* is_set) {
  // Under the lock: a caller who sees the event set may destroy it at once,
  // so the post that set it must have ended, as a host's post has.
  std::lock_guard<SpinYieldLock> lock(channel().lock);
  // The return value is the answer itself, 1 or 0, and not a status code; the out parameter is
  // optional.
  const int32_t value = of(event)->is_set() ? 1 : 0;
  if (is_set != nullptr) *is_set = value;
  return value;
}

FakeLock::FakeLock() : HostLock{} {
  destroy = destroy_slot;
  acquire = acquire_slot;
  release = release_slot;
}

bool FakeLock::held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

int64_t FakeLock::acquisitions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return acquisitions_;
}

int32_t FakeLock::destroy_slot(HostLock* lock) { return destroy_registered(of(lock), ObjectKind::lock); }

int32_t FakeLock::acquire_slot(HostLock* lock, int64_t, int64_t) {
  FakeLock* self = of(lock);
  std::unique_lock<std::mutex> guard(self->mutex_);
  // The mutex guards only the bookkeeping and is not kept while the lock is held. No owner is
  // recorded, so a thread that acquires twice waits until another releases, and the wait has no
  // time limit.
  self->released_.wait(guard, [self] { return !self->held_; });
  self->held_ = true;
  ++self->acquisitions_;
  return 0;
}

int32_t FakeLock::release_slot(HostLock* lock) {
  FakeLock* self = of(lock);
  {
    std::lock_guard<std::mutex> guard(self->mutex_);
    if (!self->held_) return kHostBadArgument;
    self->held_ = false;
  }
  // Waking one waiter is enough, since only one can take the lock.
  self->released_.notify_one();
  return 0;
}

FakeJournal::FakeJournal(int32_t capacity) : HostJournal{}, capacity_(capacity) {
  destroy = destroy_slot;
  format = format_slot;
}

void FakeJournal::append(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  // With capacity 8, "abcdef" followed by "ghij" makes 10 characters, so the first 2 are dropped
  // and "cdefghij" remains. A capacity of 0 or less sets no limit.
  text_ += line;
  // A full journal keeps its latest text.
  if (capacity_ > 0 && text_.size() > static_cast<size_t>(capacity_)) text_.erase(0, text_.size() - capacity_);
}

std::string FakeJournal::text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

int32_t FakeJournal::destroy_slot(HostJournal* journal) {
  return destroy_registered(of(journal), ObjectKind::journal);
}

int32_t FakeJournal::format_slot(HostJournal* journal, const char16_t* format, int64_t zero, char16_t* buffer,
                                 int64_t capacity, int64_t* length, va_list args) {
  if (!registry_has(journal, ObjectKind::journal) || format == nullptr || zero != 0 || buffer == nullptr ||
      capacity < 1 || length == nullptr)
    return kHostBadArgument;
  // Only calls with valid arguments are counted. The formatted line goes to the caller's buffer
  // and is not added to the journal's text.
  ++of(journal)->format_calls_;
  va_list copy;
  va_copy(copy, args);
  const std::u16string text = format_wide(format, copy);
  va_end(copy);
  // A line longer than the buffer keeps its first capacity - 1 units.
  const auto units = static_cast<int64_t>(std::min<size_t>(text.size(), static_cast<size_t>(capacity - 1)));
  std::copy(text.begin(), text.begin() + units, buffer);
  buffer[units] = 0;
  *length = units;
  return 0;
}

int32_t wait_for_events(int64_t count, void** events, int64_t* signalled, bool wait_all, int64_t timeout_ms) {
  if (count < 0 || (count > 0 && events == nullptr)) return kHostBadArgument;
  for (int64_t i = 0; i < count; ++i)
    if (!registry_has(events[i], ObjectKind::event)) return kHostBadArgument;
  // An empty list wants 0 events, so it succeeds at once in either mode.
  const int64_t wanted = wait_all ? count : (count > 0 ? 1 : 0);
  std::unique_lock<SpinYieldLock> lock(channel().lock);
  int64_t set = count_set(count, events);
  if (set < wanted) {
    // The waiter lives on this stack frame and is reachable from each listed event, so it must be
    // removed from them before returning. The events must outlive the wait.
    EventWaiter waiter{{}, count, events, wanted};
    for (int64_t i = 0; i < count; ++i) static_cast<FakeEvent*>(static_cast<HostEvent*>(events[i]))->add_waiter(&waiter);
    if (timeout_ms < 0) {
      while (set < wanted) {
        // Sleeping gives up the channel lock so that posts can run. The recount afterwards covers
        // wake-ups without a post.
        waiter.woken.wait(lock);
        set = count_set(count, events);
      }
    } else {
      // One fixed deadline keeps early wake-ups from extending the wait, and the steady clock
      // ignores changes to the system time. A time-out of 0 amounts to a poll.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
      while (set < wanted && waiter.woken.wait_until(lock, deadline) != std::cv_status::timeout)
        set = count_set(count, events);
      // A post may land between the time-out and retaking the lock; this last count turns that
      // case into a success.
      set = count_set(count, events);
    }
    for (int64_t i = 0; i < count; ++i)
      static_cast<FakeEvent*>(static_cast<HostEvent*>(events[i]))->remove_waiter(&waiter);
  }
  // The count is reported on a time-out too: waiting for all of 3 events with 2 set writes 2 and
  // answers kStandInWaitTimedOut.
  if (signalled != nullptr) *signalled = set;
  return set >= wanted ? 0 : kStandInWaitTimedOut;
}

}  // namespace testhost
