// The worker of the threaded reach by group: each of its groups becomes a
// subgraph, every source list with nodes in the group is computed on it, and
// the entries go, in full-graph indexes, to the thread's own output records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/threads/worker.h"

struct GraphBuildOptions;
struct GraphLinkTable;
struct GraphReachOptions;
struct GraphReachWork;
struct GroupPartition;
struct WorkListEntry;

// One source pair of a kept group, bucketed by group number, then tag, then pair order.
struct ReachPair {
  int32_t group_number;
  int32_t tag;
  int32_t index;  // position among the host's pairs
};

// The job data of one worker; the first fields are those every reach
// worker is given, the rest what the driver prepared for all of them.
struct GraphReachGroupWork {
  const GraphLinkTable* table;
  const GraphBuildOptions* build;
  GraphReachWork* output;   // the thread's first output record
  GraphReachWork* output2;  // its second, or null
  const int32_t* labels;
  const int32_t* tags;
  int32_t pair_count;  // N
  int32_t reserved0;
  const int32_t* nodes;
  int32_t tag_count;  // T
  int32_t reserved1;
  const GraphReachOptions* options;  // the instance's
  const WorkListEntry* groups;       // the thread's group numbers
  // Shared, read-only.
  const GroupPartition* partition;
  const int32_t* group_labels;  // kept label of each group number, ascending
  const ReachPair* pairs;       // null with option 184
  const int32_t* pair_start;    // G + 1 offsets into pairs by group number
  // Written by the worker, read by the driver after the wait.
  int32_t refused_status;  // first -2, -8 or -9 a group's computation left in a private record
  int32_t reserved2;
};

// The worker body; its job status is 0, the first failure, 0x803fc003 when
// an output record is full, or 0x803fc002 when memory runs out.
int32_t GraphReach_Worker(WorkerJob* job);
