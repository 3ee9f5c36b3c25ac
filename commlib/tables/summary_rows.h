// Tables 3 and 4, which only the general holds in full: their rows go to the
// grid extension through a write request whose producer hands them over in
// chunks, as many per call as the extension's engine takes.
#pragma once

#include <cstdint>

#include "commlib/tables/table_frame.h"
#include "community/comm_solution.h"

// Rows of 4 doubles.
constexpr int64_t kSummaryRowBytes = 32;

// All rows at once, or ceil(rows / captains) when item 39's flag is set or
// the host's engine is "MORKADE".
int64_t summaryChunk(WenzoExtension* wenzo, int64_t rows, int32_t captains);

// Table 3's producer: from the saved level and community on, until the
// chunk is full or the levels end.
struct CommSumRows {
  int64_t rows;
  int64_t given;
  int64_t chunk;
  int32_t level;
  int32_t community;
  const CommSolution* solution;
  double* buffer;
};
int32_t produceCommSumRows(void* context, const void** rows, int64_t* count);

// Table 4's producer: one row per level from the saved position.
struct CommLevelRows {
  int32_t levels;
  int64_t chunk;
  int32_t given;
  const double* resolutions;
  const int32_t* communities;
  const double* modularity;
  double* buffer;
};
int32_t produceCommLevelRows(void* context, const void** rows, int64_t* count);

// The general's write request (or a captain's with no rows): the buffer
// from the frame's pool, then the request; 0x803fc002 or the request's code.
int32_t requestSummaryRows(TableFrame* frame, int64_t chunk, double** buffer, WenzoRowProducerFn producer,
                           void* context);
