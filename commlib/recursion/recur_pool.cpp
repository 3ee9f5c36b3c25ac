/*
 * Runs a producer and a fixed set of worker threads over chunks of work. The dispatching thread
 * takes a buffer from the free list, has the producer fill it and gives it to an idle worker or
 * the ready list; the worker runs the job and returns the buffer. One lock guards the lists and
 * the stop flag, and events carry the wake-ups. After a dispatch the workers stay parked until
 * RecurPool_Reset starts another round or RecurPool_Stop ends them. A RecurPool_Create that fails
 * after handing out a pool leaves its release to RecurPool_Stop.
 */
#include "commlib/recursion/recur_pool.h"

#include <initializer_list>
#include <new>

#include "commlib/base/engine_wait.h"
#include "commlib/workers/thread_ends.h"
#include "community/state/comm_app.h"
#include "community/state/pool_array.h"
#include "core/settings/ext_settings.h"
#include "core/threads/thread_wait.h"
#include "host/host_kernel.h"
#include "host/host_sync.h"
#include "host/status.h"

namespace {

// Not 0, so a worker can tell it from the 0 that a dispatch posts on the same wake event.
constexpr int64_t kStopCode = static_cast<int64_t>(static_cast<int32_t>(0x803fc064u));
constexpr int32_t kWaitForever = -1;

HostThread* calling_thread() {
  HostThread* self = host_current_thread();
  if (self == nullptr && HostKernel_Get() != nullptr) self = HostKernel_Get()->default_thread;
  return self;
}

// Waits for one event; false when the wait fails.
bool wait_for(HostThread* self, HostEvent* event) {
  void* object = event;
  int64_t signalled = 0;
  return Thread_WaitObjects(self, 1, &object, &signalled, 1, kWaitForever) == 0;
}

void lock(RecurPool* pool) { host_lock_acquire(pool->lock); }
void unlock(RecurPool* pool) { host_lock_release(pool->lock); }

// The body's end: the exit hook, then the host's thread exit, which posts the
// code on the exit event and does not return. Only a host without an object
// for this thread lets the entry's result carry the code instead.
int64_t end_worker(RecurWorker* worker, int64_t code) {
  worker->pool->hooks.worker_exit(worker);
  if (HostThread* self = host_current_thread(); self != nullptr) self->exit(self, code);
  return code;
}

// Runs the worker's current chunk and gives its buffer back.
void run_current(RecurPool* pool, RecurWorker* worker) {
  const int32_t status = pool->hooks.job(worker);
  if (status != 0) {
    // The exchange succeeds only while job_status is 0, so the first failure is the one kept.
    int32_t none = 0;
    pool->job_status.compare_exchange_strong(none, status);
  }
  lock(pool);
  if (worker->current != nullptr) {
    worker->current->next = pool->free_list;
    pool->free_list = worker->current;
    worker->current = nullptr;
    host_event_post(pool->buffer_ready, 0);
  }
}

int32_t make_worker(RecurPool* pool, int64_t j) {
  RecurWorker* worker = &pool->workers[j];
  worker->index = static_cast<int32_t>(j);
  worker->pool = pool;
  // The events exist before the thread, which may use them at once.
  pool->worker_exit[j] = host_create_event("worker exit");
  pool->chunk_finish[j] = host_create_event("chunk finish");
  pool->new_chunk[j] = host_create_event("new chunk");
  worker->wake = host_create_event("worker");
  if (pool->worker_exit[j] == nullptr || pool->chunk_finish[j] == nullptr || pool->new_chunk[j] == nullptr ||
      worker->wake == nullptr)
    return kStatusNoThread;
  HostThreadStart start{};
  start.entry = recurWorkerLoop;
  start.argument = worker;
  start.exit_event = pool->worker_exit[j];
  pool->threads[j] = host_create_thread(&start, nullptr, "worker thread");
  if (pool->threads[j] == nullptr) return kStatusNoThread;
  // Counts started threads only, so workers 0 to started - 1 are the ones to wake and wait for at
  // the stop.
  ++pool->started;
  return kStatusOk;
}

template <typename T>
bool take(HostPool* pool, int64_t count, T** out) {
  *out = static_cast<T*>(host_pool_alloc(pool, sizeof(T) * static_cast<size_t>(count), true));
  return *out != nullptr;
}

// Waits until each worker has finished its chunk at the end of a dispatch; a
// worker whose thread ended instead (its init failed) makes the dispatch fail.
int32_t wait_for_chunk_finishes(RecurPool* pool, HostThread* self) {
  int32_t status = kStatusOk;
  for (int64_t j = 0; j < pool->worker_count; ++j) {
    void* objects[2] = {pool->chunk_finish[j], pool->worker_exit[j]};
    int64_t signalled = 0;
    if (Thread_WaitObjects(self, 2, objects, &signalled, 0, kWaitForever) != 0) return kStatusNoThread;
    // The wait also returns on the exit event; a chunk_finish still unset then means the thread
    // ended.
    if (!host_event_is_set(pool->chunk_finish[j])) status = kStatusNoThread;
  }
  return status;
}

HostThread* thread_of(void* pool, int64_t j) { return static_cast<RecurPool*>(pool)->threads[j]; }

// Every started thread ended: by the exit wait, else by polling the threads for a bounded time.
bool wait_for_exits(RecurPool* pool) {
  int64_t signalled = 0;
  // Waiting for all exit events makes sense only when each has a thread to post it; after a
  // partial construction the polling decides.
  if (pool->started == pool->worker_count &&
      Thread_WaitObjects(nullptr, pool->worker_count, reinterpret_cast<void**>(pool->worker_exit), &signalled, 1,
                         kThreadExitWaitMs) == 0 &&
      signalled == pool->worker_count)
    return true;
  return awaitThreadEnds(pool->started, thread_of, pool);
}

// The arrays are all there, or the construction stopped before any object was made.
void release_objects(RecurPool* pool) {
  // block is the last array taken, so its being set proves that the others exist.
  if (pool->block == nullptr) return;
  // Threads first: a thread seen ended may still be posting its exit code.
  for (int64_t j = 0; j < pool->worker_count; ++j)
    if (pool->threads[j] != nullptr) host_thread_release(pool->threads[j]);
  // buffer_ready also sits in worker_exit, one past these, and is destroyed by RecurPool_Stop
  // instead.
  for (int64_t j = 0; j < pool->worker_count; ++j)
    for (HostEvent* event : {pool->worker_exit[j], pool->chunk_finish[j], pool->new_chunk[j], pool->workers[j].wake})
      if (event != nullptr) host_event_destroy(event);
}

}  // namespace

