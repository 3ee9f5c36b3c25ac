/*
 * Keeps one process-wide grid table in an atomic pointer, with two records of the run's failures
 * beside it. Storing a table clears both records before the pointer is published with release
 * order, so a thread that acquires the new table sees them cleared. Client sends pass through the
 * latched failure code, while receives go straight to the table.
 */
#include "commlib/base/grid_binding.h"

#include <atomic>

#include "host/status.h"

namespace {
std::atomic<HostGrid*> g_grid{nullptr};
// The code of the first send to the client that failed: the stream is out of step from there on.
std::atomic<int32_t> g_client_failure{0};
std::atomic<bool> g_failure_agreed{false};
}  // namespace

HostGrid* GridBinding_Get() { return g_grid.load(std::memory_order_acquire); }

void GridBinding_Store(HostGrid* grid) {
  g_client_failure.store(0, std::memory_order_relaxed);
  g_failure_agreed.store(false, std::memory_order_relaxed);
  g_grid.store(grid, std::memory_order_release);
}

int32_t grid_client_receive(CommEngineInterface* record, void* buffer, int64_t bytes, const int32_t* elements) {
  HostGrid* grid = GridBinding_Get();
  if (grid == nullptr || grid->client_receive == nullptr) return kStatusBadArgument;
  return grid->client_receive(record, buffer, bytes, elements);
}

int32_t grid_client_send(CommEngineInterface* record, const void* buffer, int64_t bytes) {
  // A latched code returns before the table is touched. Without a client_send entry the row is
  // dropped and counts as sent, whereas a receive without its entry fails.
  int32_t code = grid_client_failure();
  if (code != kStatusOk) return code;
  HostGrid* grid = GridBinding_Get();
  if (grid == nullptr || grid->client_send == nullptr) return kStatusOk;
  code = grid->client_send(record, buffer, bytes);
  if (code != kStatusOk) g_client_failure.store(code, std::memory_order_relaxed);
  return code;
}

int32_t grid_client_failure() { return g_client_failure.load(std::memory_order_relaxed); }

void grid_note_agreed_failure() { g_failure_agreed.store(true, std::memory_order_relaxed); }

bool grid_failure_agreed() { return g_failure_agreed.load(std::memory_order_relaxed); }

void grid_abort() {
  HostGrid* grid = GridBinding_Get();
  if (grid != nullptr && grid->abort != nullptr) grid->abort(grid->comm, -1);
}
