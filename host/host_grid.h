// Typed calls into the host's grid binding as the centrality runs by group
// use it: this process is a worker and the root (word 0) collects reports.
#pragma once

#include <cstdint>

struct HostGrid;

// Slot 24 on the communicator: this process's rank; 0 or the host's failure.
int32_t host_grid_own_rank(const HostGrid* grid, int32_t* rank);
// Slot 25: one int32 to the root, of the integer type (word 3), tagged with the given tag.
int32_t host_grid_send_int(const HostGrid* grid, int32_t value, int32_t tag);
// Slot 34: count int32 values summed at the root with the summing operation (word 39);
// this process passes no receive buffer.
int32_t host_grid_sum_at_root(const HostGrid* grid, const int32_t* values, int32_t count);