int32_t RecurPool_Create(CommApp* app, RecurState* state, int64_t workers, const RecurHooks& hooks,
                         RecurPool** out) {
  *out = nullptr;
  HostPool* memory = host_create_pool_flagged(HostKernel_Get(), nullptr, "qv_app Pool", 0);
  if (memory == nullptr) return kStatusNoThread;
  void* record = host_pool_alloc(memory, sizeof(RecurPool), true);
  if (record == nullptr) {
    host_pool_destroy(memory);
    return kStatusOutOfMemory;
  }
  // The record lies in the memory it owns, so that memory has to be destroyed last.
  auto* pool = new (record) RecurPool{};
  pool->pool = memory;
  pool->app = app;
  pool->state = state;
  pool->hooks = hooks;
  pool->worker_count = workers;
  // Two buffers a worker let one chunk wait while another is solved: 3 workers share 6.
  pool->buffer_count = 2 * workers;
  *out = pool;
  // Arrays the stop reads are whole before any thread starts.
  if (!take(memory, workers, &pool->threads) || !take(memory, workers + 1, &pool->worker_exit) ||
      !take(memory, workers, &pool->chunk_finish) || !take(memory, workers, &pool->new_chunk) ||
      !take(memory, workers, &pool->workers) || !take(memory, 1, &pool->block))
    return kStatusOutOfMemory;
  pool->lock = host_create_lock("qv_app Lock");
  if (pool->lock == nullptr) return kStatusNoThread;
  pool->output_lock = host_create_lock("Output Lock");
  if (pool->output_lock == nullptr) return kStatusNoThread;
  for (int64_t j = 0; j < workers; ++j) {
    const int32_t code = make_worker(pool, j);
    if (code != kStatusOk) return code;
  }
  // Threads already run, but none touches this event before a dispatch gives it a chunk.
  pool->buffer_ready = host_create_event("buffer ready");
  if (pool->buffer_ready == nullptr) return kStatusNoThread;
  // Last in the array, so that one wait in the dispatch covers both a returned buffer and a worker
  // that ended.
  pool->worker_exit[workers] = pool->buffer_ready;
  pool->block->pool = pool;
  pool->block->wait_objects = pool->worker_exit;
  pool->block->object_count = workers + 1;
  RecurBuffer* buffers = nullptr;
  auto* payloads = static_cast<RecurChunk*>(
      host_pool_alloc(memory, sizeof(RecurChunk) * static_cast<size_t>(pool->buffer_count), false));
  if (payloads == nullptr || !take(memory, pool->buffer_count, &buffers)) return kStatusOutOfMemory;
  lock(pool);
  for (int64_t b = pool->buffer_count - 1; b >= 0; --b) {
    buffers[b].payload = &payloads[b];
    buffers[b].next = pool->free_list;
    pool->free_list = &buffers[b];
  }
  unlock(pool);
  return hooks.producer_init(pool->block);
}

