#include "commlib/workers/worker_threads.h"

#include <initializer_list>
#include <csetjmp>

#include "commlib/base/engine_wait.h"
#include "commlib/base/fault_status.h"
#include "commlib/workers/thread_ends.h"
#include "core/settings/ext_settings.h"
#include "core/threads/thread_wait.h"
#include "host/host_kernel.h"
#include "host/host_sync.h"
#include "host/status.h"

namespace {

constexpr int32_t kTrappedFault = -2;

HostKernel* kernel() { return HostKernel_Get(); }

void set_trap_buffer(void* buffer) {
  if (HostKernel* k = kernel()) k->system_service(kHostServiceTrapBuffer, buffer, kHostServiceTrapFlags);
}

// The command of that number, or none.
CommWorkerCommandFn command_of(const CommWorker* worker, int64_t number) {
  const CommWorkerCommandFn* commands = worker->app->engine_state.commands;
  if (commands == nullptr || number < 0 || number >= kCommCommandSlots) return nullptr;
  return commands[number];
}

// Runs one command under the worker's recovery point: a fault the host traps
// while it runs comes back here and answers -2. Nothing in a command may
// need unwinding: the host leaves it by a jump.
int32_t run_guarded(CommWorker* worker, int64_t number) {
  auto* trap = static_cast<HostTrapBuffer*>(worker->trap_buffer);
  if (setjmp(trap->recovery) != 0) {
    set_trap_buffer(nullptr);
    Fault_Status();
    return kTrappedFault;
  }
  set_trap_buffer(trap);
  worker->current_command = static_cast<int32_t>(number);
  const CommWorkerCommandFn command = command_of(worker, number);
  const int32_t result = command != nullptr ? command(worker) : 0;
  set_trap_buffer(nullptr);
  return result;
}

// Every value waiting on the event, the event reset after each; the last one, 0 when none.
bool take_last_value(HostEvent* event, int64_t* last) {
  bool taken = false;
  int64_t value = 0;
  while (host_event_try_get(event, &value)) {
    host_event_reset(event);
    *last = value;
    taken = true;
  }
  return taken;
}

int32_t create_one(CommApp* app, CommWorker* worker, int32_t k) {
  worker->pool = host_create_pool(kernel(), nullptr, nullptr);
  if (worker->pool == nullptr) return kStatusOutOfMemory;
  worker->trap_buffer = host_pool_alloc(worker->pool, kHostTrapBufferBytes, true);
  if (worker->trap_buffer == nullptr) return kStatusOutOfMemory;
  worker->index = k;
  worker->app = app;
  for (HostEvent** event : {&worker->result_event, &worker->command_event, &worker->exit_event, &worker->start_event}) {
    *event = host_create_event(nullptr);
    if (*event == nullptr) return kStatusOutOfMemory;
  }
  app->result_events[k] = worker->result_event;
  HostThreadStart start{};
  start.entry = commWorkerLoop;
  start.argument = worker;
  start.start_event = worker->start_event;
  start.exit_event = worker->exit_event;
  start.flags = kHostThreadStartEvent;
  worker->thread = host_create_thread(&start, nullptr, "vodrinThread");
  if (worker->thread == nullptr) return kStatusOutOfMemory;
  host_event_post(worker->start_event, 0);
  __atomic_store_n(&worker->exited, 0, __ATOMIC_RELEASE);
  return kStatusOk;
}

HostThread* thread_of(void* app, int64_t k) { return static_cast<CommApp*>(app)->workers[k].thread; }

// True once every started worker's thread has ended; otherwise the run
// learns that threads are left.
bool all_threads_ended(CommApp* app) {
  if (awaitThreadEnds(app->thread_count, thread_of, app)) return true;
  app->engine_state.threads_left = 1;
  return false;
}

// After a failed wait for answers the workers count as busy: each is told to
// leave after its command, and the step returns only once their threads have
// ended (bounded), so nothing a command reads is freed under it.
void end_busy_workers(CommApp* app) {
  for (int32_t k = 0; k < app->thread_count; ++k) {
    CommWorker* worker = &app->workers[k];
    if (worker->thread != nullptr && !CommWorker_Exited(worker)) host_event_post(worker->command_event, kCommandExit);
  }
  all_threads_ended(app);
}

}  // namespace

