// Typed calls of the library's grid binding: the engine's one road to it.
// Every collective pairs with the same call on every process of the grid, in
// the same order. The general (rank n) is the root of the rooted calls and
// passes the in-place marker where it receives into its own values. Each call
// answers 0, the binding's failure code, 0x803fc003 without a binding, or
// 0x803fc002 for a byte count past the binding's int32 (refused before any
// traffic). Per-rank arrays have n + 1 entries, captains first.
#pragma once

#include <cstdint>

// Whether the grid entry stored a binding for this process.
bool grid_bound();

// From the general to every process.
int32_t grid_broadcast(int32_t* values, int32_t count = 1);
int32_t grid_broadcast(int64_t* values, int32_t count = 1);
int32_t grid_broadcast(double* values, int32_t count = 1);
int32_t grid_broadcast_bytes(void* bytes, int64_t count);

// Summed, or the largest, at the general: the general's values take part and
// receive the result; a captain's values are sent and left as they are.
int32_t grid_sum_at_general(bool general, int32_t* values, int32_t count = 1);
int32_t grid_sum_at_general(bool general, int64_t* values, int32_t count = 1);
int32_t grid_sum_at_general(bool general, double* values, int32_t count = 1);
int32_t grid_max_at_general(bool general, int32_t* values, int32_t count = 1);
int32_t grid_max_at_general(bool general, double* values, int32_t count = 1);

// Every process ends with the sum, the largest or the least over all
// processes: of its values in place, or of send into receive (the same
// array is in place).
int32_t grid_all_sum(int32_t* values, int32_t count = 1);
int32_t grid_all_sum(int64_t* values, int32_t count = 1);
int32_t grid_all_sum(const int64_t* send, int64_t* receive, int32_t count);
int32_t grid_all_max(int32_t* values, int32_t count = 1);
int32_t grid_all_max(int64_t* values, int32_t count = 1);
int32_t grid_all_min(const int32_t* send, int32_t* receive, int32_t count);

// One value of every rank, in rank order: on every process, or at the general
// alone (its own written in place; per_rank is ignored elsewhere).
int32_t grid_all_gather(int32_t value, int32_t* per_rank);
int32_t grid_gather_at_general(bool general, int32_t value, int32_t* per_rank);
int32_t grid_gather_at_general(bool general, int64_t value, int64_t* per_rank);

// A captain sends count values; the general receives every rank's at the
// counts and offsets and sends nothing of its own.
int32_t grid_gather_counts_at_general(bool general, const int32_t* send, int32_t count, int32_t* receive,
                                      const int32_t* counts, const int32_t* offsets);
int32_t grid_gather_counts_at_general(bool general, const double* send, int32_t count, double* receive,
                                      const int32_t* counts, const int32_t* offsets);

// Every rank's stretch at its offset, on every process: sent from send, or
// shared in place (each rank's own already stands at its offset in values).
int32_t grid_all_gather_counts(const int32_t* send, int32_t count, int32_t* receive, const int32_t* counts,
                               const int32_t* offsets);
int32_t grid_all_gather_in_place(int32_t* values, const int32_t* counts, const int32_t* offsets);
int32_t grid_all_gather_in_place(double* values, const int32_t* counts, const int32_t* offsets);
// The same in place for records of `width` bytes (counts and offsets in records).
int32_t grid_all_gather_records(void* records, int32_t width, const int32_t* counts, const int32_t* offsets);

// The general hands 8 bytes to each rank from send (ignored elsewhere); each
// rank receives its own.
int32_t grid_scatter_8_bytes(const void* send, void* receive);

// One value to and from every rank.
int32_t grid_all_to_all(const int32_t* send, int32_t* receive);
int32_t grid_all_to_all(const int64_t* send, int64_t* receive);
// Bytes to and from every rank at the counts and offsets.
int32_t grid_all_to_all_bytes(const void* send, const int32_t* send_counts, const int32_t* send_offsets,
                              void* receive, const int32_t* receive_counts, const int32_t* receive_offsets);

// Point to point, tagged with the sending rank.
int32_t grid_send(const int32_t* values, int32_t count, int32_t to, int32_t own_rank);
int32_t grid_send_bytes(const void* bytes, int64_t count, int32_t to, int32_t own_rank);
int32_t grid_receive(int32_t* values, int32_t count, int32_t from);
int32_t grid_receive_bytes(void* bytes, int64_t count, int32_t from);

int32_t grid_barrier();