int64_t recurWorkerLoop(void* argument) {
  auto* worker = static_cast<RecurWorker*>(argument);
  RecurPool* pool = worker->pool;
  HostThread* self = calling_thread();
  const int32_t init = pool->hooks.worker_init(worker);
  if (init != 0) return end_worker(worker, init);
  lock(pool);
  for (;;) {
    // The end request comes first: after a failed dispatch chunks may still wait.
    if (pool->ending != 0) {
      unlock(pool);
      return end_worker(worker, kStopCode);
    }
    // Ready chunks go before the stop flag, so a dispatch that ends, even by an interrupt, has its
    // waiting chunks solved before the workers park.
    if (pool->ready != nullptr) {
      worker->current = pool->ready;
      pool->ready = pool->ready->next;
      unlock(pool);
      run_current(pool, worker);
      continue;
    }
    if (pool->stop != 0) {
      unlock(pool);
      host_event_post(pool->chunk_finish[worker->index], 0);
      if (!wait_for(self, pool->new_chunk[worker->index])) return end_worker(worker, kStatusNoThread);
      host_event_reset(pool->new_chunk[worker->index]);
      lock(pool);
      continue;
    }
    worker->current = nullptr;
    worker->next_idle = pool->idle;
    // Entered under the same lock that found the ready list empty, so no chunk can slip in between
    // unseen.
    pool->idle = worker;
    unlock(pool);
    if (!wait_for(self, worker->wake)) return end_worker(worker, kStatusNoThread);
    int64_t value = 0;
    // 0 means a chunk in current or the end of a dispatch; another value is the stop's code and
    // ends the thread.
    if (host_event_try_get(worker->wake, &value) && value != 0) return end_worker(worker, value);
    host_event_reset(worker->wake);
    run_current(pool, worker);
  }
}

