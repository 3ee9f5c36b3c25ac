// The grid collectives of the input, typed. Every call pairs with the same
// call on every process, in the same order; the general (rank n) is the root
// of the rooted ones. Each answers 0 or the binding's failure code.
#pragma once

#include <cstdint>

#include "host/grid.h"

HostGrid* grid_of_run();

// Every process ends with the sum, or the largest, of all processes' values (in place).
int32_t grid_all_sum(int32_t* values, int32_t count);
int32_t grid_all_sum(int64_t* value);
// Summed, or the largest, at the general: its values receive the result; others send theirs.
int32_t grid_sum_at_general(bool general, int64_t* value);
int32_t grid_sum_at_general(bool general, double* value);
int32_t grid_max_at_general(bool general, int32_t* value);
// From the general to every process.
int32_t grid_broadcast(int32_t* value);
int32_t grid_broadcast(int64_t* value);
int32_t grid_broadcast(double* value);
// Bytes from the general; a count that does not fit an int32 is refused (0x803fc002).
int32_t grid_broadcast_bytes(void* bytes, int64_t count);
// One int32 of every rank, in rank order (n + 1 entries).
int32_t grid_all_gather(int32_t value, int32_t* per_rank);
// The general receives one int32 of every rank (n + 1 entries there; ignored elsewhere).
int32_t grid_gather_at_general(int32_t value, int32_t* per_rank);
// Every rank's stretch of `width`-byte records, in place at the offsets (in records).
int32_t grid_all_gather_records(void* records, int32_t width, const int32_t* counts, const int32_t* offsets);
// Every rank's stretch of doubles, in place at the offsets.
int32_t grid_all_gather_doubles(double* values, const int32_t* counts, const int32_t* offsets);
// Point to point with the general, tagged with the captain's rank.
int32_t grid_send_to_general(const void* bytes, int64_t count, int32_t own_rank);
int32_t grid_receive_from(void* bytes, int64_t count, int32_t captain);
int32_t grid_barrier();
