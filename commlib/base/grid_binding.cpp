#include "commlib/base/grid_binding.h"

#include <atomic>

namespace {
std::atomic<HostGrid*> g_grid{nullptr};
}  // namespace

HostGrid* GridBinding_Get() { return g_grid.load(std::memory_order_acquire); }

void GridBinding_Store(HostGrid* grid) { g_grid.store(grid, std::memory_order_release); }

void grid_client_send(CommEngineInterface* record, const void* buffer, int64_t bytes) {
  HostGrid* grid = GridBinding_Get();
  if (grid != nullptr && grid->client_send != nullptr) grid->client_send(record, buffer, bytes);
}

void grid_abort() {
  HostGrid* grid = GridBinding_Get();
  if (grid != nullptr && grid->abort != nullptr) grid->abort(grid->comm, -1);
}
