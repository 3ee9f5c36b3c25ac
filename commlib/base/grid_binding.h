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
// The general's sends to the client, one row each, native byte order: 0 or
// the binding's code. After a refused send the client cannot read the
// stream in step, so nothing more goes out and every later send answers the
// first failure's code, until the binding is stored again.
int32_t grid_client_send(CommEngineInterface* record, const void* buffer, int64_t bytes);
inline int32_t grid_client_send_int32(CommEngineInterface* record, int32_t value) {
  return grid_client_send(record, &value, sizeof value);
}
// 0, or the code of the first send to the client that failed.
int32_t grid_client_failure();
// A failure every process of the grid learnt of in the same collective, so
// that each of them ends the run with it: the agreement's caller notes it.
// Cleared when the binding is stored again.
void grid_note_agreed_failure();
bool grid_failure_agreed();
// Asks the binding to end every process of the run.
void grid_abort();
