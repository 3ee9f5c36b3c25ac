// The rows of the small communities' graph, gathered by the node workers: a
// small community's row lists every other community its nodes link to, once,
// in ascending order, with the weights of the entries that lead there summed
// in the order of a walk of every worker's pages (nodes ascending, each
// node's entries in record order) and the number of those entries. The workers first place the records of
// the small communities' nodes (command 28), then count the rows of their
// chunks of small communities (29) and, once the rows have their places,
// write them there (30).
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

struct CommWorker;

struct SmallRowsWork {
  const int32_t* small_of;      // per community: its small index, or -1
  const int32_t* community_of;  // per small index: its community (ascending)
  const int32_t* member_start;  // small count + 1: the slots of each small community's nodes
  int32_t* member_fill;         // per small index, zero first: slots taken (atomic adds)
  const uint8_t** members;      // per slot: a node's record in its page
  int32_t* row_length;          // per small index
  const int32_t* row_starts;    // per community
  int32_t* neighbours;          // the rows
  double* weights;
  double* entries;
};

// Command 28 (pages): each record of a small community's node takes a slot
// of it; 0x803fc003 when a community has more nodes than its size.
int32_t gatherSmallMembers(CommWorker* worker);
// Command 29 (chunk of small indexes): the lengths of the chunk's rows.
int32_t countSmallRows(CommWorker* worker);
// Command 30 (the same chunks): the chunk's rows at their starts.
int32_t writeSmallRows(CommWorker* worker);
// Commands 29 and 30 take scratch for a community at a time from the
// worker's pool and give 0x803fc002 when it refuses.
