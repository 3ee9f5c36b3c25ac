// A captain's reading of its grid input rows: batches from the grid extension,
// their rows dealt to the workers' row stores one at a time, every row's
// weight checked and self-links counted on the way.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"
#include "host/wenzo.h"

// Largest weight a row may carry.
constexpr double kGridWeightLimit = 1.3407807929943e154;
// What a missing or too small weight counts for in the weight sum.
constexpr double kGridWeightStandIn = 1e-8;

// What the reading found, for the agreement over the grid.
struct GridReadTally {
  int64_t rows = 0;
  int64_t self_links = 0;
  double weight_sum = 0.0;
  // The least and the greatest of the weights summed; none summed leaves them crossed.
  double least_weight = kGridWeightLimit;
  double greatest_weight = 0.0;
  int32_t missing = 0;  // a missing weight (a not-a-number too)
  int32_t small = 0;    // a weight of 1e-12 or less
  int32_t large = 0;    // a weight above the limit
};

// Opens a row store per worker through `yomra` and fills them; each worker's
// start index is then the number of its store's first row (RowStores_Deal).
// 0; -1 for a failed read or append (or a read that answers more rows than
// asked); 0x803fc002 when memory, a store or the rows per read (0) are
// missing, or when the rows pass 2^31 - 1.
int32_t readGridRows(CommApp* app, WenzoExtension* wenzo, HostExtension* yomra, HostPool* read_pool,
                     GridReadTally* tally);

// The general holds no rows: whatever the extension has for it is dropped.
// The calls are bounded and poll the interrupt check, so an extension that
// never runs dry cannot hold the grid. The number of calls made.
int64_t drainGeneralRows(WenzoExtension* wenzo, const GraphExtSettings* settings);