int32_t recurDispatch(RecurDispatchBlock* block) {
  RecurPool* pool = block->pool;
  HostThread* self = calling_thread();
  if (self == nullptr) return kStatusNoThread;
  int32_t status = kStatusOk;
  lock(pool);
  for (bool last = false; !last;) {
    if (pool->free_list == nullptr) {
      unlock(pool);
      int64_t signalled = 0;
      HostWaitSpec spec = EngineWait_Spec(block->object_count, block->wait_objects, &signalled, false);
      if (self->wait(self, &spec) != 0) return kStatusNoThread;
      if (GraphExtSettings_PollInterrupt(pool->app->settings)) {
        lock(pool);
        status = kStatusInterrupted;
        break;
      }
      int64_t value = 0;
      // More than one event set, or one that is not buffer_ready, means a worker thread ended.
      if (signalled > 1 || !host_event_try_get(pool->buffer_ready, &value)) return kStatusNoThread;
      // Reset before the free list is read again: workers add the buffer and post under the lock,
      // so a post from before the reset has its buffer in the list already, and a later one leaves
      // the event set.
      host_event_reset(pool->buffer_ready);
      lock(pool);
      continue;
    }
    RecurBuffer* buffer = pool->free_list;
    // Off the list before the lock is released, so the producer fills it alone.
    pool->free_list = buffer->next;
    unlock(pool);
    const int32_t answer = pool->hooks.producer(block, buffer->payload);
    lock(pool);
    if (answer == kStatusInterrupted) {
      buffer->next = pool->free_list;
      pool->free_list = buffer;
      status = kStatusInterrupted;
      break;
    }
    if (RecurWorker* worker = pool->idle; worker != nullptr) {
      pool->idle = worker->next_idle;
      // current is set before the wake, so the worker finds its chunk on waking.
      worker->current = buffer;
      host_event_post(worker->wake, 0);
    } else {
      buffer->next = pool->ready;
      pool->ready = buffer;
    }
    // After a failed job the rest of the range is not worth solving.
    last = answer == kRecurChunkLast || pool->job_status.load() != 0;
  }
  pool->stop = 1;
  // Busy workers get this post too; what they leave set is cleared below, so it cannot wake them
  // falsely in the next round.
  for (int64_t j = 0; j < pool->worker_count; ++j) host_event_post(pool->workers[j].wake, 0);
  unlock(pool);
  const int32_t finished = wait_for_chunk_finishes(pool, self);
  for (int64_t j = 0; j < pool->worker_count; ++j) {
    host_event_reset(pool->chunk_finish[j]);
    host_event_reset(pool->workers[j].wake);
  }
  // A failed job does not show in this result; its status stays in job_status.
  return finished != kStatusOk ? finished : status;
}

void RecurPool_Reset(RecurPool* pool) {
  lock(pool);
  // Cleared under the lock that the woken workers must take, or they would park again.
  pool->stop = 0;
  pool->ready = nullptr;
  // Workers woken by the end of a dispatch were never taken off this list, so it is emptied before
  // they enter themselves again.
  pool->idle = nullptr;
  for (int64_t j = 0; j < pool->worker_count; ++j) {
    pool->workers[j].current = nullptr;
    pool->workers[j].next_idle = nullptr;
    host_event_post(pool->new_chunk[j], 0);
  }
  unlock(pool);
}

bool RecurPool_Stop(RecurPool* pool) {
  if (pool == nullptr) return true;
  // A half-built pool can lack the lock; then no thread was started either.
  if (pool->lock != nullptr) lock(pool);
  pool->ending = 1;
  for (int64_t j = 0; j < pool->started; ++j) {
    pool->threads[j]->end_work(pool->threads[j], 0, 0);
    host_event_post(pool->workers[j].wake, kStopCode);
    // A worker held at the end of a failed dispatch wakes too.
    host_event_post(pool->new_chunk[j], 0);
  }
  if (pool->lock != nullptr) unlock(pool);
  // With a thread still running nothing is released, as it may read the pool.
  if (!wait_for_exits(pool)) return false;
  if (pool->block != nullptr && pool->block->producer != nullptr) pool->hooks.finish(pool->block);
  release_objects(pool);
  if (pool->buffer_ready != nullptr) host_event_destroy(pool->buffer_ready);
  if (pool->lock != nullptr) host_lock_destroy(pool->lock);
  if (pool->output_lock != nullptr) host_lock_destroy(pool->output_lock);
  HostPool* memory = pool->pool;
  pool->~RecurPool();
  host_pool_destroy(memory);
  return true;
}
