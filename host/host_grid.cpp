/*
 * Forwards rank, send and reduce requests to function pointers in the host's grid table, filling
 * in the communicator and types from that table; a null pointer yields a bad-argument status
 * instead of a call.
 */
#include "host/host_grid.h"

#include "host/grid.h"
#include "host/status.h"

int32_t host_grid_own_rank(const HostGrid* grid, int32_t* rank) {
  return grid->report_rank != nullptr ? grid->report_rank(grid->comm, rank) : kStatusBadArgument;
}

int32_t host_grid_send_int(const HostGrid* grid, int32_t value, int32_t tag) {
  if (grid->send == nullptr) return kStatusBadArgument;
  return grid->send(&value, 1, grid->int32_type, host_grid_general(grid), tag, grid->comm);
}

int32_t host_grid_sum_at_root(const HostGrid* grid, const int32_t* values, int32_t count) {
  if (grid->reduce == nullptr) return kStatusBadArgument;
  return grid->reduce(values, nullptr, count, grid->int32_type, grid->sum_operation, host_grid_general(grid), grid->comm);
}
