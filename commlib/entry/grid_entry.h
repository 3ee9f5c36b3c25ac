// How a grid process binds the engine: its launcher stores the kernel with
// qvextver or qvextent, fills the grid binding and calls this export once.
#pragma once

#include "commlib/base/engine_interface.h"
#include "core/exports/exports.h"
#include "host/grid.h"

// Stores the binding for the run, takes this process's rank from it (slot
// 23), makes an entry record with the handler in slot 10 and a zero-filled
// solution, and runs the problem as general (rank = word 0) or captain.
// Returns the run's code and writes the solution's status; 0x803fc003 for a
// missing kernel or binding or a failed rank query, 0x803fc002 when the
// record or the solution cannot be had (the binding's abort is asked then,
// since the other processes wait for this one). Nothing of the run outlives
// the call.
QV_EXPORT int32_t dranfeldGrid(HostGrid* grid, HostMessageHandler* handler, int32_t* status);
