// Typed wrappers for the host's thread, event, lock and journal objects,
// all reached through the stored kernel table.
#pragma once

#include <cstdint>

#include "host/kernel.h"

// Creations give null when the host cannot make the object or no kernel is stored.
HostEvent* host_create_event(const char* name);
HostLock* host_create_lock(const char* name);
HostJournal* host_create_journal(const char* name);
// A journal that keeps up to text_capacity bytes of text.
HostJournal* host_create_journal_holding(const char* name, int32_t text_capacity);
HostThread* host_create_thread(HostThreadStart* start, HostJournal* journal, const char* name);
// The calling thread's host object; null when the host has none.
HostThread* host_current_thread();
// True on a thread whose host object carries the calling-thread flag: there the
// host answers its interrupt check itself.
bool host_on_flagged_calling_thread();

int32_t host_event_destroy(HostEvent* event);
// True once the event is set; never blocks or clears it.
bool host_event_is_set(HostEvent* event);
int32_t host_event_post(HostEvent* event, int64_t value);
// True, with the oldest value waiting, when one was taken.
bool host_event_try_get(HostEvent* event, int64_t* value);
int32_t host_event_reset(HostEvent* event);

// Blocks until the lock is held; no owner is recorded, so another thread may release it.
int32_t host_lock_acquire(HostLock* lock);
int32_t host_lock_release(HostLock* lock);
int32_t host_lock_destroy(HostLock* lock);

int32_t host_journal_destroy(HostJournal* journal);

int32_t host_thread_release(HostThread* thread);
// The host sets the ended word with release ordering after the entry returns.
bool host_thread_ended(const HostThread* thread);
// Tells the host that the calling thread's work has ended; nothing without a thread object.
int32_t host_thread_end_work();
