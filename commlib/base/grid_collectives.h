// Typed collectives over the library's grid binding. Every call pairs with
// the same call on every process of the grid, in the same order; the general
// (rank n) is the root of the rooted ones. Each answers 0, the binding's own
// failure code, or 0x803fc003 without a binding.
#pragma once

#include <cstdint>

// From the general to every process.
int32_t grid_broadcast_int32(int32_t* values, int32_t count);

// Sums at the general: the general's values take part and receive the sum
// (in place); a captain's values are sent and left as they are.
int32_t grid_sum_at_general_int32(bool general, int32_t* values, int32_t count);
int32_t grid_sum_at_general_double(bool general, double* values, int32_t count);

// Every process ends with the sum, or the largest value, of every process's value.
int32_t grid_all_sum_int32(int32_t* value);
int32_t grid_all_max_int64(int64_t* value);

// One value of each rank, in rank order (n + 1 entries).
int32_t grid_all_gather_int32(int32_t value, int32_t* per_rank);

// Every rank's stretch of int32 at its offset. A null send shares the
// stretches of receive in place (each rank's own already stands at its offset).
int32_t grid_all_gather_counts_int32(const int32_t* send, int32_t count, int32_t* receive, const int32_t* counts,
                                     const int32_t* offsets);

// The general hands 8 bytes to each rank from send (n + 1 entries, ignored
// elsewhere); each rank receives its own.
int32_t grid_scatter_8_bytes(const void* send, void* receive);
