#include "eigen/csr_matvec_parallel.h"

#include <chrono>
#include <cstddef>
#include <thread>

#include "host/host_block_guard.h"
#include "host/host_sync.h"
#include "eigen/csr_kernels.h"
#include "eigen/csr_matvec_split.h"
#include "eigen/eig_codes.h"
#include "host/host_kernel.h"

namespace {

// The object the calling thread waits through; the kernel's default thread
// stands in when the host gives none for the calling thread.
HostThread* waiting_thread() {
  HostThread* thread = host_current_thread();
  if (thread == nullptr) {
    HostKernel* kernel = HostKernel_Get();
    thread = kernel != nullptr ? kernel->default_thread : nullptr;
  }
  return thread != nullptr && thread->wait != nullptr ? thread : nullptr;
}

// After a failed wait the threads may still be reading x and the matrix and
// writing y, all of which the caller frees once it has the code. Each chunk is
// a finite loop and the host sets its event only after the entry returned,
// which is also the last the host does with the event, so polling the events
// ends and makes destroying them safe.
void poll_until_set(HostEvent** events, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    while (!host_event_is_set(events[k])) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void run_chunk(const CsrMatvecChunk& chunk) {
  Csr_Matvec(chunk.rows, chunk.rowStarts, chunk.columnIndexes, chunk.values, chunk.x, chunk.y);
}

}  // namespace

int64_t Csr_MatvecTask(void* chunk) {
  run_chunk(*static_cast<const CsrMatvecChunk*>(chunk));
  return 0;
}

int32_t EigMatvec_CsrParallel(void* context, const double* x, double* y) {
  const auto* parallel = static_cast<const CsrMatvecContext*>(context);
  const CsrMatrix* matrix = parallel->matrix;
  return Csr_MatvecParallel(matrix->n, matrix->rowStarts, matrix->columnIndexes, matrix->values, x, y,
                            parallel->options);
}

int32_t Csr_MatvecParallel(int32_t n, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values,
                           const double* x, double* y, const EigOptions* options) {
  if (n <= 0) return kEigOk;
  const int32_t threads = options != nullptr && options->pool != nullptr ? options->thread_count : 1;
  const int32_t parts = Csr_MatvecPartCount(rowStarts[n], threads);
  HostThread* waiter = parts > 1 ? waiting_thread() : nullptr;
  if (waiter == nullptr) {
    Csr_Matvec(n, rowStarts, columnIndexes, values, x, y);
    return kEigOk;
  }

  HostPool* pool = options->pool;
  const std::size_t helpers = static_cast<std::size_t>(parts) - 1;
  HostBlockGuard chunk_block(pool, host_pool_alloc(pool, sizeof(CsrMatvecChunk) * helpers, false));
  HostBlockGuard thread_block(pool, chunk_block ? host_pool_alloc(pool, sizeof(HostThread*) * helpers, false)
                                                : nullptr);
  HostBlockGuard event_block(pool, thread_block ? host_pool_alloc(pool, sizeof(HostEvent*) * helpers, false)
                                                : nullptr);
  if (!event_block) return kEigNoMemory;
  auto* chunks = static_cast<CsrMatvecChunk*>(chunk_block.get());
  auto* host_threads = static_cast<HostThread**>(thread_block.get());
  // Only the events of threads that started, in order: exactly what the wait covers.
  auto* events = static_cast<HostEvent**>(event_block.get());
  int32_t started = 0;

  const CsrMatvecWindow window = Csr_MatvecWindowFor(n, rowStarts[n], parts);
  int32_t first = 0;
  for (std::size_t i = 0; i < helpers; ++i) {
    const int32_t end = Csr_MatvecChunkEnd(n, rowStarts, first, window);
    CsrMatvecChunk& chunk = chunks[i];
    chunk = CsrMatvecChunk{x, y + first, rowStarts + first, columnIndexes, values, end - first, HostThreadStart{}};
    host_threads[i] = nullptr;
    if (HostEvent* event = host_create_event("")) {
      chunk.start.entry = Csr_MatvecTask;
      chunk.start.argument = &chunk;
      chunk.start.exit_event = event;
      host_threads[i] = host_create_thread(&chunk.start, nullptr, "");
      if (host_threads[i] != nullptr) {
        events[started++] = event;
      } else {
        host_event_destroy(event);
      }
    }
    first = end;
  }

  // The last chunk, then every chunk no host thread took, on the calling thread.
  Csr_Matvec(n - first, rowStarts + first, columnIndexes, values, x, y + first);
  for (std::size_t i = 0; i < helpers; ++i) {
    if (host_threads[i] == nullptr) run_chunk(chunks[i]);
  }

  int32_t code = kEigOk;
  if (started > 0) {
    int64_t signalled = 0;
    HostWaitSpec spec{};
    spec.count = started;
    spec.events = events;
    spec.index_out = &signalled;
    spec.wait_all = 1;
    spec.timeout_ms = -1;
    spec.mode = 2;
    code = waiter->wait(waiter, &spec);
    if (code != kEigOk) poll_until_set(events, started);
  }
  for (int32_t k = 0; k < started; ++k) host_event_destroy(events[k]);
  for (std::size_t i = 0; i < helpers; ++i) {
    if (host_threads[i] != nullptr) host_thread_release(host_threads[i]);
  }
  return code;
}
