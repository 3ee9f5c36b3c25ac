// The stand-in host's events, locks and journals.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "host/sync.h"
#include "testhost/spin_yield_lock.h"

namespace testhost {

// A thread blocked in a wait for `wanted` of its events to be set, woken by
// the post that makes them so.
struct EventWaiter {
  std::condition_variable_any woken;  // on the events' SpinYieldLock
  int64_t count;
  void** events;
  int64_t wanted;
};

// Manual-reset event carrying int64 values: a post queues a value and sets
// the event; try-get takes the oldest value; a reset clears the set state
// once no value waits. Testing never blocks or clears it.
class FakeEvent : public HostEvent {
 public:
  FakeEvent();
  static FakeEvent* of(HostEvent* event) { return static_cast<FakeEvent*>(event); }
  // Queues the value, sets the event with release ordering and wakes the
  // threads that wait for this event once their wait is met (no other thread).
  void post_value(int64_t value);
  // Called with the events' lock held (wait_for_events).
  void add_waiter(EventWaiter* waiter) { waiters_.push_back(waiter); }
  void remove_waiter(EventWaiter* waiter);
  bool is_set() const { return set_.load(std::memory_order_acquire) != 0; }
  // Values posted and not yet taken.
  int64_t waiting_values() const;

 private:
  static int32_t destroy_slot(HostEvent* event);
  static int32_t post_slot(HostEvent* event, int64_t value);
  static int32_t try_get_slot(HostEvent* event, int64_t* value);
  static int32_t reset_slot(HostEvent* event);
  static int32_t test_slot(HostEvent* event, int32_t* is_set);

  std::atomic<int32_t> set_{0};
  std::deque<int64_t> values_;          // guarded by the events' lock
  std::vector<EventWaiter*> waiters_;   // guarded by the events' lock
};

// A lock that any thread may release, as the run lock is released by whichever thread took it.
class FakeLock : public HostLock {
 public:
  FakeLock();
  static FakeLock* of(HostLock* lock) { return static_cast<FakeLock*>(lock); }
  bool held() const;
  int64_t acquisitions() const;

 private:
  static int32_t destroy_slot(HostLock* lock);
  static int32_t acquire_slot(HostLock* lock, int64_t a, int64_t b);
  static int32_t release_slot(HostLock* lock);

  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  int64_t acquisitions_ = 0;
};

// A text buffer of a thread's log lines; the message handler copies it. It
// also formats lines for its owner (slot 3).
class FakeJournal : public HostJournal {
 public:
  explicit FakeJournal(int32_t capacity);
  int64_t format_calls() const { return format_calls_.load(); }
  static FakeJournal* of(HostJournal* journal) { return static_cast<FakeJournal*>(journal); }
  void append(const std::string& line);
  std::string text() const;
  int32_t capacity() const { return capacity_; }

 private:
  static int32_t destroy_slot(HostJournal* journal);
  static int32_t format_slot(HostJournal* journal, const char16_t* format, int64_t zero, char16_t* buffer,
                             int64_t capacity, int64_t* length, va_list args);

  const int32_t capacity_;
  std::atomic<int64_t> format_calls_{0};
  mutable std::mutex mutex_;
  std::string text_;
};

// The stand-in's own answer to a wait whose time-out passed; a host may use any code.
constexpr int32_t kStandInWaitTimedOut = 258;
// Its answer to a try-get on an event without a waiting value.
constexpr int32_t kStandInNoValue = 259;

// Blocks until all (wait_all) or any of the events are set, or the time-out
// (negative: none) passes; writes how many are set. 0 when satisfied,
// kStandInWaitTimedOut after the time-out, 0x803fc003 for objects that are not live events.
int32_t wait_for_events(int64_t count, void** events, int64_t* signalled, bool wait_all, int64_t timeout_ms);

}  // namespace testhost
