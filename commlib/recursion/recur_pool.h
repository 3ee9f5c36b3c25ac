// A pool of recursion workers of its own for one refinement: on the
// driver's thread a dispatcher has a producer fill free chunk buffers with
// ranges of communities and hands each to an idle worker; each worker runs
// the job on its chunk, returns the buffer and takes the next one. The work
// is given by hooks, so a grid variant can bring its own job.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct CommApp;
struct CommSolution;
struct RecurState;
struct HostEvent;
struct HostLock;
struct HostPool;
struct HostThread;
struct RecurPool;
struct RecurWorker;
struct RecurDispatchBlock;

// The payload of a chunk buffer: a range of communities, inclusive.
struct RecurChunk {
  int32_t first;
  int32_t last;
  int64_t largest_links;  // of the communities examined for the chunk, the one that closed it included
  uint8_t unused[24];
};
static_assert(sizeof(RecurChunk) == 40);

struct RecurBuffer {
  RecurBuffer* next;
  RecurChunk* payload;
};

// Made by the worker init hook: the worker's pool, its own solution and its piece counter.
struct RecurWorkerContext {
  HostPool* pool;  // "lp worker pool"
  CommSolution* solution;
  int32_t counter;
};

struct RecurWorker {
  RecurBuffer* current;  // the chunk being run, or none
  RecurWorker* next_idle;
  RecurPool* pool;
  HostEvent* wake;  // "worker": 0 runs the current chunk, any other value ends the thread with it
  int32_t index;
  RecurWorkerContext* context;
};

struct RecurProducerState {
  int32_t next;  // the next community to hand out, counted from the range's first
};

struct RecurDispatchBlock {
  RecurPool* pool;
  HostEvent** wait_objects;  // the workers' exit events, then "buffer ready"
  int64_t object_count;
  RecurProducerState* producer;
};

// Producer answers.
constexpr int32_t kRecurChunkMore = 0;
constexpr int32_t kRecurChunkLast = 1;

struct RecurHooks {
  int32_t (*producer_init)(RecurDispatchBlock* block);
  int32_t (*producer)(RecurDispatchBlock* block, RecurChunk* chunk);  // more, last or 7
  void (*finish)(RecurDispatchBlock* block);
  int32_t (*worker_init)(RecurWorker* worker);
  int32_t (*job)(RecurWorker* worker);
  void (*worker_exit)(RecurWorker* worker);
};

struct RecurPool {
  HostLock* lock;         // "qv_app Lock": the three lists, the stop and end flags
  HostLock* output_lock;  // "Output Lock"
  HostPool* pool;         // "qv_app Pool": every array, buffer and the producer state
  RecurBuffer* ready;     // filled, not yet taken (last pushed taken first)
  RecurBuffer* free_list;
  RecurWorker* idle;
  HostEvent* buffer_ready;
  CommApp* app;       // read on the driver's thread only
  RecurState* state;  // the refinement the jobs work on
  int32_t stop;    // from the end of a dispatch until the reset
  int32_t ending;  // the stop asked every worker to end
  HostEvent** chunk_finish;
  HostEvent** new_chunk;
  HostEvent** worker_exit;  // the first W wait objects
  HostThread** threads;
  RecurWorker* workers;
  RecurDispatchBlock* block;
  int64_t worker_count;
  int64_t buffer_count;
  int64_t started;  // worker threads made
  RecurHooks hooks;
  std::atomic<int32_t> job_status;  // the first failing job's status
};

// Builds the pool for W workers and 2W buffers of 40 bytes and calls the
// producer init hook. 0; 0x803fc009 for a pool, lock, event or thread the
// host does not give; 0x803fc002 for a missing block; or the producer init's
// status. On failure *out may still hold a partly built pool, whose started
// workers RecurPool_Stop ends.
int32_t RecurPool_Create(CommApp* app, RecurState* state, int64_t workers, const RecurHooks& hooks,
                         RecurPool** out);

// Hands out chunks until the producer gives the last one and every worker
// has finished with its chunk. 0; 7 when the interrupt check or the
// producer asks to stop; 0x803fc009 when a worker thread has ended or a wait fails.
int32_t recurDispatch(RecurDispatchBlock* block);

// After a dispatch that returned: clears the stop flag and the lists and
// lets every worker go idle.
void RecurPool_Reset(RecurPool* pool);

// Ends every started worker and waits for them (polling the threads, for a
// bounded time, when the wait fails); once every thread has ended, runs the
// finish hook and releases the pool's host objects and memory. False, with
// nothing released, when a thread is still running at the end of the bound.
bool RecurPool_Stop(RecurPool* pool);

// The thread body of every worker.
int64_t recurWorkerLoop(void* worker);
