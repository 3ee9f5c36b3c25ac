#include "commlib/base/grid_binding.h"

#include <atomic>

#include "host/status.h"

namespace {
std::atomic<HostGrid*> g_grid{nullptr};
}  // namespace

HostGrid* GridBinding_Get() { return g_grid.load(std::memory_order_acquire); }

void GridBinding_Store(HostGrid* grid) { g_grid.store(grid, std::memory_order_release); }

int32_t grid_client_receive(CommEngineInterface* record, void* buffer, int64_t bytes, const int32_t* elements) {
  HostGrid* grid = GridBinding_Get();
  if (grid == nullptr || grid->client_receive == nullptr) return kStatusBadArgument;
  return grid->client_receive(record, buffer, bytes, elements);
}

void grid_client_send(CommEngineInterface* record, const void* buffer, int64_t bytes) {
  HostGrid* grid = GridBinding_Get();
  if (grid != nullptr && grid->client_send != nullptr) grid->client_send(record, buffer, bytes);
}

void grid_abort() {
  HostGrid* grid = GridBinding_Get();
  if (grid != nullptr && grid->abort != nullptr) grid->abort(grid->comm, -1);
}
