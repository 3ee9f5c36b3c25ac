// Work records of reach runs: the traversal scratch arrays and the growing
// list of per-source results. The host creates, reads and frees them in
// place, so both layouts are fixed.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;
struct GraphReachOptions;
struct Queue;
struct Stopwatch;

struct GraphReachEntry {
  int32_t source;
  int32_t tag;
  int32_t group;
  int32_t reached;
  int32_t unreached;
  int32_t reserved;
  double reached_weight;
  double unreached_weight;
  int32_t in_count;
  int32_t out_count;
  int32_t in_or_out_only_count;
  int32_t in_and_out_count;
  double in_weight;
  double out_weight;
  double in_or_out_only_weight;
  double in_and_out_weight;
};
static_assert(offsetof(GraphReachEntry, source) == 0);
static_assert(offsetof(GraphReachEntry, tag) == 4);
static_assert(offsetof(GraphReachEntry, group) == 8);
static_assert(offsetof(GraphReachEntry, reached) == 12);
static_assert(offsetof(GraphReachEntry, unreached) == 16);
static_assert(offsetof(GraphReachEntry, reserved) == 20);
static_assert(offsetof(GraphReachEntry, reached_weight) == 24);
static_assert(offsetof(GraphReachEntry, unreached_weight) == 32);
static_assert(offsetof(GraphReachEntry, in_count) == 40);
static_assert(offsetof(GraphReachEntry, out_count) == 44);
static_assert(offsetof(GraphReachEntry, in_or_out_only_count) == 48);
static_assert(offsetof(GraphReachEntry, in_and_out_count) == 52);
static_assert(offsetof(GraphReachEntry, in_weight) == 56);
static_assert(offsetof(GraphReachEntry, out_weight) == 64);
static_assert(offsetof(GraphReachEntry, in_or_out_only_weight) == 72);
static_assert(offsetof(GraphReachEntry, in_and_out_weight) == 80);
static_assert(sizeof(GraphReachEntry) == 88);

struct GraphReachWork {
  GraphExtSettings* settings;
  Queue* queue;
  Stopwatch* stopwatch;  // null without a timer service
  int64_t reserved0;
  int32_t* colours;
  int32_t* hops;
  int32_t* in_flags;   // only with option 182 set at creation
  int32_t* out_flags;  // only with option 182 set at creation
  int32_t* reached_flags;
  GraphReachEntry* entries;
  int32_t entry_count;
  int32_t entry_capacity;
  int32_t status;  // -1 until the first run
  int32_t reserved1;
  double cpu_seconds;
  double elapsed_seconds;
};
static_assert(offsetof(GraphReachWork, settings) == 0);
static_assert(offsetof(GraphReachWork, queue) == 8);
static_assert(offsetof(GraphReachWork, stopwatch) == 16);
static_assert(offsetof(GraphReachWork, reserved0) == 24);
static_assert(offsetof(GraphReachWork, colours) == 32);
static_assert(offsetof(GraphReachWork, hops) == 40);
static_assert(offsetof(GraphReachWork, in_flags) == 48);
static_assert(offsetof(GraphReachWork, out_flags) == 56);
static_assert(offsetof(GraphReachWork, reached_flags) == 64);
static_assert(offsetof(GraphReachWork, entries) == 72);
static_assert(offsetof(GraphReachWork, entry_count) == 80);
static_assert(offsetof(GraphReachWork, entry_capacity) == 84);
static_assert(offsetof(GraphReachWork, status) == 88);
static_assert(offsetof(GraphReachWork, reserved1) == 92);
static_assert(offsetof(GraphReachWork, cpu_seconds) == 96);
static_assert(offsetof(GraphReachWork, elapsed_seconds) == 104);
static_assert(sizeof(GraphReachWork) == 112);

// A work record for node_count nodes from the options' pool. A failure after
// the record exists still returns it with the status: free it with
// GraphReach_FreeWork. A negative node count gives 0x803fc003 and null.
GraphReachWork* GraphReach_CreateWork(int32_t node_count, const GraphReachOptions* options, int32_t* status);
// Frees the record and everything it owns; 0 for null.
int32_t GraphReach_FreeWork(GraphReachWork* work);
// Makes room for one more entry (doubling the array when full) and hands out
// the slot at the entry count, which it advances. On failure the array, count
// and capacity stay as they were: 0x803fc002 without memory, 0x803fc003 when
// the count is past the capacity or the capacity cannot grow in 32 bits.
GraphReachEntry* GraphReach_AppendEntry(GraphReachWork* work, int32_t* status);
