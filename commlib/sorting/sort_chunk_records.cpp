/*
 * Locates the worker's rows in the shared buffer and sorts them there.
 */
#include "commlib/sorting/sort_chunk_records.h"

#include "commlib/base/comm_worker.h"
#include "commlib/sorting/fixed_records.h"
#include "community/state/comm_app.h"

int32_t sortChunkRecords(CommWorker* worker) {
  const CommEngineState& state = worker->app->engine_state;
  // Widened first, so the byte offset is computed in 64 bits.
  uint8_t* chunk = state.sort_records + int64_t{worker->chunk_start} * state.sort_record_width;
  sortFixedRecords(chunk, worker->chunk_length, state.sort_record_width, state.sort_compare_length);
  return 0;
}
