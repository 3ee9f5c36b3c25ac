/*
 * Settles which host thread object does the waiting, then passes the wait and its result through
 * unchanged.
 */
#include "core/threads/thread_wait.h"

#include "host/host_kernel.h"
#include "host/status.h"

int32_t Thread_WaitObjects(HostThread* thread, int64_t count, void** objects, int64_t* signalled, uint8_t wait_all,
                           int32_t timeout_ms) {
  HostKernel* kernel = HostKernel_Get();
  // The kernel is not a thread object, so it is replaced before wait_multiple is called through
  // the pointer.
  if (thread == nullptr || static_cast<void*>(thread) == static_cast<void*>(kernel)) {
    thread = nullptr;
    if (kernel != nullptr) {
      if (kernel->current_thread != nullptr) thread = kernel->current_thread(kernel);
      if (thread == nullptr) thread = kernel->default_thread;
    }
    if (thread == nullptr) return kStatusNoThread;
  }
  return thread->wait_multiple(thread, count, objects, signalled, wait_all, timeout_ms);
}
