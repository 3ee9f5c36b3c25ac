/*
 * Runs one grid process from start to end: it finds its rank, makes a record and a solution,
 * publishes the grid binding, runs the shared driver and releases everything again. The record's
 * pool also holds the solution, which fixes the order of the cleanup.
 */
#include "commlib/entry/grid_entry.h"

#include "commlib/base/grid_binding.h"
#include "commlib/driver/grid_comm_main.h"
#include "commlib/entry/engine_entry.h"
#include "community/solution_memory.h"
#include "host/host_kernel.h"
#include "host/status.h"

QV_EXPORT int32_t dranfeldGrid(HostGrid* grid, HostMessageHandler* handler, int32_t* status) {
  // Set before the checks, so that every early return leaves -1 as the status.
  set_status(status, -1);
  if (HostKernel_Get() == nullptr || grid == nullptr) return kStatusBadArgument;
  int32_t rank = -1;
  // The general has the highest rank: if that is 4, ranks 0 to 3 are captains and 5 is refused.
  if (grid->rank(grid->comm, &rank) != 0 || rank < 0 || rank > host_grid_general(grid)) return kStatusBadArgument;
  // The other processes wait in the run's first broadcast: a process that
  // cannot join ends them all.
  CommEngineInterface* record = dranfeld(nullptr, nullptr);
  if (record == nullptr) {
    grid->abort(grid->comm, -1);
    return kStatusOutOfMemory;
  }
  record->message_handler = handler;
  auto* solution = static_cast<CommSolution*>(host_pool_alloc(record->pool, sizeof(CommSolution), true));
  if (solution == nullptr) {
    commTerminate(&record->head);
    grid->abort(grid->comm, -1);
    return kStatusOutOfMemory;
  }
  GridBinding_Store(grid);
  const int32_t role = rank == host_grid_general(grid) ? kRoleGeneral : kRoleCaptain;
  const int32_t code = gridCommMain(record, role, rank, nullptr, nullptr, nullptr, solution);
  GridBinding_Store(nullptr);
  // The status is read first, because the solution goes with the record's pool below.
  set_status(status, solution->status);
  freeSolutionMemory(solution);
  commTerminate(&record->head);
  return code;
}
