// The library-wide grid binding: the message-passing table of the grid run
// this process belongs to, stored by the grid entry; null in every other process.
#pragma once

#include <cstdint>

#include "host/grid.h"

HostGrid* GridBinding_Get();
void GridBinding_Store(HostGrid* grid);

// The general reads one record from the client, converted by its element
// sequence; 0, the binding's failure code, or 0x803fc003 without a binding.
int32_t grid_client_receive(CommEngineInterface* record, void* buffer, int64_t bytes, const int32_t* elements);
// The general's sends to the client, one row each, native byte order. A send
// the binding refuses is not noticed here: the client sees the link's state.
void grid_client_send(CommEngineInterface* record, const void* buffer, int64_t bytes);
inline void grid_client_send_int32(CommEngineInterface* record, int32_t value) {
  grid_client_send(record, &value, sizeof value);
}
// Asks the binding to end every process of the run.
void grid_abort();
