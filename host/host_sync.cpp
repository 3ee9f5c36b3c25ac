/*
 * Creates, uses and gives back the host's events, locks, journals and threads through function
 * pointers in the stored kernel table or in the object itself. Creation fetches the kernel on each
 * call and gives null when it or the needed slot is missing, so callers must test the result.
 * Calls on an existing object make no such test and need a non-null one. The host's status codes
 * pass through unchanged, except where an event query reduces the answer to a bool.
 */
#include "host/host_sync.h"

#include "host/host_kernel.h"

namespace {

// The slot is a pointer to a HostKernel member, so one body serves every kind of object whose
// create function takes attributes, a zero and a name. Object appears only in the return type and
// cannot be deduced, which is why callers spell out the template arguments.
template <typename Attributes, typename Object, typename CreateFn>
Object* create_with(CreateFn HostKernel::*slot, Attributes& attributes, const char* name) {
  HostKernel* kernel = HostKernel_Get();
  if (kernel == nullptr || kernel->*slot == nullptr) return nullptr;
  return (kernel->*slot)(kernel, &attributes, 0, name);
}

}  // namespace

HostEvent* host_create_event(const char* name) {
  HostEventAttributes attributes{};
  return create_with<HostEventAttributes, HostEvent>(&HostKernel::create_event, attributes, name);
}

HostLock* host_create_lock(const char* name) {
  HostLockAttributes attributes{};
  return create_with<HostLockAttributes, HostLock>(&HostKernel::create_lock, attributes, name);
}

HostJournal* host_create_journal(const char* name) {
  HostJournalAttributes attributes{};
  attributes.capacity = kHostJournalCapacity;
  return create_with<HostJournalAttributes, HostJournal>(&HostKernel::create_journal, attributes, name);
}

HostJournal* host_create_journal_holding(const char* name, int32_t text_capacity) {
  HostJournalAttributes attributes{};
  attributes.capacity = kHostJournalCapacity;
  attributes.text_capacity = text_capacity;
  return create_with<HostJournalAttributes, HostJournal>(&HostKernel::create_journal, attributes, name);
}

HostThread* host_create_thread(HostThreadStart* start, HostJournal* journal, const char* name) {
  HostKernel* kernel = HostKernel_Get();
  if (kernel == nullptr || kernel->create_thread == nullptr) return nullptr;
  return kernel->create_thread(kernel, start, journal, name);
}

HostThread* host_current_thread() {
  HostKernel* kernel = HostKernel_Get();
  if (kernel == nullptr || kernel->current_thread == nullptr) return nullptr;
  return kernel->current_thread(kernel);
}

bool host_on_flagged_calling_thread() {
  const HostThread* thread = host_current_thread();
  // A thread without a host object counts as not flagged.
  return thread != nullptr && thread->calling_thread == 1;
}

int32_t host_event_destroy(HostEvent* event) { return event->destroy(event); }

bool host_event_is_set(HostEvent* event) {
  // Starts at 0 so that a test call that writes nothing reads as not set.
  int32_t is_set = 0;
  event->test(event, &is_set);
  // Only the low byte counts: 0x100 reads as not set, 0x101 as set.
  return (is_set & 0xff) != 0;
}

int32_t host_event_post(HostEvent* event, int64_t value) { return event->post(event, value); }

// Any non-zero status becomes false, whatever its reason, so use the value only after true.
bool host_event_try_get(HostEvent* event, int64_t* value) { return event->try_get(event, value) == 0; }

int32_t host_event_reset(HostEvent* event) { return event->reset(event); }

int32_t host_lock_acquire(HostLock* lock) { return lock->acquire(lock, 1, 1); }

int32_t host_lock_release(HostLock* lock) { return lock->release(lock); }

int32_t host_lock_destroy(HostLock* lock) { return lock->destroy(lock); }

int32_t host_journal_destroy(HostJournal* journal) { return journal->destroy(journal); }

int32_t host_thread_release(HostThread* thread) { return thread->release(thread); }

bool host_thread_ended(const HostThread* thread) {
  // The acquire load makes the writes that preceded the host's release store visible once 1 is
  // read, so results the thread left behind can be read after this returns true.
  return __atomic_load_n(&thread->ended, __ATOMIC_ACQUIRE) == 1;
}

int32_t host_thread_end_work() {
  HostThread* thread = host_current_thread();
  // Having no thread object counts as success, so the caller need not check for one first.
  if (thread == nullptr) return 0;
  return thread->end_work(thread, 0, 0);
}