int32_t createCommWorkers(CommApp* app) {
  for (int32_t k = 0; k < app->thread_count; ++k) {
    const int32_t code = create_one(app, &app->workers[k], k);
    if (code != kStatusOk) return code;
  }
  return kStatusOk;
}

int64_t commWorkerLoop(void* argument) {
  auto* worker = static_cast<CommWorker*>(argument);
  HostThread* self = host_current_thread();
  int32_t result = 0;
  for (;;) {
    void* command_event = worker->command_event;
    int64_t signalled = 0;
    if (Thread_WaitObjects(self, 1, &command_event, &signalled, 1, -1) != 0) {
      // No command can reach this worker: the poster learns it from the answer.
      result = kStatusNoThread;
      host_event_post(worker->result_event, result);
      break;
    }
    int64_t number = 0;
    const bool taken = host_event_try_get(worker->command_event, &number);
    host_event_reset(worker->command_event);
    if (!taken) continue;
    if (number == kCommandExit) break;
    result = run_guarded(worker, number);
    host_event_post(worker->result_event, result);
  }
  CommWorker_MarkExited(worker);
  return result;
}

int32_t runThreadCommand(CommApp* app, int32_t command) {
  HostThread* self = host_current_thread();
  if (self == nullptr) self = kernel() != nullptr ? kernel()->default_thread : nullptr;
  if (self == nullptr) return kStatusNoThread;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    // A worker that left cannot answer; answers a failed step left unread must not pass for this one's.
    if (CommWorker_Exited(&app->workers[k])) return kStatusNoThread;
    int64_t stale = 0;
    take_last_value(app->result_events[k], &stale);
  }
  for (int32_t k = 0; k < app->thread_count; ++k) host_event_post(app->workers[k].command_event, command);
  int64_t signalled = 0;
  HostWaitSpec spec = EngineWait_Spec(app->thread_count, app->result_events, &signalled, true);
  if (self->wait(self, &spec) != 0) {
    end_busy_workers(app);
    return kStatusNoThread;
  }
  if (GraphExtSettings_PollInterrupt(app->settings)) return kStatusInterrupted;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    int64_t answer = 0;
    if (!take_last_value(app->result_events[k], &answer)) return kStatusNoThread;
    if (answer != 0) return static_cast<int32_t>(answer);
  }
  return kStatusOk;
}

void stopCommWorkers(CommApp* app) {
  if (app->workers == nullptr) return;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    CommWorker* worker = &app->workers[k];
    if (worker->thread == nullptr || CommWorker_Exited(worker)) continue;
    host_event_post(worker->command_event, kCommandExit);
    void* exit_event = worker->exit_event;
    int64_t signalled = 0;
    Thread_WaitObjects(nullptr, 1, &exit_event, &signalled, 1, -1);
  }
  // A failed wait leaves the ended words to tell, also of workers that left
  // on a failed wait of their own and may still be on their way out.
  if (!all_threads_ended(app)) return;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    CommWorker* worker = &app->workers[k];
    for (HostEvent* event : {worker->result_event, worker->command_event, worker->start_event, worker->exit_event})
      if (event != nullptr) host_event_reset(event);
    if (worker->thread != nullptr) host_thread_release(worker->thread);
    worker->thread = nullptr;
    CommWorker_MarkExited(worker);
  }
  for (int32_t k = 0; k < app->thread_count; ++k) {
    CommWorker* worker = &app->workers[k];
    if (worker->pool != nullptr) host_pool_destroy(worker->pool);
    worker->pool = nullptr;
    worker->trap_buffer = nullptr;
    worker->label_scratch = nullptr;
    worker->tie_list = nullptr;
    worker->weight_scratch = nullptr;
    worker->score_list = nullptr;
    worker->label_slots = {};
    for (HostEvent** event : {&worker->result_event, &worker->command_event, &worker->exit_event, &worker->start_event}) {
      if (*event != nullptr) host_event_destroy(*event);
      *event = nullptr;
    }
    if (app->result_events != nullptr) app->result_events[k] = nullptr;
  }
}
