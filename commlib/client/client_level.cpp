#include "commlib/client/client_level.h"

#include <algorithm>

#include "commlib/results/grid_level_store.h"
#include "commlib/results/level_store.h"
#include "commlib/results/timing_table.h"
#include "community/solution_memory.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Receives an int32 that must not be negative.
int32_t receive_count(ClientLink& link, int32_t* value) {
  const int32_t rc = link.receive_int32(value);
  if (rc != 0) return rc;
  return *value < 0 ? kStatusBadArgument : kStatusOk;
}

// Level 0: the client's own level arrays, in a pool of their own.
int32_t first_level(ClientLink& link, const CommOptions* options, CommSolution* solution) {
  freeSolutionMemory(solution);
  createSolutionMemory(solution);
  if (solution->level_pool == nullptr) return kStatusOutOfMemory;
  int32_t nodes = 0;
  const int32_t rc = receive_count(link, &nodes);
  if (rc != 0) return rc;
  solution->nodes = nodes;
  return allocSolutionLevels(solution, nodes, options->resolution_count, options->resolutions);
}

// The timing table, the figures and the two zero blocks of the last level.
int32_t run_tail(ClientLink& link, CommSolution* solution, void** table_out) {
  PliskTableService* service = openTimingService();
  if (service == nullptr) return kStatusOutOfMemory;
  int32_t length = 0;
  int32_t rc = receive_count(link, &length);
  if (rc != 0) return rc;
  // The table travels as doubles: any other length is a stream out of step.
  if (length % static_cast<int32_t>(sizeof(double)) != 0 || length > kClientTableBytes) return kStatusBadArgument;
  PliskTable* table = nullptr;
  if (length > 0) {
    void* bytes = service->allocate(service, length);
    if (bytes == nullptr) return kStatusOutOfMemory;
    rc = link.receive(bytes, length, kHostItemDouble);
    if (rc == 0) table = service->rebuild(service, bytes, length);
    service->free(service, bytes);
    if (rc != 0) return rc;
  }
  if (table_out != nullptr) *table_out = table;
  if ((rc = link.receive_double(&solution->memory_first)) != 0) return rc;
  if ((rc = link.receive_double(&solution->memory_second)) != 0) return rc;
  if ((rc = link.receive(&solution->remote_link_count, 8, kHostItemInt64)) != 0) return rc;
  if ((rc = link.drain(kLevelTailInt32Bytes, kHostItemInt32)) != 0) return rc;
  return link.drain(kLevelTailDoubleBytes, kHostItemDouble);
}

// The m sizes of a level, each at least 0 and together the nodes. They come
// in blocks into an array that grows with them, so that a count the peer
// does not back with data costs no more than the data it sent.
int32_t receive_sizes(ClientLink& link, HostPool* pool, int32_t m, int32_t nodes, int32_t** out) {
  int32_t* sizes = nullptr;
  int64_t capacity = 0;
  int64_t have = 0;
  int64_t sum = 0;
  int32_t rc = kStatusOk;
  while (rc == kStatusOk && have < m) {
    if (have == capacity) {
      capacity = std::min<int64_t>(m, std::max<int64_t>(kClientSizesBlock, 2 * capacity));
      void* grown = host_pool_realloc(pool, sizes, sizeof(int32_t) * static_cast<std::size_t>(capacity));
      if (grown == nullptr) {
        rc = kStatusOutOfMemory;
        break;
      }
      sizes = static_cast<int32_t*>(grown);
    }
    const int64_t part = std::min<int64_t>(capacity - have, kClientSizesBlock);
    rc = link.receive(sizes + have, int64_t{4} * part, kHostItemInt32);
    for (int64_t i = have; rc == kStatusOk && i < have + part; ++i) {
      sum += sizes[i];
      if (sizes[i] < 0 || sum > nodes) rc = kStatusBadArgument;
    }
    have += part;
  }
  if (rc == kStatusOk && sum != nodes) rc = kStatusBadArgument;
  if (rc != kStatusOk && sizes != nullptr) {
    host_pool_free(pool, sizes);
    sizes = nullptr;
  }
  *out = sizes;
  return rc;
}

}  // namespace

int32_t receiveClientLevel(ClientLink& link, const CommOptions* options, CommSolution* solution, void** table_out,
                           ClientLevels* levels) {
  int32_t status = 0;
  int32_t rc = link.receive_int32(&status);
  if (rc != 0) return rc;
  solution->status = status;
  if (status != 0) {
    levels->failed = true;
    return kStatusOk;
  }
  int32_t k = 0;
  if ((rc = link.receive_int32(&k)) != 0) return rc;
  // Level 0 makes the arrays every later level is stored in; each level comes once.
  if (k < 0 || k >= options->resolution_count || (levels->seen == 0 && k != 0) || (levels->seen >> k & 1u) != 0)
    return kStatusBadArgument;
  if (k == 0 && (rc = first_level(link, options, solution)) != 0) return rc;
  int32_t m = 0;
  double modularity = 0.0;
  if ((rc = receive_count(link, &m)) != 0) return rc;
  if (m > solution->nodes) return kStatusBadArgument;
  if ((rc = link.receive_double(&modularity)) != 0) return rc;
  if (!(modularity >= -1.0 && modularity <= 1.0)) return kStatusBadArgument;
  int32_t* sizes = nullptr;
  if ((rc = receive_sizes(link, solution->level_pool, m, solution->nodes, &sizes)) != 0) return rc;
  solution->communities[k] = m;
  solution->modularity[k] = modularity;
  solution->community_sizes[k] = sizes;
  if (solution->levels < k + 1) solution->levels = k + 1;
  levels->seen |= 1u << k;
  if (k + 1 < options->resolution_count) return kStatusOk;
  if ((rc = run_tail(link, solution, table_out)) != 0) return rc;
  levels->last_received = true;
  return kStatusOk;
}
