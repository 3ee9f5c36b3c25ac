#include "commlib/results/grid_level_store.h"

#include <cstring>

#include "commlib/base/grid_binding.h"
#include "commlib/results/level_store.h"
#include "commlib/results/timing_table.h"
#include "community/solution_memory.h"
#include "community/state/pool_array.h"
#include "host/status.h"

namespace {

// Level 0 makes the process's own level-array pool and arrays.
int32_t first_level_arrays(CommSolution* solution, int32_t nodes, const CommOptions* options) {
  createSolutionMemory(solution);
  if (solution->level_pool == nullptr) return kStatusOutOfMemory;
  return allocSolutionLevels(solution, nodes, options->resolution_count, options->resolutions);
}

void send_double(CommEngineInterface* record, double value) { grid_client_send(record, &value, sizeof value); }

// Rows 8 to 14 of the last level: the timing table, the figures and the zero blocks.
void send_run_tail(CommEngineInterface* record, PliskTableService* service, CommApp* app, CommSolution* solution,
                   void** table_out) {
  PliskTable* table = buildTimingTable(service, app->task_times);
  void* bytes = nullptr;
  int64_t length = 0;
  if (table != nullptr && service->serialise(table, &bytes, &length) != 0) length = 0;
  const int32_t sent = length > 0 && length <= INT32_MAX ? static_cast<int32_t>(length) : 0;
  grid_client_send_int32(record, sent);
  if (sent > 0) grid_client_send(record, bytes, sent);
  if (bytes != nullptr) service->free(service, bytes);
  send_double(record, solution->memory_first);
  send_double(record, solution->memory_second);
  const int64_t links = app->engine_state.input_links;
  grid_client_send(record, &links, sizeof links);
  static const uint8_t zeros[kLevelTailDoubleBytes] = {};
  grid_client_send(record, zeros, kLevelTailInt32Bytes);
  grid_client_send(record, zeros, kLevelTailDoubleBytes);
  if (table_out != nullptr) *table_out = table;
}

}  // namespace

int32_t saveCaptainLevel(CommApp* app, const CommOptions* options, CommSolution* solution) {
  // A refused run has no level to keep: the general tells the client.
  if (solution->status != 0) return kStatusOk;
  const int32_t k = app->resolution_index;
  const int32_t local = app->engine_state.local_nodes;
  if (k == 0) {
    const int32_t code = first_level_arrays(solution, local, options);
    if (code != kStatusOk) return code;
  }
  solution->communities[k] = app->community_count;
  solution->modularity[k] = app->modularity;
  int32_t* numbers = nullptr;
  if (!pool_array(solution->level_pool, local, false, &numbers)) return kStatusOutOfMemory;
  if (local > 0 && app->labels != nullptr)
    std::memcpy(numbers, app->labels + app->engine_state.first_node_id, sizeof(int32_t) * static_cast<std::size_t>(local));
  solution->community_numbers[k] = numbers;
  solution->levels = k + 1;
  return kStatusOk;
}

int32_t saveGeneralLevel(CommEngineInterface* record, CommApp* app, const CommOptions* options,
                         CommSolution* solution, void** table_out) {
  // A level message with a status other than 0 carries nothing else.
  if (solution->status != 0) {
    grid_client_send_int32(record, kLinkLevel);
    grid_client_send_int32(record, solution->status);
    return grid_client_failure();
  }
  const int32_t k = app->resolution_index;
  const int32_t m = app->community_count;
  if (m < 0 || (m > 0 && app->community_sizes == nullptr)) return kStatusBadArgument;
  // Everything that can fail comes before the first row: a level message
  // that stopped half way would leave the client reading out of step.
  if (k == 0) {
    const int32_t code = first_level_arrays(solution, app->nodes, options);
    if (code != kStatusOk) return code;
  }
  const bool last = k + 1 == options->resolution_count;
  PliskTableService* service = last ? openTimingService() : nullptr;
  if (last && service == nullptr) return kStatusOutOfMemory;
  int32_t* sizes = nullptr;
  if (!pool_array(solution->level_pool, m, false, &sizes)) return kStatusOutOfMemory;
  if (m > 0) std::memcpy(sizes, app->community_sizes, sizeof(int32_t) * static_cast<std::size_t>(m));
  solution->communities[k] = m;
  solution->modularity[k] = app->modularity;
  solution->community_sizes[k] = sizes;
  solution->levels = k + 1;
  grid_client_send_int32(record, kLinkLevel);
  grid_client_send_int32(record, solution->status);
  grid_client_send_int32(record, k);
  if (k == 0) grid_client_send_int32(record, app->nodes);
  grid_client_send_int32(record, m);
  send_double(record, app->modularity);
  grid_client_send(record, app->community_sizes, int64_t{4} * m);
  if (last) send_run_tail(record, service, app, solution, table_out);
  // A client that is gone (or a stream out of step) ends the run here.
  return grid_client_failure();
}
