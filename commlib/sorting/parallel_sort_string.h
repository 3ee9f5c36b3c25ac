// The merge of the grid input's parallel sort: sorted runs of fixed-width
// records (one per node worker) become one sorted array in the caller's
// pool. The run heads wait in a sorted list, so a record that still belongs
// in front costs one comparison. Runs on one thread.
#pragma once

#include <cstdint>

struct HostPool;

// runs: the leading non-empty runs, each sorted by its first compare_length
// bytes and holding at least one record; run_starts are advanced and
// run_lengths counted down as records are taken; total is their sum. On 0,
// *out holds total records, sorted; a reloaded record goes in front of equal
// records of other runs. 0x803fc002 when the call's pool or a block was
// refused (*out is set, and stays with the caller's pool, once the output
// array was had); 0x803fc003 for runs, lengths or widths that do not fit together.
int32_t parallelSortString(int32_t runs, uint8_t** run_starts, int32_t* run_lengths, int32_t compare_length,
                           int32_t record_width, int32_t total, HostPool* pool, uint8_t** out);
