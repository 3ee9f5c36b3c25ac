/*
 * Sets up the worker slots and the lock of threaded runs, and takes them down once the threads
 * have ended. Creation can fail half way and still give back a set, so a caller has to look at the
 * status and not only at the pointer. The slots start out empty here; filling them with workers is
 * left to the run.
 */
#include "core/threads/thread_set.h"

#include "host/host_sync.h"
#include "core/threads/worker_run.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

ThreadSet* ThreadSet_Create(GraphExtSettings* settings, int32_t count, int32_t* status) {
  if (settings == nullptr || settings->pool == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOk;
  // Zero-filled, so a set returned early has null workers and a null lock, which ThreadSet_Destroy
  // tests for.
  auto* set = static_cast<ThreadSet*>(host_pool_alloc(settings->pool, sizeof(ThreadSet), true));
  if (set == nullptr) {
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  set->settings = settings;
  if (count < 1) return set;
  set->workers = static_cast<Worker**>(host_pool_alloc(settings->pool, sizeof(Worker*) * count, true));
  if (set->workers == nullptr) {
    *status = kStatusOutOfMemory;
    return set;
  }
  // Set only once the slots exist, so the count never speaks of slots that were not made.
  set->count = count;
  set->lock = host_create_lock("lock");
  if (set->lock == nullptr) *status = kStatusOutOfMemory;
  return set;
}

int32_t ThreadSet_Destroy(ThreadSet* set) {
  if (set == nullptr || set->settings == nullptr) return kStatusBadArgument;
  // A teardown during a journal copy must not leave the lock held.
  if (set->lock != nullptr && set->lock_held != 0) {
    if (host_lock_release(set->lock) != 0) return kStatusBadArgument;
    set->lock_held = 0;
  }
  if (set->workers != nullptr) {
    // The lock is free by now, so a worker blocked on it while publishing can go on and end; it is
    // destroyed only after this join.
    Workers_CancelAndJoin(set->workers, set->count);
    // A worker whose handles cannot all be destroyed stays in the pool; the set still goes.
    Workers_DestroyAll(set->workers, set->count);
    host_pool_free(set->settings->pool, set->workers);
    set->workers = nullptr;
  }
  if (set->lock != nullptr) host_lock_destroy(set->lock);
  host_pool_free(set->settings->pool, set);
  return 0;
}
